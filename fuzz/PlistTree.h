#pragma once

// Comparing and measuring the value trees property lists read into.

#include <QVariant>

namespace fuzz {

// Same types and values throughout; a NaN equals any NaN; dates compare exactly, or to the whole second
// towards the past (as the XML format keeps them, which also writes a UID as a "CF$UID" dictionary).
bool sameTree(const QVariant& a, const QVariant& b, bool wholeSeconds = false);
// The number of values in the tree, counting no further than `limit`.
qint64 treeSize(const QVariant& value, qint64 limit);

} // namespace fuzz
