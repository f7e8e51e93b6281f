#pragma once

// Selection and drag-and-drop decisions of a collection view (NSCollectionViewDelegate). Every member has the
// platform's answer for a delegate that does not implement it.

#include "Platform/AppKit/DraggingInfo.h"
#include "Platform/AppKit/IndexPath.h"
#include "Platform/Desktop/Event.h"

class QMimeData;

namespace platform {

class CollectionView;

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    // A user's selection change; programmatic selection asks nothing.
    virtual IndexPathSet shouldSelectItems(CollectionView& collectionView, const IndexPathSet& proposed)
    {
        return proposed;
    }
    virtual void didSelectItems(CollectionView& collectionView, const IndexPathSet& indexPaths) { }
    virtual IndexPathSet shouldDeselectItems(CollectionView& collectionView, const IndexPathSet& proposed)
    {
        return proposed;
    }
    virtual void didDeselectItems(CollectionView& collectionView, const IndexPathSet& indexPaths) { }

    // Dragging items out.
    virtual bool canDragItems(CollectionView& collectionView, const IndexPathSet& indexPaths, const Event& event)
    {
        return false;
    }
    // The data written for one dragged item; the caller takes ownership. None leaves the item out.
    virtual QMimeData* pasteboardWriterForItem(CollectionView& collectionView, const IndexPath& indexPath)
    {
        return nullptr;
    }

    // Dropping onto the collection view; both may change the proposed index path and operation.
    virtual DragOperation validateDrop(CollectionView& collectionView, const DraggingInfo& info,
        IndexPath& proposedIndexPath, CollectionViewDropOperation& proposedDropOperation)
    {
        return DragOperations::none;
    }
    virtual bool acceptDrop(CollectionView& collectionView, const DraggingInfo& info, const IndexPath& indexPath,
        CollectionViewDropOperation dropOperation)
    {
        return false;
    }
};

} // namespace platform
