/*
 * Builds shared tracking areas and reads back their owner and view through Qt pointers that clear
 * themselves when those objects are destroyed.
 */
#include "Platform/AppKit/TrackingArea.h"

#include "Platform/AppKit/Responder.h"
#include "Platform/AppKit/View.h"

namespace platform {

std::shared_ptr<TrackingArea> TrackingArea::make(
    const QRectF& rect, unsigned options, Responder* owner, const QVariantMap& userInfo)
{
    std::shared_ptr<TrackingArea> area(new TrackingArea());
    area->rect_ = rect;
    area->options_ = options;
    area->owner_ = owner;
    // The QPointer clears when the owner's object is destroyed, and owner() tests it before
    // returning the raw pointer.
    area->ownerObject_ = owner ? owner->responderObject() : nullptr;
    area->userInfo_ = userInfo;
    // With assumeInside, the area starts out treated as already containing the pointer.
    area->inside_ = (options & TrackingOptions::assumeInside) != 0;
    return area;
}

View* TrackingArea::view() const
{
    return view_.data();
}

Responder* TrackingArea::owner() const
{
    // A null owner at make() gives null here every time.
    return ownerObject_ ? owner_ : nullptr;
}

} // namespace platform
