#pragma once

// Smooth continuous corners for a view: a shape-layer mask on the view's layer whose outline
// (NSViewCornerBezierPath) is rebuilt after every frame-size change, layout and will-draw of the view, and an
// optional border that follows the same outline. The first use installs the process-wide view hooks that run
// the update; views without smooth corners leave it at once. State lives in the view's attachments. Main
// thread only.

#include "PZKit/Foundation/NSViewMaskCorner.h"

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/ShapeLayer.h"
#include "Platform/AppKit/View.h"

#include <memory>
#include <optional>

namespace pz {

class SmoothCorners {
public:
    SmoothCorners() = delete;

    // Any radius above 0: the view becomes layer-backed and keeps the radii and one mask layer. All 0 or
    // less: radii and mask go (a border stays where it is). Either way the view needs layout.
    static void setSmoothCorners(platform::View& view, const NSViewMaskCorner& corners);
    static void setSmoothCorners(platform::View& view, double radius);
    // Width above 0: a border layer stroked 2 x width wide (the mask cuts away the outer half). Width 0 or
    // less: the border layer goes. Either way the view needs layout. A border without corners is not drawn.
    static void setSmoothBorder(platform::View& view, const platform::Color& color, double width);
    // Fits the mask (and the border) to the view layer's bounds; nothing without a layer, mask or radii.
    static void updateSmoothCornerMask(platform::View& view);

    // What the view keeps.
    static std::optional<NSViewMaskCorner> corners(platform::View& view);
    static std::shared_ptr<platform::ShapeLayer> maskLayer(platform::View& view);
    static std::shared_ptr<platform::ShapeLayer> borderLayer(platform::View& view);
    static bool hooksInstalled();

private:
    static void installHooks();
};

} // namespace pz
