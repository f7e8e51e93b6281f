#include "Platform/AppKit/CollectionView.h"

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/GraphicsContext.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSet>

namespace platform {

namespace {

QString supplementaryKey(const QString& kind, const QString& identifier)
{
    return kind + QLatin1Char('\n') + identifier;
}

Qt::DropAction qtDropAction(DragOperation operation)
{
    if (operation & DragOperations::move)
        return Qt::MoveAction;
    if (operation & DragOperations::copy)
        return Qt::CopyAction;
    if (operation & DragOperations::link)
        return Qt::LinkAction;
    if (operation & DragOperations::generic)
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

DragOperation dragOperations(Qt::DropActions actions)
{
    DragOperation operations = DragOperations::none;
    if (actions & Qt::CopyAction)
        operations |= DragOperations::copy;
    if (actions & Qt::MoveAction)
        operations |= DragOperations::move | DragOperations::generic;
    if (actions & Qt::LinkAction)
        operations |= DragOperations::link;
    return operations;
}

} // namespace

void CollectionViewLayout::invalidateLayout()
{
    if (collectionView_)
        collectionView_->setNeedsLayout(true);
}

CollectionView::CollectionView(const QRectF& frame)
    : View(frame)
{
    setAcceptDrops(true);
}

CollectionView::~CollectionView()
{
    if (clipToken_)
        NotificationCenter::defaultCenter().removeObserver(clipToken_);
    if (layout_ && layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
    // Pooled views are out of every superview: they go with the view, unless something took them in.
    for (const auto& pool : std::as_const(reusableViews_))
        for (const auto& view : pool)
            if (view && !RetiredObjects::isViewOwned(*view))
                delete view.data();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    if (layout_ && layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    if (layout_)
        layout_->collectionView_ = this;
    applyLayout();
}

void CollectionView::registerClass(ItemFactory factory, const QString& identifier)
{
    if (factory)
        itemFactories_.insert(identifier, std::move(factory));
    else
        itemFactories_.remove(identifier);
}

void CollectionView::registerSupplementaryClass(
    SupplementaryFactory factory, const QString& kind, const QString& identifier)
{
    const QString key = supplementaryKey(kind, identifier);
    if (factory)
        supplementaryFactories_.insert(key, std::move(factory));
    else
        supplementaryFactories_.remove(key);
}

CollectionViewItem* CollectionView::makeItem(const QString& identifier, const IndexPath&)
{
    CollectionViewItem* item = nullptr;
    auto& pool = reusableItems_[identifier];
    while (!item && !pool.isEmpty())
        item = pool.takeLast();
    if (item) {
        item->prepareForReuse();
    } else {
        const auto factory = itemFactories_.value(identifier);
        item = factory ? factory() : nullptr;
        if (!item)
            item = new CollectionViewItem();
    }
    item->identifier_ = identifier;
    item->reusable_ = true;
    item->collectionView_ = this;
    item->setParent(this);
    handedOut_.append(item);
    return item;
}

View* CollectionView::makeSupplementaryView(const QString& kind, const QString& identifier, const IndexPath& indexPath)
{
    const QString key = supplementaryKey(kind, identifier);
    View* view = nullptr;
    auto& pool = reusableViews_[key];
    while (!view && !pool.isEmpty())
        view = pool.takeLast();
    if (!view) {
        const auto factory = supplementaryFactories_.value(key);
        view = factory ? factory() : nullptr;
        if (!view)
            view = new View();
    }
    madeSupplementaries_.push_back({ kind, indexPath, view, key });
    return view;
}

void CollectionView::putAway(CollectionViewItem* item)
{
    if (item->isViewLoaded())
        item->view()->removeFromSuperview();
    item->collectionView_ = nullptr;
    item->selected_ = false;
    if (item->reusable_)
        reusableItems_[item->identifier()].append(item);
    else
        leavingItems_.append(item);
}

void CollectionView::recycleAll()
{
    for (auto& [path, item] : items_)
        if (item)
            putAway(item);
    items_.clear();
    for (Supplementary& supplementary : supplementaries_) {
        if (!supplementary.view)
            continue;
        supplementary.view->removeFromSuperview();
        if (supplementary.identifier.isEmpty())
            retired_.retire(supplementary.view);
        else
            reusableViews_[supplementary.identifier].append(supplementary.view);
    }
    supplementaries_.clear();
}

void CollectionView::poolUnusedSupplementaries()
{
    // Made for the data source but not shown: back to the pool, so that they are reused or go with the view.
    for (const Supplementary& made : madeSupplementaries_)
        if (made.view && !RetiredObjects::isViewOwned(*made.view)
            && !reusableViews_[made.identifier].contains(made.view))
            reusableViews_[made.identifier].append(made.view);
    madeSupplementaries_.clear();
}

bool CollectionView::isValidPath(const IndexPath& path) const
{
    return path.item >= 0 && path.item < numberOfItems(path.section);
}

void CollectionView::reloadData()
{
    recycleAll();
    handedOut_.clear();
    poolUnusedSupplementaries();
    counts_.clear();
    const int sections = dataSource_ ? std::max(0, dataSource_->numberOfSections(*this)) : 0;
    for (int section = 0; section < sections; ++section)
        counts_.push_back(std::max(0, dataSource_->numberOfItems(*this, section)));

    // Keep the selection that still exists.
    IndexPathSet kept;
    for (const IndexPath& path : selection_)
        if (isValidPath(path))
            kept.insert(path);
    selection_ = kept;

    if (layout_)
        layout_->prepareLayout();
    if (dataSource_ && layout_) {
        for (int section = 0; section < sections; ++section) {
            for (const QString& kind : { CollectionViewFlowLayout::elementKindSectionHeader(),
                     CollectionViewFlowLayout::elementKindSectionFooter() }) {
                const IndexPath path { section, 0 };
                if (layout_->frameForSupplementaryView(kind, path).isEmpty())
                    continue;
                View* view = dataSource_->viewForSupplementaryElement(*this, kind, path);
                if (!view)
                    continue;
                QString identifier;
                for (const Supplementary& made : madeSupplementaries_)
                    if (made.view == view)
                        identifier = made.identifier;
                addSubview(view);
                view->setHidden(false);
                supplementaries_.push_back({ kind, path, view, identifier });
            }
        }
    }
    poolUnusedSupplementaries();
    // Items: only those the prepared rectangle holds, once the layout has sized the view.
    applyLayout();
    setNeedsDisplay(true);
}

QRectF CollectionView::preparedContentRect() const
{
    const QRectF own = bounds();
    auto* clip = qobject_cast<ClipView*>(superview());
    if (!clip)
        return own;
    const QRectF visible = clip->documentVisibleRect();
    if (visible.isEmpty())
        return {};
    const double dx = visible.width() / 2, dy = visible.height() / 2;
    return visible.adjusted(-dx, -dy, dx, dy).intersected(own);
}

void CollectionView::tile()
{
    // The data source may lay out or scroll while it makes an item: one pass at a time.
    if (tiling_ || !layout_)
        return;
    tiling_ = true;
    const QRectF prepared = preparedContentRect();
    const bool everything = !qobject_cast<ClipView*>(superview());
    auto wanted = [&](const IndexPath& path) {
        if (everything)
            return true;
        const QRectF frame = layout_->frameForItem(path);
        return !prepared.isEmpty() && frame.intersects(prepared);
    };
    // Out of the rectangle first, so that what comes in may reuse them.
    for (auto it = items_.begin(); it != items_.end();) {
        if (!it->second || !isValidPath(it->first) || !wanted(it->first)) {
            if (it->second)
                putAway(it->second);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    for (int section = 0; dataSource_ && section < numberOfSections(); ++section) {
        for (int index = 0; index < counts_[size_t(section)]; ++index) {
            const IndexPath path { section, index };
            if (items_.count(path) || !wanted(path))
                continue;
            CollectionViewItem* item = dataSource_->itemForRepresentedObject(*this, path);
            if (!item)
                item = makeItem(QString(), path);
            handedOut_.removeAll(item);
            leavingItems_.removeAll(item);
            item->collectionView_ = this;
            item->setParent(this);
            View* itemView = item->view();
            addSubview(itemView);
            itemView->setHidden(false);
            items_[path] = item;
        }
    }
    // Items made but not used wait for the next pass.
    for (const auto& item : std::as_const(handedOut_))
        if (item) {
            item->collectionView_ = nullptr;
            reusableItems_[item->identifier()].append(item);
        }
    handedOut_.clear();
    // Items the data source made go when it does not hand them back.
    if (!leavingItems_.isEmpty()) {
        QSet<const CollectionViewItem*> shown;
        for (const auto& [path, item] : items_)
            shown.insert(item.data());
        for (const auto& item : std::as_const(leavingItems_))
            if (item && !shown.contains(item.data())) {
                item->setParent(nullptr);
                retired_.retire(item);
            }
        leavingItems_.clear();
    }
    for (auto& [path, item] : items_)
        if (item && item->isViewLoaded())
            item->view()->setFrame(layout_->frameForItem(path));
    applySelectionToItems();
    tiling_ = false;
}

void CollectionView::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    followClipView();
}

void CollectionView::followClipView()
{
    if (clipToken_)
        NotificationCenter::defaultCenter().removeObserver(clipToken_);
    clipToken_.reset();
    auto* clip = qobject_cast<ClipView*>(superview());
    if (!clip)
        return;
    // Views post their bounds changes on the platform unless told not to; scrolling brings items into view.
    clip->setPostsBoundsChangedNotifications(true);
    QPointer<CollectionView> self(this);
    clipToken_ = NotificationCenter::defaultCenter().addObserver(
        viewBoundsDidChangeNotification, clip, [self](const Notification&) {
            if (self)
                self->tile();
        });
}

int CollectionView::numberOfItems(int section) const
{
    return section >= 0 && size_t(section) < counts_.size() ? counts_[size_t(section)] : 0;
}

CollectionViewItem* CollectionView::item(const IndexPath& indexPath) const
{
    auto it = items_.find(indexPath);
    return it == items_.end() ? nullptr : it->second.data();
}

QList<CollectionViewItem*> CollectionView::visibleItems() const
{
    QList<CollectionViewItem*> result;
    for (const auto& [path, item] : items_)
        if (item)
            result.append(item);
    return result;
}

std::optional<IndexPath> CollectionView::indexPathForItem(const CollectionViewItem* item) const
{
    for (const auto& [path, candidate] : items_)
        if (candidate == item)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF& point) const
{
    for (const auto& [path, item] : items_) {
        if (!item || !item->isViewLoaded())
            continue;
        View* view = item->view();
        if (!view->isHidden() && view->frame().contains(point))
            return path;
    }
    return std::nullopt;
}

QRectF CollectionView::frameForItem(const IndexPath& indexPath) const
{
    return layout_ ? layout_->frameForItem(indexPath) : QRectF();
}

View* CollectionView::supplementaryView(const QString& kind, const IndexPath& indexPath) const
{
    for (const Supplementary& supplementary : supplementaries_)
        if (supplementary.kind == kind && supplementary.indexPath.section == indexPath.section)
            return supplementary.view;
    return nullptr;
}

void CollectionView::setSelectionIndexPaths(const IndexPathSet& paths)
{
    selection_.clear();
    for (const IndexPath& path : paths)
        if (isValidPath(path) && (allowsMultiple_ || selection_.empty()))
            selection_.insert(path);
    applySelectionToItems();
}

void CollectionView::selectItems(const IndexPathSet& paths)
{
    IndexPathSet next = allowsMultiple_ ? selection_ : IndexPathSet();
    next.insert(paths.begin(), paths.end());
    setSelectionIndexPaths(next);
}

void CollectionView::deselectItems(const IndexPathSet& paths)
{
    IndexPathSet next = selection_;
    for (const IndexPath& path : paths)
        next.erase(path);
    setSelectionIndexPaths(next);
}

void CollectionView::applySelectionToItems()
{
    for (auto& [path, item] : items_)
        if (item && item->isSelected() != (selection_.count(path) != 0))
            item->setSelected(selection_.count(path) != 0);
}

void CollectionView::setBackgroundColors(const QList<Color>& colors)
{
    backgroundColors_ = colors;
    setNeedsDisplay(true);
}

QSizeF CollectionView::layoutExtent() const
{
    if (auto* clip = qobject_cast<ClipView*>(superview()))
        return clip->frame().size();
    return frame().size();
}

void CollectionView::applyLayout()
{
    if (!layout_)
        return;
    layout_->prepareLayout();
    if (auto* clip = qobject_cast<ClipView*>(superview())) {
        const QSizeF size = layout_->collectionViewContentSize().expandedTo(clip->frame().size());
        if (size != frame().size())
            setFrameSize(size);
    }
    tile();
    for (Supplementary& supplementary : supplementaries_)
        if (supplementary.view)
            supplementary.view->setFrame(
                layout_->frameForSupplementaryView(supplementary.kind, supplementary.indexPath));
}

void CollectionView::layout()
{
    View::layout();
    applyLayout();
}

void CollectionView::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || backgroundColors_.isEmpty())
        return;
    context->painter().fillRect(bounds(), backgroundColors_.first().resolved(effectiveAppearance()));
}

void CollectionView::mouseDown(const Event& event)
{
    const QPointF point = convertFrom(event.locationInWindow, nullptr);
    const bool extend = allowsMultiple_ && (event.modifierFlags & (Modifiers::command | Modifiers::shift));
    pressPoint_ = point;
    dragStarted_ = false;
    pressedPath_ = indexPathForItemAtPoint(point);
    userClicked(pressedPath_, extend);
}

void CollectionView::mouseDragged(const Event& event)
{
    constexpr double dragThreshold = 4;
    if (!pressedPath_ || dragStarted_ || !delegate_)
        return;
    const QPointF point = convertFrom(event.locationInWindow, nullptr);
    if ((point - pressPoint_).manhattanLength() < dragThreshold)
        return;
    dragStarted_ = true;
    IndexPathSet paths { *pressedPath_ };
    if (selection_.count(*pressedPath_))
        paths = selection_;
    if (!delegate_->canDragItems(*this, paths, event))
        return;
    auto* data = new QMimeData();
    IndexPathSet written;
    for (const IndexPath& path : paths) {
        std::unique_ptr<QMimeData> writer(delegate_->pasteboardWriterForItem(*this, path));
        if (!writer)
            continue;
        written.insert(path);
        for (const QString& format : writer->formats())
            if (!data->hasFormat(format))
                data->setData(format, writer->data(format));
    }
    if (written.empty()) {
        delete data;
        return;
    }
    beginDraggingSession(data, written);
}

void CollectionView::mouseUp(const Event&)
{
    pressedPath_.reset();
    dragStarted_ = false;
}

void CollectionView::beginDraggingSession(QMimeData* data, const IndexPathSet&)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void CollectionView::userDeselect(const IndexPathSet& paths)
{
    const IndexPathSet allowed = delegate_ ? delegate_->shouldDeselectItems(*this, paths) : paths;
    IndexPathSet removed;
    for (const IndexPath& path : allowed)
        if (selection_.erase(path))
            removed.insert(path);
    if (removed.empty())
        return;
    applySelectionToItems();
    if (delegate_)
        delegate_->didDeselectItems(*this, removed);
}

void CollectionView::userClicked(const std::optional<IndexPath>& hit, bool extend)
{
    if (!selectable_)
        return;
    if (!hit) {
        if (allowsEmpty_ && !selection_.empty())
            userDeselect(selection_);
        return;
    }
    if (extend && selection_.count(*hit)) {
        if (allowsEmpty_ || selection_.size() > 1)
            userDeselect({ *hit });
        return;
    }
    if (!extend && selection_ == IndexPathSet { *hit })
        return;
    IndexPathSet proposed = delegate_ ? delegate_->shouldSelectItems(*this, { *hit }) : IndexPathSet { *hit };
    for (auto it = proposed.begin(); it != proposed.end();)
        it = isValidPath(*it) ? std::next(it) : proposed.erase(it);
    if (proposed.empty())
        return;
    if (!extend) {
        IndexPathSet others;
        for (const IndexPath& path : selection_)
            if (!proposed.count(path))
                others.insert(path);
        if (!others.empty())
            userDeselect(others);
    }
    if (!allowsMultiple_)
        proposed = { *proposed.begin() };
    // An item whose deselection was refused stays selected beside the new one, as on the platform.
    selection_.insert(proposed.begin(), proposed.end());
    applySelectionToItems();
    if (delegate_)
        delegate_->didSelectItems(*this, proposed);
}

bool CollectionView::acceptsDraggedData(const QMimeData* data) const
{
    if (!data || !delegate_)
        return false;
    const QStringList types = registeredDraggedTypes();
    for (const QString& type : types)
        if (data->hasFormat(type))
            return true;
    return false;
}

bool CollectionView::dropTarget(
    const QPointF& qtPoint, const QMimeData* data, IndexPath& path, CollectionViewDropOperation& operation)
{
    if (!acceptsDraggedData(data))
        return false;
    const QPointF point = fromQt(qtPoint);
    if (auto hit = indexPathForItemAtPoint(point)) {
        path = *hit;
        operation = CollectionViewDropOperation::On;
    } else {
        // Before the first item that lies past the point, else after the last one.
        const bool vertical = !dynamic_cast<CollectionViewFlowLayout*>(layout_.get())
            || static_cast<CollectionViewFlowLayout*>(layout_.get())->scrollDirection()
                == CollectionViewScrollDirection::Vertical;
        std::optional<IndexPath> before;
        // Every item the layout places, made or not.
        for (int section = 0; section < numberOfSections() && !before; ++section) {
            for (int index = 0; index < numberOfItems(section); ++index) {
                const IndexPath candidate { section, index };
                const QRectF frame = frameForItem(candidate);
                const bool past = vertical
                    ? (frame.top() > point.y() || (frame.bottom() >= point.y() && frame.left() > point.x()))
                    : (frame.left() > point.x() || (frame.right() >= point.x() && frame.top() > point.y()));
                if (past) {
                    before = candidate;
                    break;
                }
            }
        }
        const int lastSection = std::max(0, numberOfSections() - 1);
        path = before.value_or(IndexPath { lastSection, numberOfItems(lastSection) });
        operation = CollectionViewDropOperation::Before;
    }
    return true;
}

void CollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

DragOperation CollectionView::proposedDrop(
    QDropEvent* event, DraggingInfo& info, IndexPath& path, CollectionViewDropOperation& operation)
{
    if (!dropTarget(event->position(), event->mimeData(), path, operation))
        return DragOperations::none;
    info = { event->mimeData(), convertTo(fromQt(event->position()), nullptr), dragOperations(event->possibleActions()),
        event->source() };
    return delegate_->validateDrop(*this, info, path, operation);
}

void CollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    DraggingInfo info;
    IndexPath path;
    CollectionViewDropOperation operation = CollectionViewDropOperation::On;
    const DragOperation result = proposedDrop(event, info, path, operation);
    if (result == DragOperations::none) {
        event->ignore();
        return;
    }
    event->setDropAction(qtDropAction(result));
    event->accept();
}

void CollectionView::dropEvent(QDropEvent* event)
{
    DraggingInfo info;
    IndexPath path;
    CollectionViewDropOperation operation = CollectionViewDropOperation::On;
    if (proposedDrop(event, info, path, operation) == DragOperations::none
        || !delegate_->acceptDrop(*this, info, path, operation)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

} // namespace platform
