#pragma once

// Plain lines on standard output, where some kit services report failures instead of the kit logger.

#include <QString>

namespace pz {

// Writes the text and a line end as UTF-8, then flushes. Safe from any thread.
void printConsoleLine(const QString& text);

} // namespace pz
