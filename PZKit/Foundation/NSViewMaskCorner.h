#pragma once

// The four radii of a view's smooth corners, named as the layer's bounds read top-down: `topLeft` belongs to
// the corner at the bounds' minimum x and y (the bottom-left one on screen in an unflipped view).

namespace pz {

struct NSViewMaskCorner {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    bool operator==(const NSViewMaskCorner&) const = default;
};

} // namespace pz
