#include "Platform/AppKit/CollectionViewItem.h"

#include "Platform/AppKit/CollectionView.h"

namespace platform {

CollectionViewItem::CollectionViewItem(QObject* parent)
    : ViewController(parent)
{
}

CollectionView* CollectionViewItem::collectionView() const
{
    return collectionView_;
}

} // namespace platform
