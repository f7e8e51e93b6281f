#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/CollectionViewDelegateFlowLayout.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "ManualClock.h"
#include "WindowHost.h"

using namespace platform;

namespace {

class TaggedItem : public CollectionViewItem {
public:
    int reloads = 0;
};

// Data source and delegate with a fixed list of section sizes; records selection callbacks.
class Source : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    std::vector<int> sections { 3 };
    std::optional<QSizeF> forcedSize;
    std::vector<IndexPathSet> selected;
    std::vector<IndexPathSet> deselected;
    IndexPathSet refuse;

    int numberOfSections(CollectionView&) override { return int(sections.size()); }
    int numberOfItems(CollectionView&, int section) override { return sections[size_t(section)]; }
    CollectionViewItem* itemForRepresentedObject(CollectionView& view, const IndexPath& path) override
    {
        return view.makeItem(QStringLiteral("Tagged"), path);
    }
    std::optional<QSizeF> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath&) override { return forcedSize; }
    IndexPathSet shouldSelectItems(CollectionView&, const IndexPathSet& proposed) override
    {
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
        flow->setSectionInset(EdgeInsets { 4, 6, 8, 2 });
        scroll = std::make_unique<ScrollView>(QRectF(0, 0, 170, 120));
        collection = new CollectionView();
        collection->registerClass<TaggedItem>(QStringLiteral("Tagged"));
        collection->setCollectionViewLayout(flow);
        collection->setDataSource(&source);
        collection->setDelegate(&source);
        scroll->setDocumentView(collection);
    }

    QRectF frameOf(int section, int item) const { return collection->item({ section, item })->view()->frame(); }

    Source source;
    std::shared_ptr<CollectionViewFlowLayout> flow;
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
    EXPECT_EQ(frameOf(0, 3), QRectF(6, 74, 50, 40));
    // Section 1 starts below section 0's bottom inset, after its own header.
    EXPECT_EQ(frameOf(1, 0), QRectF(6, 122 + 20 + 4, 50, 40));
    EXPECT_EQ(flow->frameForSupplementaryView(CollectionViewFlowLayout::elementKindSectionHeader(), { 1, 0 }),
        QRectF(0, 122, 170, 20));
    EXPECT_EQ(flow->collectionViewContentSize(), QSizeF(170, 146 + 40 + 8));
    EXPECT_EQ(collection->frame().size(), QSizeF(170, 194));
}

TEST_F(CollectionViewTest, HorizontalFlowFillsColumnsDownAndGrowsRight)
{
    flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    flow->setSectionInset(EdgeInsets::all(10));
    source.sections = { 3 };
    source.forcedSize = QSizeF(100, 100);
    collection->reloadData();
    // 120 high: one 100-point item per column, columns 10 apart.
    EXPECT_EQ(frameOf(0, 0), QRectF(10, 10, 100, 100));
    EXPECT_EQ(frameOf(0, 1), QRectF(120, 10, 100, 100));
    EXPECT_EQ(frameOf(0, 2), QRectF(230, 10, 100, 100));
    EXPECT_EQ(collection->frame().size(), QSizeF(3 * 110 + 10, 120));
}

TEST_F(CollectionViewTest, ReloadReusesItemsByIdentifier)
{
    collection->reloadData();
    CollectionViewItem* first = collection->item({ 0, 0 });
    ASSERT_NE(dynamic_cast<TaggedItem*>(first), nullptr);
    source.sections = { 1 };
    collection->reloadData();
    EXPECT_EQ(collection->visibleItems().size(), 1);
    EXPECT_TRUE(first == collection->item({ 0, 0 }) || first->collectionView() == nullptr);
}

TEST_F(CollectionViewTest, ClickSelectsOneItemAndEmptySpaceClearsIt)
{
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
    host.click(collection, QPointF(160, 110));
    EXPECT_TRUE(collection->selectionIndexPaths().empty());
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
    source.sections = { 12 };
    collection->reloadData();
    ClipView* clip = scroll->contentView();
    clip->setPostsBoundsChangedNotifications(true);
    int boundsChanges = 0;
    int liveScrolls = 0;
    auto boundsToken = NotificationCenter::defaultCenter().addObserver(viewBoundsDidChangeNotification, clip,
        [&](const Notification&) { ++boundsChanges; });
    auto liveToken = NotificationCenter::defaultCenter().addObserver(scrollViewDidLiveScrollNotification, scroll.get(),
        [&](const Notification&) { ++liveScrolls; });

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
    clip->scrollWheel(wheel);
    EXPECT_EQ(clip->bounds().topLeft(), QPointF(0, 0));
    EXPECT_EQ(boundsChanges, 3);
    EXPECT_EQ(liveScrolls, 3);
    NotificationCenter::defaultCenter().removeObserver(boundsToken);
    NotificationCenter::defaultCenter().removeObserver(liveToken);
}

} // namespace
