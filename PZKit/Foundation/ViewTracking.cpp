/*
 * Creates tracking areas with fixed options that report the pointer entering and leaving and are
 * always active. It adds them to a view and returns the shared area, so the caller can keep or
 * remove it.
 */
#include "PZKit/Foundation/ViewTracking.h"

namespace pz {

std::shared_ptr<platform::TrackingArea> ViewTracking::addTrackingArea(
    platform::View& view, const QRectF& rect, platform::Responder* owner)
{
    auto area = platform::TrackingArea::make(rect, enteredAndExitedAlways, owner);
    view.addTrackingArea(area);
    return area;
}

std::shared_ptr<platform::TrackingArea> ViewTracking::addBoundsTrackingArea(platform::View& view)
{
    // The view is its own owner, so it receives the enter and exit events.
    return addTrackingArea(view, view.bounds(), &view);
}

void ViewTracking::removeAllTrackingAreas(platform::View& view)
{
    // A copy is taken first, so the loop does not run over a list that changes as areas are
    // removed.
    const auto areas = view.trackingAreas();
    for (const auto& area : areas)
        view.removeTrackingArea(area);
}

} // namespace pz
