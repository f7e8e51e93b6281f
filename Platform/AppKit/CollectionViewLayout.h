#pragma once

// Places a collection view's items and supplementary views (NSCollectionViewLayout). Frames are in the
// collection view's flipped coordinates (origin top left). The collection view calls prepareLayout() before
// it reads frames, on every layout pass and after reloadData().

#include "Platform/AppKit/IndexPath.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace platform {

class CollectionView;

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // The view using the layout; none before it is set as a layout.
    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() = 0;
    virtual QSizeF collectionViewContentSize() const = 0;
    // A null rectangle for a path the layout does not place.
    virtual QRectF frameForItem(const IndexPath& indexPath) const = 0;
    virtual QRectF frameForSupplementaryView(const QString& kind, const IndexPath& indexPath) const { return {}; }
    // Asks the collection view for a new layout pass.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
};

} // namespace platform
