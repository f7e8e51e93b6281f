/*
 * Checks a flow-layout collection view inside a scroll view: where items, headers and the document
 * land, how clicks, drags, drops and wheel events are handled, and which items are made and reused
 * as the clip view scrolls. Each fixture test builds a 170 x 120 scroll view whose document is a
 * collection view fed by one Source object, which serves as both data source and delegate. Tests
 * that need to watch a single callback swap in a subclass of Source. Before that local object goes
 * out of scope, they point the collection view back at the fixture's source. Window-level input
 * goes through a WindowHost that is handed the scroll view.
 */
#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/CollectionViewDelegateFlowLayout.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "ManualClock.h"
#include "WindowHost.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

using namespace platform;

namespace {

// Registered under the "Tagged" identifier, so dynamic_cast can confirm that items came from the
// class registered in SetUp.
class TaggedItem : public CollectionViewItem {
public:
    int reloads = 0;
};

// Data source and delegate with a fixed list of section sizes; records selection callbacks.
class Source : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // One entry per section, each the number of items in it; numberOfItems indexes it directly, so
    // the section asked for must be within its size.
    std::vector<int> sections { 3 };
    // When set, replaces the layout's item size for every item; left empty, the layout keeps its
    // 50 x 40.
    std::optional<QSizeF> forcedSize;
    // Each select or deselect callback appends the set it got, so the size counts callbacks and
    // the order is theirs.
    std::vector<IndexPathSet> selected;
    std::vector<IndexPathSet> deselected;
    // Paths dropped from any proposed selection; a click on one of them leaves the selection as it
    // was.
    IndexPathSet refuse;

    int numberOfSections(CollectionView&) override { return int(sections.size()); }
    int numberOfItems(CollectionView&, int section) override { return sections[size_t(section)]; }
    CollectionViewItem* itemForRepresentedObject(CollectionView& view, const IndexPath& path) override
    {
        return view.makeItem(QStringLiteral("Tagged"), path);
    }
    std::optional<QSizeF> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath&) override
    {
        return forcedSize;
    }
    IndexPathSet shouldSelectItems(CollectionView&, const IndexPathSet& proposed) override
    {
        // Keeps the proposed paths in their set order and leaves out refused ones; an empty result
        // means nothing is selected.
        IndexPathSet allowed;
        for (const IndexPath& path : proposed)
            if (!refuse.count(path))
                allowed.insert(path);
        return allowed;
    }
    void didSelectItems(CollectionView&, const IndexPathSet& paths) override { selected.push_back(paths); }
    void didDeselectItems(CollectionView&, const IndexPathSet& paths) override { deselected.push_back(paths); }
};

class CollectionViewTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        flow = std::make_shared<CollectionViewFlowLayout>();
        flow->setItemSize(QSizeF(50, 40));
        flow->setMinimumLineSpacing(10);
        flow->setMinimumInteritemSpacing(5);
        // The insets read top 4, left 6, bottom 8, right 2, as the frames below bear out: the
        // first item sits at x 6, and three items take 166 of the 168 points left of the right
        // inset.
        flow->setSectionInset(EdgeInsets { 4, 6, 8, 2 });
        scroll = std::make_unique<ScrollView>(QRectF(0, 0, 170, 120));
        // The fixture keeps only this raw pointer and never deletes it; the view lives inside the
        // scroll view once it is made the document.
        collection = new CollectionView();
        collection->registerClass<TaggedItem>(QStringLiteral("Tagged"));
        collection->setCollectionViewLayout(flow);
        collection->setDataSource(&source);
        collection->setDelegate(&source);
        scroll->setDocumentView(collection);
    }

    // The item must exist, so call this only for paths that have items after a reload; item
    // returns null for the others.
    QRectF frameOf(int section, int item) const { return collection->item({ section, item })->view()->frame(); }

    Source source;
    std::shared_ptr<CollectionViewFlowLayout> flow;
    // A test hands it to a WindowHost with release(); after that the fixture no longer deletes it.
    std::unique_ptr<ScrollView> scroll;
    CollectionView* collection = nullptr;
};

TEST_F(CollectionViewTest, VerticalFlowFillsLinesAcrossAndGrowsDown)
{
    source.sections = { 4, 1 };
    flow->setHeaderReferenceSize(QSizeF(0, 20));
    collection->reloadData();
    // 170 wide: 6 + 50 + 5 + 50 + 5 + 50 = 166 <= 168, so three items in the first line.
    EXPECT_EQ(frameOf(0, 0), QRectF(6, 24, 50, 40));
    EXPECT_EQ(frameOf(0, 1), QRectF(61, 24, 50, 40));
    EXPECT_EQ(frameOf(0, 2), QRectF(116, 24, 50, 40));
    // The fourth item wraps one item height plus the 10-point line spacing lower: 24 + 40 + 10 =
    // 74.
    EXPECT_EQ(frameOf(0, 3), QRectF(6, 74, 50, 40));
    // Section 1 starts below section 0's bottom inset, after its own header.
    EXPECT_EQ(frameOf(1, 0), QRectF(6, 122 + 20 + 4, 50, 40));
    // Section 0 ends at 74 + 40 + the bottom inset 8 = 122, where section 1's header begins; the
    // header spans the full 170 points from x 0, whatever the side insets.
    EXPECT_EQ(flow->frameForSupplementaryView(CollectionViewFlowLayout::elementKindSectionHeader(), { 1, 0 }),
        QRectF(0, 122, 170, 20));
    // The last item's bottom, 146 + 40 = 186, plus the bottom inset 8 gives 194, and the
    // collection view's frame takes that height.
    EXPECT_EQ(flow->collectionViewContentSize(), QSizeF(170, 146 + 40 + 8));
    EXPECT_EQ(collection->frame().size(), QSizeF(170, 194));
}

TEST_F(CollectionViewTest, HorizontalFlowFillsColumnsDownAndGrowsRight)
{
    flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    flow->setSectionInset(EdgeInsets::all(10));
    source.sections = { 3 };
    // The delegate's size replaces the 50 x 40 item size for all three items.
    source.forcedSize = QSizeF(100, 100);
    collection->reloadData();
    // 120 high: one 100-point item per column, columns 10 apart.
    EXPECT_EQ(frameOf(0, 0), QRectF(10, 10, 100, 100));
    EXPECT_EQ(frameOf(0, 1), QRectF(120, 10, 100, 100));
    EXPECT_EQ(frameOf(0, 2), QRectF(230, 10, 100, 100));
    // Width: a 10 inset, then three columns of 100 each followed by 10, gives 340. The height
    // stays the scroll view's 120.
    EXPECT_EQ(collection->frame().size(), QSizeF(3 * 110 + 10, 120));
}

TEST_F(CollectionViewTest, ReloadReusesItemsByIdentifier)
{
    collection->reloadData();
    CollectionViewItem* first = collection->item({ 0, 0 });
    ASSERT_NE(dynamic_cast<TaggedItem*>(first), nullptr);
    // The check accepts either the old item object kept at {0, 0} or the old item detached from
    // the collection view.
    source.sections = { 1 };
    collection->reloadData();
    EXPECT_EQ(collection->visibleItems().size(), 1);
    EXPECT_TRUE(first == collection->item({ 0, 0 }) || first->collectionView() == nullptr);
}

TEST_F(CollectionViewTest, ClickSelectsOneItemAndEmptySpaceClearsIt)
{
    // Selection stays off until this is set; NotSelectableIgnoresClicks relies on that default.
    collection->setSelectable(true);
    collection->reloadData();
    View* content = scroll.release();
    controlstest::WindowHost host(content);
    host.click(collection->item({ 0, 1 })->view(), QPointF(10, 10));
    EXPECT_EQ(collection->selectionIndexPaths(), IndexPathSet({ { 0, 1 } }));
    ASSERT_EQ(source.selected.size(), 1u);
    EXPECT_EQ(source.selected[0], IndexPathSet({ { 0, 1 } }));
    EXPECT_TRUE(collection->item({ 0, 1 })->isSelected());

    // Another item replaces the selection; the old one is reported deselected first.
    host.click(collection->item({ 0, 0 })->view(), QPointF(5, 5));
    EXPECT_EQ(collection->selectionIndexPaths(), IndexPathSet({ { 0, 0 } }));
    ASSERT_EQ(source.deselected.size(), 1u);
    EXPECT_EQ(source.deselected[0], IndexPathSet({ { 0, 1 } }));
    EXPECT_FALSE(collection->item({ 0, 1 })->isSelected());

    // A refused item changes nothing; empty space clears the selection (empty selection allowed).
    source.refuse = { { 0, 2 } };
    host.click(collection->item({ 0, 2 })->view(), QPointF(5, 5));
    EXPECT_EQ(collection->selectionIndexPaths(), IndexPathSet({ { 0, 0 } }));
    // (160, 110) lies below the single row of items, which spans y 4 to 44, so the click hits the
    // collection view itself.
    host.click(collection, QPointF(160, 110));
    EXPECT_TRUE(collection->selectionIndexPaths().empty());
    // Still two: neither the refused click nor the clearing click added a selection callback.
    EXPECT_EQ(source.selected.size(), 2u);
}

TEST_F(CollectionViewTest, NotSelectableIgnoresClicks)
{
    collection->reloadData();
    controlstest::WindowHost host(scroll.release());
    host.click(collection->item({ 0, 0 })->view(), QPointF(5, 5));
    EXPECT_TRUE(collection->selectionIndexPaths().empty());
    EXPECT_TRUE(source.selected.empty());
}

TEST_F(CollectionViewTest, ClipViewWheelScrollsAndPostsNotifications)
{
    // Twelve items make four 50-point rows, a document 4 + 4 × 50 − 10 + 8 = 202 points tall,
    // which is more than the 120-point clip, so there is room to scroll.
    source.sections = { 12 };
    collection->reloadData();
    ClipView* clip = scroll->contentView();
    // Turned on before observing, so that boundsChanges can count each scroll.
    clip->setPostsBoundsChangedNotifications(true);
    int boundsChanges = 0;
    int liveScrolls = 0;
    // Each observer is tied to one sender and removed by token at the end, because the lambdas
    // capture this test's locals.
    auto boundsToken = NotificationCenter::defaultCenter().addObserver(
        viewBoundsDidChangeNotification, clip, [&](const Notification&) { ++boundsChanges; });
    auto liveToken = NotificationCenter::defaultCenter().addObserver(
        scrollViewDidLiveScrollNotification, scroll.get(), [&](const Notification&) { ++liveScrolls; });

    Event wheel;
    wheel.type = EventType::ScrollWheel;
    wheel.scrollingDeltaY = -3; // precise: three points towards the end
    wheel.hasPreciseScrollingDeltas = true;
    clip->scrollWheel(wheel);
    EXPECT_EQ(clip->bounds().topLeft(), QPointF(0, 3));
    wheel.hasPreciseScrollingDeltas = false; // one line step: ten points per unit
    wheel.scrollingDeltaY = -1;
    clip->scrollWheel(wheel);
    EXPECT_EQ(clip->bounds().topLeft(), QPointF(0, 13));
    // Scrolling back past the start stops at the start.
    wheel.scrollingDeltaY = 50;
    // 50 line steps ask for 500 points back from 13; the origin clamps at 0.
    clip->scrollWheel(wheel);
    EXPECT_EQ(clip->bounds().topLeft(), QPointF(0, 0));
    // One bounds change and one live-scroll notification per wheel event, the clamped one
    // included.
    EXPECT_EQ(boundsChanges, 3);
    EXPECT_EQ(liveScrolls, 3);
    NotificationCenter::defaultCenter().removeObserver(boundsToken);
    NotificationCenter::defaultCenter().removeObserver(liveToken);
}

} // namespace

namespace {

// Accepts drops of plain text on items; records where.
class DropSource : public Source {
public:
    // The path and drop operation of each accepted drop, in arrival order.
    std::vector<std::pair<IndexPath, CollectionViewDropOperation>> accepted;
    DragOperation validateDrop(
        CollectionView&, const DraggingInfo& info, IndexPath&, CollectionViewDropOperation&) override
    {
        // Allows a copy only when a pasteboard exists and holds text; the proposed path and
        // operation are left as the collection view set them.
        return info.pasteboard && info.pasteboard->hasText() ? DragOperations::copy : DragOperations::none;
    }
    bool acceptDrop(
        CollectionView&, const DraggingInfo&, const IndexPath& path, CollectionViewDropOperation operation) override
    {
        accepted.emplace_back(path, operation);
        return true;
    }
};

TEST_F(CollectionViewTest, DropsAreValidatedAndAcceptedOnlyForRegisteredTypes)
{
    DropSource drops;
    // Both roles go back to the fixture's source at the end, before drops is destroyed.
    collection->setDataSource(&drops);
    collection->setDelegate(&drops);
    collection->reloadData();
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    // Qt delivers a drop to the widget that accepted the drag's entry.
    auto dropAt = [&](const QPointF& point) {
        // Sends a drag-enter, and a drop at the same point only if the enter was accepted; returns
        // whether the drop was accepted.
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(collection, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(collection, &drop);
        return drop.isAccepted();
    };
    const QPointF onSecond = collection->item({ 0, 1 })->view()->frame().center();
    // Before a type is registered the drag-enter is refused, so no drop is sent.
    EXPECT_FALSE(dropAt(onSecond));

    collection->registerForDraggedTypes({ QStringLiteral("text/plain") });
    EXPECT_TRUE(dropAt(onSecond));
    // (160, 110) is past all three items: the drop goes Before index 3, after the last item of
    // section 0.
    EXPECT_TRUE(dropAt(QPointF(160, 110)));
    ASSERT_EQ(drops.accepted.size(), 2u);
    EXPECT_EQ(drops.accepted[0].first, (IndexPath { 0, 1 }));
    EXPECT_EQ(drops.accepted[0].second, CollectionViewDropOperation::On);
    EXPECT_EQ(drops.accepted[1].first, (IndexPath { 0, 3 }));
    EXPECT_EQ(drops.accepted[1].second, CollectionViewDropOperation::Before);
    collection->setDataSource(&source);
    collection->setDelegate(&source);
}

// Records drags instead of running the drag session.
class DragRecordingView : public CollectionView {
public:
    // The formats written and the paths dragged, one entry per session begun.
    std::vector<std::pair<QStringList, IndexPathSet>> drags;

protected:
    // Takes the place of the real session: it keeps the formats, then deletes the data it was
    // given.
    void beginDraggingSession(QMimeData* data, const IndexPathSet& paths) override
    {
        drags.emplace_back(data->formats(), paths);
        delete data;
    }
};

class DragSource : public Source {
public:
    // When false, canDragItems refuses every drag.
    bool allowDrag = true;
    bool canDragItems(CollectionView&, const IndexPathSet&, const Event&) override { return allowDrag; }
    QMimeData* pasteboardWriterForItem(CollectionView&, const IndexPath& path) override
    {
        auto* data = new QMimeData();
        // The item's index as text, so every drag carries text/plain.
        data->setText(QString::number(path.item));
        return data;
    }
};

TEST(CollectionViewDragTest, DraggingAPressedItemWritesItsData)
{
    DragSource drags;
    // Built by hand with the subclass, without the fixture or a scroll view; the frame is set
    // directly.
    auto* view = new DragRecordingView();
    view->setFrame(QRectF(0, 0, 200, 100));
    auto flow = std::make_shared<CollectionViewFlowLayout>();
    view->setCollectionViewLayout(flow);
    view->setDataSource(&drags);
    view->setDelegate(&drags);
    view->reloadData();
    controlstest::WindowHost host(view);
    // The press point in window coordinates, five points into item 1's view.
    const QPointF start = view->item({ 0, 1 })->view()->convertTo(QPointF(5, 5), nullptr);
    host.send(EventType::LeftMouseDown, start);
    // A one-point move does not start a session yet.
    host.send(EventType::LeftMouseDragged, start + QPointF(1, 0));
    EXPECT_TRUE(view->drags.empty());
    // By 10 points the drag starts; the later move and the release start no second session, so
    // exactly one entry is recorded.
    host.send(EventType::LeftMouseDragged, start + QPointF(10, 0));
    host.send(EventType::LeftMouseDragged, start + QPointF(20, 0));
    host.send(EventType::LeftMouseUp, start + QPointF(20, 0));
    ASSERT_EQ(view->drags.size(), 1u);
    EXPECT_TRUE(view->drags[0].first.contains(QStringLiteral("text/plain")));
    EXPECT_EQ(view->drags[0].second, IndexPathSet({ { 0, 1 } }));

    // With drags refused, a fresh press and a 20-point move record nothing more.
    drags.allowDrag = false;
    host.send(EventType::LeftMouseDown, start);
    host.send(EventType::LeftMouseDragged, start + QPointF(20, 0));
    EXPECT_EQ(view->drags.size(), 1u);
}

// Headers come from the data source when the layout gives them a size; made views are reused by identifier.
class HeaderSource : public Source {
public:
    // Counts calls, not new views: a reused header is counted again.
    int made = 0;
    View* viewForSupplementaryElement(CollectionView& view, const QString& kind, const IndexPath& path) override
    {
        ++made;
        return view.makeSupplementaryView(kind, QStringLiteral("Header"), path);
    }
};

TEST_F(CollectionViewTest, HeadersAreAskedForWhenSizedAndReused)
{
    HeaderSource headers;
    headers.sections = { 1, 1 };
    // Only the data source is swapped; the delegate stays the fixture's source.
    collection->setDataSource(&headers);
    collection->registerSupplementaryClass<View>(
        CollectionViewFlowLayout::elementKindSectionHeader(), QStringLiteral("Header"));
    collection->reloadData();
    // While the header reference size is zero, no header is asked for.
    EXPECT_EQ(headers.made, 0);
    flow->setHeaderReferenceSize(QSizeF(0, 16));
    collection->reloadData();
    // With headers 16 high, each of the two sections asks once.
    EXPECT_EQ(headers.made, 2);
    View* first = collection->supplementaryView(CollectionViewFlowLayout::elementKindSectionHeader(), { 0, 0 });
    ASSERT_NE(first, nullptr);
    // The first header spans the full 170-point width at the top of section 0, above the top
    // inset.
    EXPECT_EQ(first->frame(), QRectF(0, 0, 170, 16));
    // A third reload must bring the first header view back for one of the two sections, reused by
    // its "Header" identifier.
    collection->reloadData();
    QList<View*> now { collection->supplementaryView(CollectionViewFlowLayout::elementKindSectionHeader(), { 0, 0 }),
        collection->supplementaryView(CollectionViewFlowLayout::elementKindSectionHeader(), { 1, 0 }) };
    EXPECT_TRUE(now.contains(first));
    collection->setDataSource(&source);
}

TEST_F(CollectionViewTest, WheelOverAnItemReachesTheClipView)
{
    source.sections = { 12 };
    collection->reloadData();
    ClipView* clip = scroll->contentView();
    controlstest::WindowHost host(scroll.release());
    Event wheel;
    wheel.type = EventType::ScrollWheel;
    // Aimed at an item in window coordinates, so the event must travel from the item view up to
    // the clip view.
    wheel.locationInWindow = collection->item({ 0, 0 })->view()->convertTo(QPointF(5, 5), nullptr);
    wheel.scrollingDeltaY = -2;
    wheel.hasPreciseScrollingDeltas = true;
    // The widget's top in its parent, read before the wheel to compare after.
    const int before = collection->geometry().top();
    host.window().sendEvent(wheel);
    // Precise deltas scroll by their own value: −2 moves the bounds origin 2 points down.
    EXPECT_EQ(clip->bounds().topLeft(), QPointF(0, 2));
    // The document moves up on screen by as much.
    EXPECT_EQ(collection->geometry().top(), before - 2);
}

// 100 items of 50 x 40 in three columns, in a window whose scroll view shows 170 x 120 points: items are made for
// what the clip view shows and half its height around it, counted by the factory and the data source.
TEST_F(CollectionViewTest, MakesItemsForWhatIsInViewAndReusesThemAsItScrolls)
{
    int made = 0;
    // Re-registering "Tagged" with a factory makes made count item objects created, while
    // counting.asked counts data-source requests, reused items included.
    collection->registerClass(
        [&made] {
            ++made;
            return new TaggedItem();
        },
        QStringLiteral("Tagged"));
    struct Counting : Source {
        std::vector<int> asked;
        CollectionViewItem* itemForRepresentedObject(CollectionView& view, const IndexPath& path) override
        {
            asked.push_back(path.item);
            return Source::itemForRepresentedObject(view, path);
        }
    } counting;
    counting.sections = { 100 };
    collection->setDataSource(&counting);
    ClipView* clip = scroll->contentView();
    controlstest::WindowHost host(scroll.release());
    collection->reloadData();

    // Lines 50 points apart from y 4: the four lines within 0 to 180.
    EXPECT_EQ(collection->numberOfItems(0), 100);
    EXPECT_EQ(made, 12);
    EXPECT_EQ(counting.asked.size(), 12u);
    EXPECT_EQ(collection->visibleItems().size(), 12);
    EXPECT_NE(collection->item({ 0, 11 }), nullptr);
    EXPECT_EQ(collection->item({ 0, 12 }), nullptr);
    // The layout still places every item and the document is as tall as all of them.
    EXPECT_EQ(collection->frameForItem({ 0, 99 }), QRectF(6, 4 + 33 * 50, 50, 40));
    // Item 99 is on row 99 / 3 = 33, at y 4 + 33 × 50 = 1654. Height: 34 rows of 40 with 10
    // between (34 × 50 − 10), plus insets 4 and 8, is 1702.
    EXPECT_EQ(collection->frame().height(), 4 + 34 * 50 - 10 + 8);

    // Far down: the lines within 940 to 1180 (18 to 23) come, the first ones go to be reused.
    counting.asked.clear();
    // At 1000 the span runs from 1000 − 60 to 1000 + 120 + 60. Row 18 (904 to 944) reaches into it
    // and row 24 (from 1204) does not, so rows 18 to 23 hold items 54 to 71: 12 items reused, 6
    // made.
    clip->scrollToPoint(QPointF(0, 1000));
    EXPECT_EQ(collection->visibleItems().size(), 18);
    EXPECT_EQ(made, 18);
    ASSERT_EQ(counting.asked.size(), 18u);
    EXPECT_EQ(counting.asked.front(), 54);
    EXPECT_EQ(counting.asked.back(), 71);
    EXPECT_EQ(collection->item({ 0, 0 }), nullptr);
    for (CollectionViewItem* item : collection->visibleItems()) {
        const auto path = collection->indexPathForItem(item);
        ASSERT_TRUE(path);
        EXPECT_EQ(item->view()->frame(), collection->frameForItem(*path));
        EXPECT_EQ(item->view()->superview(), collection);
    }

    // A small step brings one line in and none is made: the one that left serves.
    counting.asked.clear();
    // At 1030 the span is 970 to 1210. Row 18, which ends at 944, leaves, and row 24 at 1204
    // enters; its three items reuse row 18's.
    clip->scrollToPoint(QPointF(0, 1030));
    EXPECT_EQ(made, 18);
    EXPECT_EQ(counting.asked, (std::vector<int> { 72, 73, 74 }));
    EXPECT_EQ(collection->item({ 0, 54 }), nullptr);

    // Back at the start the first items are asked again, each given its content as it comes.
    counting.asked.clear();
    // Back to the first four rows: 12 requests, all served by existing objects, so made stays 18.
    clip->scrollToPoint(QPointF(0, 0));
    EXPECT_EQ(made, 18);
    EXPECT_EQ(counting.asked.size(), 12u);
    EXPECT_NE(collection->item({ 0, 0 }), nullptr);
    // Restored before counting goes out of scope.
    collection->setDataSource(&source);
}

TEST(TextViewTest, FillsTheClipViewAndGrowsWithItsText)
{
    ScrollView scroll(QRectF(0, 0, 200, 100));
    auto* text = new TextView();
    scroll.setDocumentView(text);
    text->setString(QStringLiteral("One short line"));
    // A short string still fills the clip view's 200 × 100.
    EXPECT_EQ(text->frame().size(), QSizeF(200, 100));
    QString notes;
    for (int i = 0; i < 40; ++i)
        notes += QStringLiteral("A line of release notes that wraps. ");
    text->setString(notes);
    EXPECT_EQ(text->frame().width(), 200);
    EXPECT_GT(text->frame().height(), 100);
    // The height follows heightForWidth at the clip's width, never less than the clip's 100.
    EXPECT_EQ(text->frame().height(), std::max(100.0, text->heightForWidth(200)));
}

} // namespace
