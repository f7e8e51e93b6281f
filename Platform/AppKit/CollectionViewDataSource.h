#pragma once

// Supplies a collection view's sections, items and supplementary views (NSCollectionViewDataSource).

#include "Platform/AppKit/IndexPath.h"

#include <QString>

namespace platform {

class CollectionView;
class CollectionViewItem;
class View;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView& collectionView) { return 1; }
    virtual int numberOfItems(CollectionView& collectionView, int section) = 0;
    // Usually an item from collectionView.makeItem(identifier, indexPath); none gives a plain item.
    virtual CollectionViewItem* itemForRepresentedObject(CollectionView& collectionView, const IndexPath& indexPath)
        = 0;
    // Asked only for headers and footers of non-zero size; none shows nothing there.
    virtual View* viewForSupplementaryElement(
        CollectionView& collectionView, const QString& kind, const IndexPath& indexPath)
    {
        return nullptr;
    }
};

} // namespace platform
