#include "PZKit/Views/PZCollectionClipView.h"

#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cmath>

namespace pz {

PZCollectionClipView::PZCollectionClipView(const QRectF& frame)
    : platform::ClipView(frame)
{
}

void PZCollectionClipView::scrollWheel(const platform::Event& event)
{
    using platform::CollectionViewFlowLayout;
    auto* collection = qobject_cast<platform::CollectionView*>(documentView());
    auto* flow = collection ? dynamic_cast<CollectionViewFlowLayout*>(collection->collectionViewLayout()) : nullptr;
    if (!flow || flow->scrollDirection() != platform::CollectionViewScrollDirection::Horizontal) {
        platform::ClipView::scrollWheel(event);
        return;
    }
    // A mouse wheel only has a vertical axis; it moves a horizontal row as well.
    const double delta = std::abs(event.scrollingDeltaX) > std::abs(event.scrollingDeltaY) ? event.scrollingDeltaX
                                                                                           : event.scrollingDeltaY;
    const double distance = delta * (event.hasPreciseScrollingDeltas ? 1.0 : lineStep);
    QRectF next = bounds();
    next.moveLeft(next.x() - distance);
    setBounds(next);
    platform::NotificationCenter::defaultCenter().post(platform::scrollViewDidLiveScrollNotification, superview());
}

} // namespace pz
