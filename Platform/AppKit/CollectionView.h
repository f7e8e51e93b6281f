#pragma once

// A collection view (NSCollectionView): items and supplementary views placed by a layout, made by a data
// source from classes registered by identifier, with single or multiple selection by click. Flipped (origin
// top left). As a scroll view's document view it grows to its content along the scroll direction and fills
// the clip view across it, and, as the platform's does, makes and lays out items only for the part the clip
// view shows and a margin around it: items are live widgets, asked of the data source when they come into that
// rectangle (at a reload, a resize or a scroll) and put away when they leave it. Those it made are reused by
// identifier, those the data source made go when it no longer hands them out. Outside a clip view every item is
// made.

#include "Platform/AppKit/CollectionViewDataSource.h"
#include "Platform/AppKit/CollectionViewDelegate.h"
#include "Platform/AppKit/CollectionViewItem.h"
#include "Platform/AppKit/CollectionViewLayout.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QHash>
#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class CollectionView : public View {
    Q_OBJECT
public:
    using ItemFactory = std::function<CollectionViewItem*()>;
    using SupplementaryFactory = std::function<View*()>;

    explicit CollectionView(const QRectF& frame = {});
    ~CollectionView() override;

    CollectionViewLayout* collectionViewLayout() const { return layout_.get(); }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Not owned.
    CollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(CollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
    CollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

    // Registers how items of an identifier are made; an empty factory removes the registration.
    void registerClass(ItemFactory factory, const QString& identifier);
    template <class T> void registerClass(const QString& identifier)
    {
        registerClass([] { return new T(); }, identifier);
    }
    void registerSupplementaryClass(SupplementaryFactory factory, const QString& kind, const QString& identifier);
    template <class T> void registerSupplementaryClass(const QString& kind, const QString& identifier)
    {
        registerSupplementaryClass([] { return new T(); }, kind, identifier);
    }
    // An item for the identifier: a reused one or a new one of the registered class (a plain item when none
    // is registered). Owned by the collection view.
    CollectionViewItem* makeItem(const QString& identifier, const IndexPath& indexPath);
    View* makeSupplementaryView(const QString& kind, const QString& identifier, const IndexPath& indexPath);

    // Asks the data source again for the counts and for the items in view, and lays them out; the selection is
    // kept where it still exists.
    void reloadData();
    int numberOfSections() const { return int(counts_.size()); }
    int numberOfItems(int section) const;
    CollectionViewItem* item(const IndexPath& indexPath) const;
    // The items made: those in the prepared rectangle.
    QList<CollectionViewItem*> visibleItems() const;
    // The part of the view items are made for: the clip view's visible rectangle and a margin of half its size
    // on each side, within the bounds; the bounds outside a clip view; empty while the clip view has no size.
    QRectF preparedContentRect() const;
    std::optional<IndexPath> indexPathForItem(const CollectionViewItem* item) const;
    // The item under a point of the collection view's coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& point) const;
    QRectF frameForItem(const IndexPath& indexPath) const;
    View* supplementaryView(const QString& kind, const IndexPath& indexPath) const;

    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultiple_ = allows; }
    bool allowsEmptySelection() const { return allowsEmpty_; }
    void setAllowsEmptySelection(bool allows) { allowsEmpty_ = allows; }
    const IndexPathSet& selectionIndexPaths() const { return selection_; }
    // Programmatic selection: the delegate is not asked or told.
    void setSelectionIndexPaths(const IndexPathSet& paths);
    void selectItems(const IndexPathSet& paths);
    void deselectItems(const IndexPathSet& paths);
    void deselectAll() { setSelectionIndexPaths({}); }

    QList<Color> backgroundColors() const { return backgroundColors_; }
    void setBackgroundColors(const QList<Color>& colors);

    // The extent the layout fills across its scroll direction: the clip view's, else the own bounds.
    QSizeF layoutExtent() const;

    bool isFlipped() const override { return true; }
    void layout() override;
    void mouseDown(const Event& event) override;
    // Dragging a pressed item starts a drag of what the delegate writes for it (and the rest of the selection).
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void viewDidMoveToSuperview() override;

protected:
    // Runs the drag of the written data; the platform's drag session (QDrag) by default.
    virtual void beginDraggingSession(QMimeData* data, const IndexPathSet& paths);
    void draw(const QRectF& dirtyRect) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Supplementary {
        QString kind;
        IndexPath indexPath;
        QPointer<View> view;
        QString identifier; // reusable when set
    };

    void applyLayout();
    // Makes the items that came into the prepared rectangle, puts away those that left, and places them.
    void tile();
    // Takes one item out of the view: back to the pool when the view made it, else to leave.
    void putAway(CollectionViewItem* item);
    void recycleAll();
    void poolUnusedSupplementaries();
    bool isValidPath(const IndexPath& path) const;
    void followClipView();
    void applySelectionToItems();
    // A click: the user's selection change through the delegate.
    void userClicked(const std::optional<IndexPath>& hit, bool extend);
    void userDeselect(const IndexPathSet& paths);
    bool dropTarget(
        const QPointF& qtPoint, const QMimeData* data, IndexPath& path, CollectionViewDropOperation& operation);
    // Where the event's drag would land and what the delegate makes of it; none when it cannot land.
    DragOperation proposedDrop(
        QDropEvent* event, DraggingInfo& info, IndexPath& path, CollectionViewDropOperation& operation);
    bool acceptsDraggedData(const QMimeData* data) const;

    std::shared_ptr<CollectionViewLayout> layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    QHash<QString, ItemFactory> itemFactories_;
    QHash<QString, SupplementaryFactory> supplementaryFactories_; // key: kind + '\n' + identifier
    std::vector<int> counts_;
    std::map<IndexPath, QPointer<CollectionViewItem>> items_;
    std::vector<Supplementary> supplementaries_;
    QHash<QString, QList<QPointer<CollectionViewItem>>> reusableItems_;
    QHash<QString, QList<QPointer<View>>> reusableViews_;
    QList<QPointer<CollectionViewItem>> handedOut_; // made since the last reload, not yet placed
    QList<QPointer<CollectionViewItem>> leavingItems_; // shown until this reload, not the view's to reuse
    std::vector<Supplementary> madeSupplementaries_;
    IndexPathSet selection_;
    std::optional<IndexPath> pressedPath_;
    QPointF pressPoint_;
    bool dragStarted_ = false;
    bool selectable_ = false;
    bool allowsMultiple_ = false;
    bool allowsEmpty_ = true;
    QList<Color> backgroundColors_;
    NotificationToken clipToken_;
    bool tiling_ = false;
    // Views and items let go of: deleted on a later turn, or with the view, unless something took them in.
    RetiredObjects retired_ { RetiredObjects::viewRule() };
};

} // namespace platform
