#pragma once

// Tracking-area bookkeeping for a view: areas that report the pointer entering and leaving, always active.

#include "Platform/AppKit/TrackingArea.h"
#include "Platform/AppKit/View.h"

#include <memory>

namespace pz {

class ViewTracking {
public:
    ViewTracking() = delete;

    // Mouse entered and exited, active always (options 129), reported to `owner`.
    static constexpr unsigned enteredAndExitedAlways
        = platform::TrackingOptions::mouseEnteredAndExited | platform::TrackingOptions::activeAlways;

    static std::shared_ptr<platform::TrackingArea> addTrackingArea(
        platform::View& view, const QRectF& rect, platform::Responder* owner);
    // Over the bounds as they are now, owned by the view: a resized view needs its areas made again.
    static std::shared_ptr<platform::TrackingArea> addBoundsTrackingArea(platform::View& view);
    static void removeAllTrackingAreas(platform::View& view);
};

} // namespace pz
