#pragma once

// A ready-made scrolling collection view driven by closures: it owns a scroll view, its clip view and a
// collection view, answers as that collection view's data source and flow-layout delegate, and hands every
// question and event to a handler. A handler left empty falls back to a fixed default, so the view works
// with none. Handlers are read at the moment they are needed; callers that capture themselves capture weakly.

#include "PZKit/Views/PZCollectionClipView.h"

#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/CollectionViewDataSource.h"
#include "Platform/AppKit/CollectionViewDelegateFlowLayout.h"
#include "Platform/AppKit/CollectionViewLayout.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/Notification.h"

#include <QMimeData>
#include <QPointer>

#include <functional>
#include <memory>

namespace pz {

class PZCollectionView : public platform::View,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    using CollectionView = platform::CollectionView;
    using IndexPath = platform::IndexPath;
    using IndexPathSet = platform::IndexPathSet;

    using NumberOfSectionsHandler = std::function<int(CollectionView&)>;
    using NumberOfItemsHandler = std::function<int(CollectionView&, int section)>;
    // The item is usually one from collectionView.makeItem(identifier, indexPath).
    using ItemHandler = std::function<platform::CollectionViewItem*(CollectionView&, const IndexPath&)>;
    using SupplementaryViewHandler
        = std::function<platform::View*(CollectionView&, const QString& kind, const IndexPath&)>;
    using ShouldSelectHandler = std::function<IndexPathSet(CollectionView&, const IndexPathSet&)>;
    using SelectHandler = std::function<void(CollectionView&, const IndexPathSet&)>;
    using ScrollHandler = std::function<void(platform::ScrollView&, CollectionView&)>;
    using CanDragHandler = std::function<bool(CollectionView&, const IndexPathSet&, const platform::Event&)>;
    // The caller of the handler takes the data.
    using PasteboardWriterHandler = std::function<QMimeData*(CollectionView&, const IndexPath&)>;
    using ValidateDropHandler = std::function<platform::DragOperation(CollectionView&, const platform::DraggingInfo&,
        IndexPath& proposedIndexPath, platform::CollectionViewDropOperation& proposedDropOperation)>;
    using AcceptDropHandler = std::function<bool(
        CollectionView&, const platform::DraggingInfo&, const IndexPath&, platform::CollectionViewDropOperation)>;
    using ItemSizeHandler = std::function<QSizeF(CollectionView&, const IndexPath&)>;
    using SectionInsetHandler = std::function<platform::EdgeInsets(CollectionView&, int section)>;
    using SpacingHandler = std::function<double(CollectionView&, int section)>;
    using ReferenceSizeHandler = std::function<QSizeF(CollectionView&, int section)>;

    // The usual way: a zero frame, then the layout.
    explicit PZCollectionView(std::shared_ptr<platform::CollectionViewLayout> layout);
    explicit PZCollectionView(const QRectF& frame = {});
    ~PZCollectionView() override;

    CollectionView* collectionView() const { return collectionView_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    // Made on first use; posts bounds-changed notifications.
    PZCollectionClipView* clipView();

    // Registers how items (or supplementary views of a kind) of an identifier are made, on the inner
    // collection view; an empty factory removes the registration.
    void registerItemClass(CollectionView::ItemFactory factory, const QString& identifier);
    template <class T> void registerItemClass(const QString& identifier)
    {
        registerItemClass([] { return new T(); }, identifier);
    }
    void registerSupplementaryClass(
        CollectionView::SupplementaryFactory factory, const QString& kind, const QString& identifier);
    template <class T> void registerSupplementaryClass(const QString& kind, const QString& identifier)
    {
        registerSupplementaryClass([] { return new T(); }, kind, identifier);
    }
    virtual void reloadData();

    // Drops land on the inner collection view, so the types are registered there.
    void registerForDraggedTypes(const QStringList& types) override;
    void layout() override;

    // Handlers, in the order the platform asks.
    const NumberOfSectionsHandler& numberOfSectionsHandler() const { return numberOfSections_; }
    void setNumberOfSectionsHandler(NumberOfSectionsHandler handler) { numberOfSections_ = std::move(handler); }
    const NumberOfItemsHandler& numberOfItemsHandler() const { return numberOfItems_; }
    void setNumberOfItemsHandler(NumberOfItemsHandler handler) { numberOfItems_ = std::move(handler); }
    const ItemHandler& itemHandler() const { return item_; }
    void setItemHandler(ItemHandler handler) { item_ = std::move(handler); }
    const SupplementaryViewHandler& supplementaryViewHandler() const { return supplementaryView_; }
    void setSupplementaryViewHandler(SupplementaryViewHandler handler) { supplementaryView_ = std::move(handler); }
    const ShouldSelectHandler& shouldSelectHandler() const { return shouldSelect_; }
    void setShouldSelectHandler(ShouldSelectHandler handler) { shouldSelect_ = std::move(handler); }
    const SelectHandler& selectHandler() const { return select_; }
    void setSelectHandler(SelectHandler handler) { select_ = std::move(handler); }
    const ShouldSelectHandler& shouldDeselectHandler() const { return shouldDeselect_; }
    void setShouldDeselectHandler(ShouldSelectHandler handler) { shouldDeselect_ = std::move(handler); }
    const SelectHandler& deselectHandler() const { return deselect_; }
    void setDeselectHandler(SelectHandler handler) { deselect_ = std::move(handler); }
    const ScrollHandler& scrollHandler() const { return scroll_; }
    void setScrollHandler(ScrollHandler handler) { scroll_ = std::move(handler); }
    const CanDragHandler& canDragHandler() const { return canDrag_; }
    void setCanDragHandler(CanDragHandler handler) { canDrag_ = std::move(handler); }
    const PasteboardWriterHandler& pasteboardWriterForItemHandler() const { return pasteboardWriter_; }
    void setPasteboardWriterForItemHandler(PasteboardWriterHandler handler) { pasteboardWriter_ = std::move(handler); }
    const ValidateDropHandler& validateDropHandler() const { return validateDrop_; }
    void setValidateDropHandler(ValidateDropHandler handler) { validateDrop_ = std::move(handler); }
    const AcceptDropHandler& acceptDropHandler() const { return acceptDrop_; }
    void setAcceptDropHandler(AcceptDropHandler handler) { acceptDrop_ = std::move(handler); }
    const ItemSizeHandler& itemSizeHandler() const { return itemSize_; }
    void setItemSizeHandler(ItemSizeHandler handler) { itemSize_ = std::move(handler); }
    const SectionInsetHandler& sectionInsetHandler() const { return sectionInset_; }
    void setSectionInsetHandler(SectionInsetHandler handler) { sectionInset_ = std::move(handler); }
    const SpacingHandler& lineSpacingHandler() const { return lineSpacing_; }
    void setLineSpacingHandler(SpacingHandler handler) { lineSpacing_ = std::move(handler); }
    const SpacingHandler& itemSpacingHandler() const { return itemSpacing_; }
    void setItemSpacingHandler(SpacingHandler handler) { itemSpacing_ = std::move(handler); }
    const ReferenceSizeHandler& headerSizeHandler() const { return headerSize_; }
    void setHeaderSizeHandler(ReferenceSizeHandler handler) { headerSize_ = std::move(handler); }
    const ReferenceSizeHandler& footerSizeHandler() const { return footerSize_; }
    void setFooterSizeHandler(ReferenceSizeHandler handler) { footerSize_ = std::move(handler); }

    // Data source
    int numberOfSections(CollectionView& collectionView) override;
    int numberOfItems(CollectionView& collectionView, int section) override;
    platform::CollectionViewItem* itemForRepresentedObject(
        CollectionView& collectionView, const IndexPath& indexPath) override;
    platform::View* viewForSupplementaryElement(
        CollectionView& collectionView, const QString& kind, const IndexPath& indexPath) override;

    // Delegate
    IndexPathSet shouldSelectItems(CollectionView& collectionView, const IndexPathSet& proposed) override;
    void didSelectItems(CollectionView& collectionView, const IndexPathSet& indexPaths) override;
    IndexPathSet shouldDeselectItems(CollectionView& collectionView, const IndexPathSet& proposed) override;
    void didDeselectItems(CollectionView& collectionView, const IndexPathSet& indexPaths) override;
    bool canDragItems(
        CollectionView& collectionView, const IndexPathSet& indexPaths, const platform::Event& event) override;
    QMimeData* pasteboardWriterForItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    platform::DragOperation validateDrop(CollectionView& collectionView, const platform::DraggingInfo& info,
        IndexPath& proposedIndexPath, platform::CollectionViewDropOperation& proposedDropOperation) override;
    bool acceptDrop(CollectionView& collectionView, const platform::DraggingInfo& info, const IndexPath& indexPath,
        platform::CollectionViewDropOperation dropOperation) override;

    // Flow-layout delegate: a handler's answer, else the flow layout's own property, else zero.
    std::optional<QSizeF> sizeForItem(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, const IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, int section) override;
    std::optional<double> minimumLineSpacingForSection(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, int section) override;
    std::optional<double> minimumInteritemSpacingForSection(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, int section) override;
    std::optional<QSizeF> referenceSizeForHeader(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, int section) override;
    std::optional<QSizeF> referenceSizeForFooter(
        CollectionView& collectionView, platform::CollectionViewLayout& layout, int section) override;

    // The clip view's bounds moved: tells the scroll handler.
    Q_INVOKABLE void clipViewBoundsChanged(const platform::Notification& notification);

private:
    void setup();

    QPointer<CollectionView> collectionView_;
    QPointer<platform::ScrollView> scrollView_;
    QPointer<PZCollectionClipView> clipView_;

    NumberOfSectionsHandler numberOfSections_;
    NumberOfItemsHandler numberOfItems_;
    ItemHandler item_;
    SupplementaryViewHandler supplementaryView_;
    ShouldSelectHandler shouldSelect_;
    SelectHandler select_;
    ShouldSelectHandler shouldDeselect_;
    SelectHandler deselect_;
    ScrollHandler scroll_;
    CanDragHandler canDrag_;
    PasteboardWriterHandler pasteboardWriter_;
    ValidateDropHandler validateDrop_;
    AcceptDropHandler acceptDrop_;
    ItemSizeHandler itemSize_;
    SectionInsetHandler sectionInset_;
    SpacingHandler lineSpacing_;
    SpacingHandler itemSpacing_;
    ReferenceSizeHandler headerSize_;
    ReferenceSizeHandler footerSize_;
};

} // namespace pz
