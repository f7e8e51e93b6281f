#include "PZKit/Views/PZCollectionView.h"

#include "PZKit/Foundation/StoredClosure.h"

#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/Color.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace pz {

using platform::CollectionViewFlowLayout;

namespace {

// The flow layout's own value, or `none` for a layout that is not a flow layout.
template <class T>
T flowValue(platform::CollectionViewLayout& layout, T (CollectionViewFlowLayout::*property)() const, T none)
{
    const auto* flow = dynamic_cast<const CollectionViewFlowLayout*>(&layout);
    return flow ? (flow->*property)() : none;
}

} // namespace

PZCollectionView::PZCollectionView(std::shared_ptr<platform::CollectionViewLayout> layout)
    : PZCollectionView(QRectF())
{
    collectionView_->setCollectionViewLayout(std::move(layout));
}

PZCollectionView::PZCollectionView(const QRectF& frame)
    : platform::View(frame)
    , collectionView_(new CollectionView())
    , scrollView_(new platform::ScrollView())
{
    setup();
}

PZCollectionView::~PZCollectionView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The inner views outlive this object's own part while QWidget deletes its children; they must not ask
    // a half-destroyed data source anything.
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

PZCollectionClipView* PZCollectionView::clipView()
{
    if (!clipView_) {
        clipView_ = new PZCollectionClipView();
        clipView_->setPostsBoundsChangedNotifications(true);
    }
    return clipView_;
}

void PZCollectionView::setup()
{
    scrollView_->setContentView(clipView());
    scrollView_->setDocumentView(collectionView_);

    scrollView_->setBorderType(platform::BorderType::NoBorder);
    scrollView_->setContentInsets({});
    scrollView_->setDrawsBackground(false);
    scrollView_->setScrollerStyle(platform::ScrollerStyle::Overlay);
    scrollView_->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
    addSubview(scrollView_);

    collectionView_->setDelegate(this);
    collectionView_->setDataSource(this);
    collectionView_->setAllowsMultipleSelection(false);
    collectionView_->setAllowsEmptySelection(true);
    collectionView_->setSelectable(true);
    collectionView_->setBackgroundColors({ platform::Color::clearColor() });

    platform::NotificationCenter::defaultCenter().addObserver(
        this, "clipViewBoundsChanged", platform::viewBoundsDidChangeNotification, scrollView_->contentView());
}

void PZCollectionView::clipViewBoundsChanged(const platform::Notification& notification)
{
    auto* changed = qobject_cast<platform::ClipView*>(notification.object.data());
    platform::ClipView* current = scrollView_ ? scrollView_->contentView() : nullptr;
    if (changed != current)
        return;
    if (scroll_ && scrollView_ && collectionView_)
        callStored(scroll_, *scrollView_, *collectionView_);
}

void PZCollectionView::registerItemClass(CollectionView::ItemFactory factory, const QString& identifier)
{
    collectionView_->registerClass(std::move(factory), identifier);
}

void PZCollectionView::registerSupplementaryClass(
    CollectionView::SupplementaryFactory factory, const QString& kind, const QString& identifier)
{
    collectionView_->registerSupplementaryClass(std::move(factory), kind, identifier);
}

void PZCollectionView::reloadData()
{
    collectionView_->reloadData();
}

void PZCollectionView::registerForDraggedTypes(const QStringList& types)
{
    collectionView_->registerForDraggedTypes(types);
}

void PZCollectionView::layout()
{
    platform::View::layout();
    scrollView_->setFrame(bounds());
}

// Data source ------------------------------------------------------------------------------------------------

int PZCollectionView::numberOfSections(CollectionView& collectionView)
{
    return numberOfSections_ ? callStored(numberOfSections_, collectionView) : 1;
}

int PZCollectionView::numberOfItems(CollectionView& collectionView, int section)
{
    return numberOfItems_ ? callStored(numberOfItems_, collectionView, section) : 0;
}

platform::CollectionViewItem* PZCollectionView::itemForRepresentedObject(
    CollectionView& collectionView, const IndexPath& indexPath)
{
    if (item_)
        return callStored(item_, collectionView, indexPath);
    return new platform::CollectionViewItem();
}

platform::View* PZCollectionView::viewForSupplementaryElement(
    CollectionView& collectionView, const QString& kind, const IndexPath& indexPath)
{
    platform::View* view
        = supplementaryView_ ? callStored(supplementaryView_, collectionView, kind, indexPath) : nullptr;
    return view ? view : new platform::View();
}

// Delegate ---------------------------------------------------------------------------------------------------

platform::IndexPathSet PZCollectionView::shouldSelectItems(CollectionView& collectionView, const IndexPathSet& proposed)
{
    return shouldSelect_ ? callStored(shouldSelect_, collectionView, proposed) : proposed;
}

void PZCollectionView::didSelectItems(CollectionView& collectionView, const IndexPathSet& indexPaths)
{
    if (select_)
        callStored(select_, collectionView, indexPaths);
}

platform::IndexPathSet PZCollectionView::shouldDeselectItems(
    CollectionView& collectionView, const IndexPathSet& proposed)
{
    return shouldDeselect_ ? callStored(shouldDeselect_, collectionView, proposed) : proposed;
}

void PZCollectionView::didDeselectItems(CollectionView& collectionView, const IndexPathSet& indexPaths)
{
    if (deselect_)
        callStored(deselect_, collectionView, indexPaths);
}

bool PZCollectionView::canDragItems(
    CollectionView& collectionView, const IndexPathSet& indexPaths, const platform::Event& event)
{
    return canDrag_ ? callStored(canDrag_, collectionView, indexPaths, event) : true;
}

QMimeData* PZCollectionView::pasteboardWriterForItem(CollectionView& collectionView, const IndexPath& indexPath)
{
    return pasteboardWriter_ ? callStored(pasteboardWriter_, collectionView, indexPath) : nullptr;
}

platform::DragOperation PZCollectionView::validateDrop(CollectionView& collectionView,
    const platform::DraggingInfo& info, IndexPath& proposedIndexPath,
    platform::CollectionViewDropOperation& proposedDropOperation)
{
    if (!validateDrop_)
        return platform::DragOperations::none;
    return callStored(validateDrop_, collectionView, info, proposedIndexPath, proposedDropOperation);
}

bool PZCollectionView::acceptDrop(CollectionView& collectionView, const platform::DraggingInfo& info,
    const IndexPath& indexPath, platform::CollectionViewDropOperation dropOperation)
{
    return acceptDrop_ ? callStored(acceptDrop_, collectionView, info, indexPath, dropOperation) : false;
}

// Flow-layout delegate ---------------------------------------------------------------------------------------

std::optional<QSizeF> PZCollectionView::sizeForItem(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, const IndexPath& indexPath)
{
    if (itemSize_)
        return callStored(itemSize_, collectionView, indexPath);
    return flowValue(layout, &CollectionViewFlowLayout::itemSize, QSizeF(0, 0));
}

std::optional<platform::EdgeInsets> PZCollectionView::insetForSection(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, int section)
{
    if (sectionInset_)
        return callStored(sectionInset_, collectionView, section);
    return flowValue(layout, &CollectionViewFlowLayout::sectionInset, platform::EdgeInsets());
}

std::optional<double> PZCollectionView::minimumLineSpacingForSection(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, int section)
{
    if (lineSpacing_)
        return callStored(lineSpacing_, collectionView, section);
    return flowValue(layout, &CollectionViewFlowLayout::minimumLineSpacing, 0.0);
}

std::optional<double> PZCollectionView::minimumInteritemSpacingForSection(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, int section)
{
    if (itemSpacing_)
        return callStored(itemSpacing_, collectionView, section);
    return flowValue(layout, &CollectionViewFlowLayout::minimumInteritemSpacing, 0.0);
}

std::optional<QSizeF> PZCollectionView::referenceSizeForHeader(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, int section)
{
    if (headerSize_)
        return callStored(headerSize_, collectionView, section);
    return flowValue(layout, &CollectionViewFlowLayout::headerReferenceSize, QSizeF(0, 0));
}

std::optional<QSizeF> PZCollectionView::referenceSizeForFooter(
    CollectionView& collectionView, platform::CollectionViewLayout& layout, int section)
{
    if (footerSize_)
        return callStored(footerSize_, collectionView, section);
    return flowValue(layout, &CollectionViewFlowLayout::footerReferenceSize, QSizeF(0, 0));
}

} // namespace pz
