#pragma once

// Insets from each edge (NSEdgeInsets), in points.

#include <QMarginsF>

namespace platform {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static EdgeInsets all(double inset) { return { inset, inset, inset, inset }; }
    bool operator==(const EdgeInsets&) const = default;
};

} // namespace platform
