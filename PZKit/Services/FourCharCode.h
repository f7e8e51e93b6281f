#pragma once

// A four-letter text folded into a 32-bit code: the UTF-8 bytes shifted in at the low end, keeping the low
// 32 bits ("PZHK" gives its big-endian four-character code, a longer text its last four bytes, "" gives 0).

#include <QString>

namespace pz {

quint32 fourCharCode(const QString& text);

} // namespace pz
