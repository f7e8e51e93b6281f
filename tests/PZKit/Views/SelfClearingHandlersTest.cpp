// Handlers may be set or cleared at any time, also by themselves while they run: each call site keeps the
// running handler and its captures alive until it returns.

#include "PZKit/Views/PZCollectionView.h"
#include "PZKit/Views/PZScrollLabel.h"
#include "PZKit/Views/PZWindowButton.h"
#include "PZKit/Views/PZWindowOperateView.h"

#include "PointerOnViews.h"

#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QMimeData>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using pz::PZCollectionView;
using Kind = pz::PZWindowButtonType;

namespace {

// What a handler captures: a text on the heap, long enough to be freed and reused when the handler goes.
const std::string captured(200, 'x');

// Where captures have been destroyed since the site was asked: a handler whose own captures went while it ran
// reads nothing of them (which would be a read of freed memory).
std::set<const void*>& destroyedCaptures()
{
    static std::set<const void*> destroyed;
    return destroyed;
}

struct Witness {
    Witness() = default;
    Witness(const Witness&) = default;
    ~Witness() { destroyedCaptures().insert(this); }
};

// A handler of the given type that first clears itself through `clear`, then reads what it captured.
template <typename Handler> struct SelfClearing;
template <typename R, typename... A> struct SelfClearing<std::function<R(A...)>> {
    static std::function<R(A...)> make(std::function<void()> clear, std::size_t& seen)
    {
        return [clear, text = captured, witness = Witness {}, &seen](A...) -> R {
            clear();
            if (!destroyedCaptures().contains(&witness))
                seen = text.size();
            if constexpr (!std::is_void_v<R>)
                return R {};
        };
    }
};

class SelfClearingHandlersTest : public testsupport::PointerOnViews {
public:
    using PointerOnViews::click;

protected:
    void SetUp() override
    {
        PointerOnViews::SetUp();
        auto flow = std::make_shared<platform::CollectionViewFlowLayout>();
        flow->setItemSize(QSizeF(60, 40));
        collection = new PZCollectionView(flow);
        collection->setFrame(QRectF(10, 10, 200, 100));
        window->contentView()->addSubview(collection);
        label = new pz::PZScrollLabel(QRectF(10, 150, 100, 20));
        label->setText(QStringLiteral("A rather long window title that cannot fit"));
        window->contentView()->addSubview(label);
        row = new pz::PZWindowOperateView(QList<Kind> { Kind::closeButton, Kind::minimizeButton });
        row->setFrameOrigin(QPointF(10, 200));
        window->contentView()->addSubview(row);
        window->contentView()->layoutSubtreeIfNeeded();
    }

public:
    PZCollectionView* collection = nullptr;
    pz::PZScrollLabel* label = nullptr;
    pz::PZWindowOperateView* row = nullptr;
};

struct SiteCase {
    const char* site;
    // Sets a self-clearing handler at the site.
    std::function<void(SelfClearingHandlersTest&, std::size_t& seen)> arm;
    // Makes the site call it.
    std::function<void(SelfClearingHandlersTest&)> trigger;
};

template <typename Handler>
SiteCase collectionSite(const char* site, void (PZCollectionView::*set)(Handler),
    std::function<void(PZCollectionView&, platform::CollectionView&)> ask)
{
    return { site,
        [set](SelfClearingHandlersTest& test, std::size_t& seen) {
            PZCollectionView* view = test.collection;
            (view->*set)(SelfClearing<Handler>::make([view, set] { (view->*set)(Handler()); }, seen));
        },
        [ask](SelfClearingHandlersTest& test) { ask(*test.collection, *test.collection->collectionView()); } };
}

std::vector<SiteCase> sites()
{
    using platform::CollectionView;
    using platform::CollectionViewDropOperation;
    using platform::DraggingInfo;
    const platform::IndexPath path { 0, 0 };
    const platform::IndexPathSet set { path };
    return {
        collectionSite("numberOfSectionsHandler", &PZCollectionView::setNumberOfSectionsHandler,
            [](PZCollectionView& v, CollectionView& c) { v.numberOfSections(c); }),
        collectionSite("numberOfItemsHandler", &PZCollectionView::setNumberOfItemsHandler,
            [](PZCollectionView& v, CollectionView& c) { v.numberOfItems(c, 0); }),
        collectionSite("itemHandler", &PZCollectionView::setItemHandler,
            [path](PZCollectionView& v, CollectionView& c) { delete v.itemForRepresentedObject(c, path); }),
        collectionSite("supplementaryViewHandler", &PZCollectionView::setSupplementaryViewHandler,
            [path](PZCollectionView& v, CollectionView& c) {
                delete v.viewForSupplementaryElement(c, QStringLiteral("header"), path);
            }),
        collectionSite("shouldSelectHandler", &PZCollectionView::setShouldSelectHandler,
            [set](PZCollectionView& v, CollectionView& c) { v.shouldSelectItems(c, set); }),
        collectionSite("selectHandler", &PZCollectionView::setSelectHandler,
            [set](PZCollectionView& v, CollectionView& c) { v.didSelectItems(c, set); }),
        collectionSite("shouldDeselectHandler", &PZCollectionView::setShouldDeselectHandler,
            [set](PZCollectionView& v, CollectionView& c) { v.shouldDeselectItems(c, set); }),
        collectionSite("deselectHandler", &PZCollectionView::setDeselectHandler,
            [set](PZCollectionView& v, CollectionView& c) { v.didDeselectItems(c, set); }),
        collectionSite("scrollHandler", &PZCollectionView::setScrollHandler,
            [](PZCollectionView& v, CollectionView&) {
                platform::NotificationCenter::defaultCenter().post(
                    platform::viewBoundsDidChangeNotification, v.clipView());
            }),
        collectionSite("canDragHandler", &PZCollectionView::setCanDragHandler,
            [set](PZCollectionView& v, CollectionView& c) { v.canDragItems(c, set, platform::Event {}); }),
        collectionSite("pasteboardWriterForItemHandler", &PZCollectionView::setPasteboardWriterForItemHandler,
            [path](PZCollectionView& v, CollectionView& c) { delete v.pasteboardWriterForItem(c, path); }),
        collectionSite("validateDropHandler", &PZCollectionView::setValidateDropHandler,
            [path](PZCollectionView& v, CollectionView& c) {
                platform::IndexPath proposed = path;
                CollectionViewDropOperation operation = CollectionViewDropOperation::On;
                v.validateDrop(c, DraggingInfo(), proposed, operation);
            }),
        collectionSite("acceptDropHandler", &PZCollectionView::setAcceptDropHandler,
            [path](PZCollectionView& v, CollectionView& c) {
                v.acceptDrop(c, DraggingInfo(), path, CollectionViewDropOperation::Before);
            }),
        collectionSite("itemSizeHandler", &PZCollectionView::setItemSizeHandler,
            [path](PZCollectionView& v, CollectionView& c) { v.sizeForItem(c, *c.collectionViewLayout(), path); }),
        collectionSite("sectionInsetHandler", &PZCollectionView::setSectionInsetHandler,
            [](PZCollectionView& v, CollectionView& c) { v.insetForSection(c, *c.collectionViewLayout(), 0); }),
        collectionSite("lineSpacingHandler", &PZCollectionView::setLineSpacingHandler,
            [](PZCollectionView& v, CollectionView& c) {
                v.minimumLineSpacingForSection(c, *c.collectionViewLayout(), 0);
            }),
        collectionSite("itemSpacingHandler", &PZCollectionView::setItemSpacingHandler,
            [](PZCollectionView& v, CollectionView& c) {
                v.minimumInteritemSpacingForSection(c, *c.collectionViewLayout(), 0);
            }),
        collectionSite("headerSizeHandler", &PZCollectionView::setHeaderSizeHandler,
            [](PZCollectionView& v, CollectionView& c) { v.referenceSizeForHeader(c, *c.collectionViewLayout(), 0); }),
        collectionSite("footerSizeHandler", &PZCollectionView::setFooterSizeHandler,
            [](PZCollectionView& v, CollectionView& c) { v.referenceSizeForFooter(c, *c.collectionViewLayout(), 0); }),
        { "PZScrollLabel clickHandler",
            [](SelfClearingHandlersTest& test, std::size_t& seen) {
                pz::PZScrollLabel* label = test.label;
                label->setClickHandler(
                    SelfClearing<pz::PZScrollLabel::ClickHandler>::make([label] { label->setClickHandler({}); }, seen));
            },
            [](SelfClearingHandlersTest& test) { test.click(*test.label); } },
        { "PZWindowOperateView operateHandler",
            [](SelfClearingHandlersTest& test, std::size_t& seen) {
                pz::PZWindowOperateView* row = test.row;
                row->setOperateHandler(SelfClearing<pz::PZWindowOperateView::OperateHandler>::make(
                    [row] { row->setOperateHandler({}); }, seen));
            },
            [](SelfClearingHandlersTest& test) { test.click(*test.row->buttonForType(Kind::minimizeButton)); } },
    };
}

TEST_F(SelfClearingHandlersTest, AHandlerThatClearsItselfKeepsWhatItCapturedUntilItReturns)
{
    for (const SiteCase& c : sites()) {
        SCOPED_TRACE(c.site);
        std::size_t seen = 0;
        c.arm(*this, seen);
        destroyedCaptures().clear();
        c.trigger(*this);
        EXPECT_EQ(seen, captured.size()) << "the handler ran and read its own capture";
        window->deminiaturize();
        window->makeKeyAndOrderFront();
    }
}

} // namespace
