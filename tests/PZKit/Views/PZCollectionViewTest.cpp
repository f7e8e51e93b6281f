#include "PZKit/Views/PZCollectionView.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include "ManualClock.h"
#include "Platform/AppKit/Controls/WindowHost.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

using namespace platform;
using pz::PZCollectionClipView;
using pz::PZCollectionView;

namespace {

// A layout that is not a flow layout: one column of 30-point rows.
class ListLayout : public CollectionViewLayout {
public:
    void prepareLayout() override { }
    QSizeF collectionViewContentSize() const override { return { 100, 300 }; }
    QRectF frameForItem(const IndexPath& path) const override { return QRectF(0, path.item * 30, 100, 30); }
};

// What the select and deselect handlers of the table were called with.
QStringList& handlerLog()
{
    static QStringList log;
    return log;
}

QString insetsText(const EdgeInsets& insets)
{
    return QStringLiteral("%1 %2 %3 %4").arg(insets.top).arg(insets.left).arg(insets.bottom).arg(insets.right);
}

class PZCollectionViewTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        flow = std::make_shared<CollectionViewFlowLayout>();
        flow->setItemSize(QSizeF(60, 40));
        flow->setMinimumLineSpacing(7);
        flow->setMinimumInteritemSpacing(3);
        flow->setSectionInset(EdgeInsets { 1, 2, 3, 4 });
        flow->setHeaderReferenceSize(QSizeF(0, 12));
        flow->setFooterReferenceSize(QSizeF(0, 9));
    }

    std::shared_ptr<CollectionViewFlowLayout> flow;
};

// Each row asks one platform question of a view without handlers, then of one whose handler answers
// differently: the first answer is the default, the second shows the handler is asked with the arguments.
struct HandlerCase {
    const char* handler;
    std::function<void(PZCollectionView&)> install;
    std::function<QString(PZCollectionView&, CollectionView&, CollectionViewLayout&)> ask;
    QString flowDefault; // under a flow layout
    QString otherDefault; // under a layout that is not a flow layout
    QString handled;
};

std::vector<HandlerCase> handlerCases()
{
    const IndexPath path { 0, 2 };
    const IndexPathSet proposed { { 0, 1 }, { 0, 2 } };
    auto text = [](const IndexPathSet& set) {
        QStringList parts;
        for (const IndexPath& p : set)
            parts << QStringLiteral("%1.%2").arg(p.section).arg(p.item);
        return parts.join(QLatin1Char(','));
    };
    auto sizeText = [](const QSizeF& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); };
    auto plain = [](QObject* object, const char* className) {
        const bool isPlain = object && QLatin1String(object->metaObject()->className()) == QLatin1String(className);
        delete object;
        return isPlain ? QStringLiteral("plain") : QStringLiteral("other");
    };
    return {
        { "numberOfSectionsHandler",
            [](PZCollectionView& v) { v.setNumberOfSectionsHandler([](CollectionView&) { return 4; }); },
            [](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                return QString::number(v.numberOfSections(c));
            },
            "1", "1", "4" },
        { "numberOfItemsHandler",
            [](PZCollectionView& v) {
                v.setNumberOfItemsHandler([](CollectionView&, int section) { return 10 + section; });
            },
            [](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                return QString::number(v.numberOfItems(c, 3));
            },
            "0", "0", "13" },
        { "itemHandler",
            [](PZCollectionView& v) {
                v.setItemHandler(
                    [](CollectionView& c, const IndexPath& p) { return c.makeItem(QStringLiteral("Named"), p); });
            },
            [plain, path](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                CollectionViewItem* item = v.itemForRepresentedObject(c, path);
                if (!item->identifier().isEmpty())
                    return item->identifier();
                return plain(item, "platform::CollectionViewItem");
            },
            "plain", "plain", "Named" },
        { "supplementaryViewHandler",
            [](PZCollectionView& v) {
                v.setSupplementaryViewHandler([](CollectionView&, const QString& kind, const IndexPath& p) -> View* {
                    // Gives none for footers: the default view stands in.
                    if (kind != CollectionViewFlowLayout::elementKindSectionHeader() || p.section != 0)
                        return nullptr;
                    auto* view = new View();
                    view->setTag(42);
                    return view;
                });
            },
            [plain, path](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                View* header
                    = v.viewForSupplementaryElement(c, CollectionViewFlowLayout::elementKindSectionHeader(), path);
                View* footer
                    = v.viewForSupplementaryElement(c, CollectionViewFlowLayout::elementKindSectionFooter(), path);
                QString headerText = QString::number(header->tag());
                if (header->tag() == 42)
                    delete header;
                else
                    headerText = plain(header, "platform::View");
                return headerText + QLatin1Char('/') + plain(footer, "platform::View");
            },
            "plain/plain", "plain/plain", "42/plain" },
        { "shouldSelectHandler",
            [](PZCollectionView& v) {
                v.setShouldSelectHandler(
                    [](CollectionView&, const IndexPathSet& set) { return IndexPathSet { *set.rbegin() }; });
            },
            [text, proposed](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                return text(v.shouldSelectItems(c, proposed));
            },
            "0.1,0.2", "0.1,0.2", "0.2" },
        { "shouldDeselectHandler",
            [](PZCollectionView& v) {
                v.setShouldDeselectHandler([](CollectionView&, const IndexPathSet&) { return IndexPathSet {}; });
            },
            [text, proposed](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                return text(v.shouldDeselectItems(c, proposed));
            },
            "0.1,0.2", "0.1,0.2", "" },
        { "selectHandler and deselectHandler",
            [text](PZCollectionView& v) {
                v.setSelectHandler(
                    [text](CollectionView&, const IndexPathSet& s) { handlerLog() << "select " + text(s); });
                v.setDeselectHandler(
                    [text](CollectionView&, const IndexPathSet& s) { handlerLog() << "deselect " + text(s); });
            },
            [proposed](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                handlerLog().clear();
                v.didSelectItems(c, proposed);
                v.didDeselectItems(c, proposed);
                return handlerLog().join(QLatin1Char(';'));
            },
            "", "", "select 0.1,0.2;deselect 0.1,0.2" },
        { "canDragHandler",
            [](PZCollectionView& v) {
                v.setCanDragHandler([](CollectionView&, const IndexPathSet& set, const Event& e) {
                    return set.size() == 2 && e.clickCount == 3;
                });
            },
            [proposed](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                Event event;
                event.clickCount = 2;
                return v.canDragItems(c, proposed, event) ? QStringLiteral("true") : QStringLiteral("false");
            },
            "true", "true", "false" },
        { "pasteboardWriterForItemHandler",
            [](PZCollectionView& v) {
                v.setPasteboardWriterForItemHandler([](CollectionView&, const IndexPath& p) {
                    auto* data = new QMimeData();
                    data->setText(QString::number(p.item));
                    return data;
                });
            },
            [path](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                std::unique_ptr<QMimeData> data(v.pasteboardWriterForItem(c, path));
                return data ? data->text() : QStringLiteral("none");
            },
            "none", "none", "2" },
        { "validateDropHandler",
            [](PZCollectionView& v) {
                v.setValidateDropHandler(
                    [](CollectionView&, const DraggingInfo&, IndexPath& p, CollectionViewDropOperation& op) {
                        p.item = 9;
                        op = CollectionViewDropOperation::Before;
                        return DragOperations::copy;
                    });
            },
            [path](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                IndexPath proposedPath = path;
                CollectionViewDropOperation operation = CollectionViewDropOperation::On;
                const DragOperation result = v.validateDrop(c, DraggingInfo(), proposedPath, operation);
                return QStringLiteral("%1 %2 %3").arg(result).arg(proposedPath.item).arg(int(operation));
            },
            "0 2 0", "0 2 0", "1 9 1" },
        { "acceptDropHandler",
            [](PZCollectionView& v) {
                v.setAcceptDropHandler(
                    [](CollectionView&, const DraggingInfo&, const IndexPath& p, CollectionViewDropOperation op) {
                        return p.item == 2 && op == CollectionViewDropOperation::Before;
                    });
            },
            [path](PZCollectionView& v, CollectionView& c, CollectionViewLayout&) {
                return v.acceptDrop(c, DraggingInfo(), path, CollectionViewDropOperation::Before)
                    ? QStringLiteral("true")
                    : QStringLiteral("false");
            },
            "false", "false", "true" },
        { "itemSizeHandler",
            [](PZCollectionView& v) {
                v.setItemSizeHandler([](CollectionView&, const IndexPath& p) { return QSizeF(p.item, 5); });
            },
            [sizeText, path](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return sizeText(*v.sizeForItem(c, l, path));
            },
            "60x40", "0x0", "2x5" },
        { "sectionInsetHandler",
            [](PZCollectionView& v) {
                v.setSectionInsetHandler([](CollectionView&, int section) { return EdgeInsets::all(section); });
            },
            [](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return insetsText(*v.insetForSection(c, l, 5));
            },
            "1 2 3 4", "0 0 0 0", "5 5 5 5" },
        { "lineSpacingHandler",
            [](PZCollectionView& v) {
                v.setLineSpacingHandler([](CollectionView&, int section) { return section * 2.0; });
            },
            [](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return QString::number(*v.minimumLineSpacingForSection(c, l, 5));
            },
            "7", "0", "10" },
        { "itemSpacingHandler",
            [](PZCollectionView& v) {
                v.setItemSpacingHandler([](CollectionView&, int section) { return section * 3.0; });
            },
            [](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return QString::number(*v.minimumInteritemSpacingForSection(c, l, 5));
            },
            "3", "0", "15" },
        { "headerSizeHandler",
            [](PZCollectionView& v) {
                v.setHeaderSizeHandler([](CollectionView&, int section) { return QSizeF(section, 1); });
            },
            [sizeText](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return sizeText(*v.referenceSizeForHeader(c, l, 5));
            },
            "0x12", "0x0", "5x1" },
        { "footerSizeHandler",
            [](PZCollectionView& v) {
                v.setFooterSizeHandler([](CollectionView&, int section) { return QSizeF(section, 2); });
            },
            [sizeText](PZCollectionView& v, CollectionView& c, CollectionViewLayout& l) {
                return sizeText(*v.referenceSizeForFooter(c, l, 5));
            },
            "0x9", "0x0", "5x2" },
    };
}

TEST_F(PZCollectionViewTest, EveryHandlerHasItsDefaultAndIsAskedWhenSet)
{
    ListLayout list;
    for (const HandlerCase& c : handlerCases()) {
        SCOPED_TRACE(c.handler);
        PZCollectionView view(flow);
        CollectionView& inner = *view.collectionView();
        EXPECT_EQ(c.ask(view, inner, *flow), c.flowDefault);
        EXPECT_EQ(c.ask(view, inner, list), c.otherDefault);
        c.install(view);
        EXPECT_EQ(c.ask(view, inner, *flow), c.handled);
    }
}

TEST_F(PZCollectionViewTest, SetupWiresTheInnerViews)
{
    PZCollectionView view(flow);
    ScrollView* scroll = view.scrollView();
    CollectionView* inner = view.collectionView();
    EXPECT_EQ(scroll->superview(), &view);
    EXPECT_EQ(scroll->contentView(), view.clipView());
    EXPECT_TRUE(view.clipView()->postsBoundsChangedNotifications());
    EXPECT_EQ(scroll->documentView(), inner);
    EXPECT_EQ(scroll->borderType(), BorderType::NoBorder);
    EXPECT_FALSE(scroll->drawsBackground());
    EXPECT_EQ(scroll->scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_EQ(scroll->autoresizingMask(), 18u);
    EXPECT_EQ(inner->collectionViewLayout(), flow.get());
    EXPECT_EQ(inner->dataSource(), &view);
    EXPECT_EQ(inner->delegate(), &view);
    EXPECT_TRUE(inner->isSelectable());
    EXPECT_FALSE(inner->allowsMultipleSelection());
    EXPECT_TRUE(inner->allowsEmptySelection());
    ASSERT_EQ(inner->backgroundColors().size(), 1);
    EXPECT_EQ(inner->backgroundColors().first().qColor().alpha(), 0);

    view.setFrame(QRectF(0, 0, 200, 80));
    view.layoutSubtreeIfNeeded();
    view.layout();
    EXPECT_EQ(scroll->frame(), QRectF(0, 0, 200, 80));
}

TEST_F(PZCollectionViewTest, WithoutHandlersOneEmptySection)
{
    PZCollectionView view(flow);
    view.reloadData();
    EXPECT_EQ(view.collectionView()->numberOfSections(), 1);
    EXPECT_EQ(view.collectionView()->numberOfItems(0), 0);
    EXPECT_TRUE(view.collectionView()->visibleItems().isEmpty());
}

TEST_F(PZCollectionViewTest, ItemCountWithoutItemHandlerGivesPlainItems)
{
    PZCollectionView view(flow);
    // Items are made for what the view shows: it needs a size.
    view.setFrame(QRectF(0, 0, 300, 200));
    view.layout();
    view.setNumberOfItemsHandler([](CollectionView&, int) { return 3; });
    view.reloadData();
    const QList<CollectionViewItem*> items = view.collectionView()->visibleItems();
    ASSERT_EQ(items.size(), 3);
    for (CollectionViewItem* item : items) {
        EXPECT_STREQ(item->metaObject()->className(), "platform::CollectionViewItem");
        EXPECT_TRUE(item->view()->subviews().isEmpty());
    }
}

TEST_F(PZCollectionViewTest, RegisteredClassesMakeTheItems)
{
    class Preview : public CollectionViewItem { };
    PZCollectionView view(flow);
    view.setFrame(QRectF(0, 0, 300, 200));
    view.layout();
    view.registerItemClass<Preview>(QStringLiteral("Preview"));
    view.setNumberOfItemsHandler([](CollectionView&, int) { return 2; });
    view.setItemHandler([](CollectionView& c, const IndexPath& p) { return c.makeItem(QStringLiteral("Preview"), p); });
    view.reloadData();
    EXPECT_NE(dynamic_cast<Preview*>(view.collectionView()->item({ 0, 1 })), nullptr);
    // Without the registration the same identifier gives plain items.
    view.registerItemClass(nullptr, QStringLiteral("Preview"));
    view.setNumberOfItemsHandler([](CollectionView&, int) { return 3; });
    view.reloadData();
    EXPECT_EQ(dynamic_cast<Preview*>(view.collectionView()->item({ 0, 2 })), nullptr);
}

TEST_F(PZCollectionViewTest, DraggedTypesGoToTheInnerViewAlsoThroughAViewPointer)
{
    PZCollectionView view(flow);
    View* plainPointer = &view;
    plainPointer->registerForDraggedTypes({ QStringLiteral("public.url") });
    EXPECT_EQ(view.collectionView()->registeredDraggedTypes(), QStringList { QStringLiteral("public.url") });
    EXPECT_TRUE(view.registeredDraggedTypes().isEmpty());
}

// Wheel events under each kind of layout. The clip view starts 100 points into a wide (or tall) document.
struct WheelCase {
    const char* what;
    enum Layout { Horizontal, Vertical, NotFlow } layout;
    double deltaX;
    double deltaY;
    bool precise;
    QPointF origin; // afterwards
    int liveScrolls;
};

TEST_F(PZCollectionViewTest, WheelScrollsSidewaysOnlyUnderAHorizontalFlowLayout)
{
    const std::vector<WheelCase> cases {
        { "line step, vertical wheel", WheelCase::Horizontal, 0, -1, false, { 120, 0 }, 1 },
        { "line step back", WheelCase::Horizontal, 0, 2, false, { 60, 0 }, 1 },
        { "precise, horizontal larger", WheelCase::Horizontal, 3, 2, true, { 97, 0 }, 1 },
        { "precise, vertical larger", WheelCase::Horizontal, -1, -4, true, { 104, 0 }, 1 },
        { "equal magnitudes take the vertical delta", WheelCase::Horizontal, 5, -5, true, { 105, 0 }, 1 },
        { "line step, horizontal larger", WheelCase::Horizontal, -2, 1, false, { 140, 0 }, 1 },
        // The clip view keeps its bounds inside the document, so a row never scrolls off into blank space.
        { "past the start", WheelCase::Horizontal, 0, 30, false, { 0, 0 }, 1 },
        { "past the end", WheelCase::Horizontal, 0, -500, false, { 610, 0 }, 1 },
        { "no movement still reports", WheelCase::Horizontal, 0, 0, true, { 100, 0 }, 1 },
        // Otherwise the platform scrolls: vertical deltas move down the column, ten points per line.
        { "vertical flow, line step", WheelCase::Vertical, 0, -1, false, { 0, 110 }, 1 },
        { "vertical flow, precise", WheelCase::Vertical, 0, 3, true, { 0, 97 }, 1 },
        { "vertical flow, horizontal wheel", WheelCase::Vertical, -4, 0, true, { 0, 100 }, 0 },
        { "not a flow layout", WheelCase::NotFlow, 0, -2, true, { 0, 102 }, 1 },
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<CollectionViewLayout> layout;
        if (c.layout == WheelCase::NotFlow) {
            layout = std::make_shared<ListLayout>();
        } else {
            auto wheelFlow = std::make_shared<CollectionViewFlowLayout>();
            wheelFlow->setItemSize(QSizeF(60, 60));
            wheelFlow->setScrollDirection(c.layout == WheelCase::Horizontal ? CollectionViewScrollDirection::Horizontal
                                                                            : CollectionViewScrollDirection::Vertical);
            layout = wheelFlow;
        }
        PZCollectionView view(layout);
        view.setFrame(QRectF(0, 0, 80, 80));
        view.layout();
        view.setNumberOfItemsHandler([](CollectionView&, int) { return 10; });
        view.reloadData();
        view.collectionView()->layoutSubtreeIfNeeded();
        PZCollectionClipView* clip = view.clipView();
        // 10 items of 60 with 10 between: 690 points along the scroll direction (list: 300).
        clip->setBoundsOrigin(c.layout == WheelCase::Horizontal ? QPointF(100, 0) : QPointF(0, 100));
        ASSERT_EQ(clip->bounds().topLeft(), c.layout == WheelCase::Horizontal ? QPointF(100, 0) : QPointF(0, 100));

        int liveScrolls = 0;
        auto token = NotificationCenter::defaultCenter().addObserver(
            scrollViewDidLiveScrollNotification, view.scrollView(), [&](const Notification&) { ++liveScrolls; });
        Event wheel;
        wheel.type = EventType::ScrollWheel;
        wheel.scrollingDeltaX = c.deltaX;
        wheel.scrollingDeltaY = c.deltaY;
        wheel.hasPreciseScrollingDeltas = c.precise;
        clip->scrollWheel(wheel);
        EXPECT_EQ(clip->bounds().topLeft(), c.origin);
        EXPECT_EQ(liveScrolls, c.liveScrolls);
        NotificationCenter::defaultCenter().removeObserver(token);
    }
}

TEST_F(PZCollectionViewTest, WheelOverAnItemScrollsTheRow)
{
    flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    auto* view = new PZCollectionView(flow);
    view->setFrame(QRectF(0, 0, 150, 80));
    view->setNumberOfItemsHandler([](CollectionView&, int) { return 6; });
    controlstest::WindowHost host(view);
    view->layoutSubtreeIfNeeded();
    view->reloadData();
    view->collectionView()->layoutSubtreeIfNeeded();

    Event wheel;
    wheel.type = EventType::ScrollWheel;
    wheel.scrollingDeltaY = -1;
    wheel.locationInWindow = view->collectionView()->item({ 0, 0 })->view()->convertTo(QPointF(5, 5), nullptr);
    host.window().sendEvent(wheel);
    EXPECT_EQ(view->clipView()->bounds().topLeft(), QPointF(20, 0));
}

TEST_F(PZCollectionViewTest, ScrollHandlerOncePerBoundsChangeOfItsOwnClipView)
{
    PZCollectionView view(flow);
    view.setFrame(QRectF(0, 0, 80, 80));
    view.layout();
    view.setNumberOfItemsHandler([](CollectionView&, int) { return 20; });
    view.reloadData();
    view.collectionView()->layoutSubtreeIfNeeded();
    std::vector<std::pair<ScrollView*, CollectionView*>> calls;
    view.setScrollHandler(
        [&](ScrollView& scroll, CollectionView& collection) { calls.emplace_back(&scroll, &collection); });

    view.clipView()->setBoundsOrigin(QPointF(0, 30));
    view.clipView()->setBoundsOrigin(QPointF(0, 30)); // no change, no notification
    view.clipView()->scrollToPoint(QPointF(0, 50));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, view.scrollView());
    EXPECT_EQ(calls[0].second, view.collectionView());

    // Another collection view's clip view reaches nobody here.
    PZCollectionView other(flow);
    NotificationCenter::defaultCenter().post(viewBoundsDidChangeNotification, other.clipView());
    EXPECT_EQ(calls.size(), 2u);

    view.setScrollHandler(nullptr);
    view.clipView()->setBoundsOrigin(QPointF(0, 10));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PZCollectionViewTest, ReloadDropsASelectionThatNoLongerExists)
{
    auto* view = new PZCollectionView(flow);
    view->setFrame(QRectF(0, 0, 300, 100));
    int count = 3;
    std::vector<IndexPathSet> selected;
    view->setNumberOfItemsHandler([&count](CollectionView&, int) { return count; });
    view->setSelectHandler([&selected](CollectionView&, const IndexPathSet& paths) { selected.push_back(paths); });
    controlstest::WindowHost host(view);
    view->layoutSubtreeIfNeeded();
    view->reloadData();
    view->collectionView()->layoutSubtreeIfNeeded();

    auto clickItem = [&](int item) { host.click(view->collectionView()->item({ 0, item })->view(), QPointF(5, 5)); };
    clickItem(1);
    ASSERT_EQ(selected.size(), 1u);

    // Emptied (the panel hides) and refilled: the same place selects again.
    count = 0;
    view->reloadData();
    EXPECT_TRUE(view->collectionView()->selectionIndexPaths().empty());
    count = 3;
    view->reloadData();
    view->collectionView()->layoutSubtreeIfNeeded();
    clickItem(1);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1], IndexPathSet({ { 0, 1 } }));

    // A selection that still exists after a reload stays.
    view->reloadData();
    EXPECT_EQ(view->collectionView()->selectionIndexPaths(), IndexPathSet({ { 0, 1 } }));
}

TEST_F(PZCollectionViewTest, ItemsTheViewDidNotMakeGoWhenTheyLeave)
{
    struct Case {
        const char* what;
        std::function<void(PZCollectionView&, QList<CollectionViewItem*>& kept)> install;
    };
    const std::vector<Case> cases {
        { "the default item handler", [](PZCollectionView&, QList<CollectionViewItem*>&) {} },
        { "a handler that makes its items",
            [](PZCollectionView& v, QList<CollectionViewItem*>&) {
                v.setItemHandler([](CollectionView&, const IndexPath&) { return new CollectionViewItem(); });
            } },
        { "a handler that takes them from the view",
            [](PZCollectionView& v, QList<CollectionViewItem*>&) {
                v.setItemHandler([](CollectionView& c, const IndexPath& p) { return c.makeItem(QString(), p); });
            } },
        // Handed back at each reload, its items stay.
        { "a handler that keeps its items",
            [](PZCollectionView& v, QList<CollectionViewItem*>& kept) {
                for (int i = 0; i < 10; ++i)
                    kept << new CollectionViewItem();
                v.setItemHandler([&kept](CollectionView&, const IndexPath& p) { return kept[p.item]; });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PZCollectionView view(flow);
        view.setFrame(QRectF(0, 0, 400, 300));
        view.layout();
        view.setNumberOfItemsHandler([](CollectionView&, int) { return 10; });
        QList<CollectionViewItem*> kept;
        c.install(view, kept);
        QList<QPointer<CollectionViewItem>> shown;
        for (int reload = 0; reload < 1000; ++reload) {
            view.reloadData();
            for (CollectionViewItem* item : view.collectionView()->visibleItems())
                shown << item;
            loop().runUntilIdle();
        }
        QSet<CollectionViewItem*> alive;
        for (const auto& item : std::as_const(shown))
            if (item)
                alive.insert(item.data());
        EXPECT_EQ(alive.size(), 10);
        EXPECT_EQ(view.collectionView()->findChildren<CollectionViewItem*>(Qt::FindDirectChildrenOnly).size(), 10);
    }
}

TEST_F(PZCollectionViewTest, RefusedDeselectionKeepsTheItemSelectedBesideTheNewOne)
{
    platform::sim::SimulatedDesktop desktop;
    desktop.setSessionBusApplicationsEnabled(false);
    desktop.install();
    QStringList log;
    Window window(QRectF(200, 200, 300, 100), WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    auto* view = new PZCollectionView(flow);
    view->setFrame(QRectF(0, 0, 300, 100));
    window.setContentView(view);
    window.makeKeyAndOrderFront();
    Application::shared().activate(true);
    auto text = [](const IndexPathSet& set) {
        QStringList parts;
        for (const IndexPath& p : set)
            parts << QString::number(p.item);
        return parts.join(QLatin1Char(','));
    };
    view->setNumberOfItemsHandler([](CollectionView&, int) { return 3; });
    view->setShouldSelectHandler([&](CollectionView&, const IndexPathSet& proposed) {
        log << "shouldSelect " + text(proposed);
        return proposed;
    });
    view->setSelectHandler([&](CollectionView&, const IndexPathSet& paths) { log << "select " + text(paths); });
    // Item 0 may never be deselected.
    view->setShouldDeselectHandler([&](CollectionView&, const IndexPathSet& proposed) {
        log << "shouldDeselect " + text(proposed);
        IndexPathSet allowed = proposed;
        allowed.erase(IndexPath { 0, 0 });
        return allowed;
    });
    view->setDeselectHandler([&](CollectionView&, const IndexPathSet& paths) { log << "deselect " + text(paths); });
    view->layoutSubtreeIfNeeded();
    view->reloadData();
    CollectionView* inner = view->collectionView();
    inner->layoutSubtreeIfNeeded();

    const auto click = [&](View* target, const QPointF& point) {
        const QPointF screen = window.convertPointToScreen(target->convertTo(point, nullptr));
        desktop.input().clickTopLeft(QPointF(screen.x(), desktop.primaryScreenFrameTopLeft().height() - screen.y()));
    };
    const struct Step {
        int item; // -1: empty space
        QStringList heard;
        QString selection;
    } steps[] = {
        { 0, { "shouldSelect 0", "select 0" }, "0" },
        { 1, { "shouldSelect 1", "shouldDeselect 0", "select 1" }, "0,1" },
        { 2, { "shouldSelect 2", "shouldDeselect 0,1", "deselect 1", "select 2" }, "0,2" },
        { -1, { "shouldDeselect 0,2", "deselect 2" }, "0" },
    };
    for (const Step& step : steps) {
        log.clear();
        if (step.item < 0)
            click(inner, QPointF(295, 95));
        else
            click(inner->item({ 0, step.item })->view(), QPointF(5, 5));
        EXPECT_EQ(log.join(QLatin1String("; ")), step.heard.join(QLatin1String("; "))) << step.item;
        EXPECT_EQ(text(inner->selectionIndexPaths()), step.selection) << step.item;
    }
}

TEST_F(PZCollectionViewTest, HeadersComeFromTheHandlerOrAPlainView)
{
    PZCollectionView view(flow);
    view.setFrame(QRectF(0, 0, 200, 200));
    view.layout();
    view.setNumberOfSectionsHandler([](CollectionView&) { return 2; });
    view.setNumberOfItemsHandler([](CollectionView&, int) { return 1; });
    view.setSupplementaryViewHandler([](CollectionView&, const QString& kind, const IndexPath& path) -> View* {
        if (kind != CollectionViewFlowLayout::elementKindSectionHeader() || path.section != 1)
            return nullptr;
        auto* header = new View();
        header->setTag(7);
        return header;
    });
    view.reloadData();
    const QString header = CollectionViewFlowLayout::elementKindSectionHeader();
    const QString footer = CollectionViewFlowLayout::elementKindSectionFooter();
    ASSERT_NE(view.collectionView()->supplementaryView(header, { 1, 0 }), nullptr);
    EXPECT_EQ(view.collectionView()->supplementaryView(header, { 1, 0 })->tag(), 7);
    ASSERT_NE(view.collectionView()->supplementaryView(header, { 0, 0 }), nullptr);
    EXPECT_EQ(view.collectionView()->supplementaryView(header, { 0, 0 })->tag(), -1);
    EXPECT_NE(view.collectionView()->supplementaryView(footer, { 0, 0 }), nullptr);
}

} // namespace
