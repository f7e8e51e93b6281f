// What the collection view lets go of, counted: items its data source made and no longer hands back, headers
// without an identifier, and the pooled and unused ones: deleted on a later turn, or with the view when that turn
// never comes.

#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"

#include "ManualClock.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Hands out its own items and headers on every reload; `pooled` headers come from the view's pool, with a second
// one made each time and left unused.
class MakingSource : public CollectionViewDataSource {
public:
    bool pooled = false;
    QList<QPointer<QObject>> made;

    int numberOfItems(CollectionView&, int) override { return 3; }
    CollectionViewItem* itemForRepresentedObject(CollectionView&, const IndexPath&) override
    {
        auto* item = new CollectionViewItem();
        made << item;
        return item;
    }
    View* viewForSupplementaryElement(CollectionView& view, const QString& kind, const IndexPath& path) override
    {
        if (!pooled) {
            auto* header = new View();
            made << header;
            return header;
        }
        View* header = view.makeSupplementaryView(kind, QStringLiteral("Header"), path);
        made << header << view.makeSupplementaryView(kind, QStringLiteral("Header"), path);
        return header;
    }
    int alive() const
    {
        return int(std::count_if(made.begin(), made.end(), [](const auto& o) { return !o.isNull(); }));
    }
};

class CollectionViewRetiredTest : public testsupport::ManualClockTest {
protected:
    static int widgets() { return int(QApplication::allWidgets().size()); }
    static std::unique_ptr<CollectionView> makeView(MakingSource& source)
    {
        auto flow = std::make_shared<CollectionViewFlowLayout>();
        flow->setHeaderReferenceSize(QSizeF(100, 20));
        auto view = std::make_unique<CollectionView>(QRectF(0, 0, 400, 300));
        view->setCollectionViewLayout(flow);
        view->setDataSource(&source);
        return view;
    }
};

TEST_F(CollectionViewRetiredTest, WhatItLetGoOfGoesWithTheViewWhenNoTurnComes)
{
    for (const bool pooled : { false, true }) {
        SCOPED_TRACE(pooled ? "pooled headers" : "own headers");
        const int before = widgets();
        MakingSource source;
        source.pooled = pooled;
        {
            auto view = makeView(source);
            for (int reload = 0; reload < 5; ++reload)
                view->reloadData();
            ASSERT_EQ(view->visibleItems().size(), 3);
            // Queued work dropped, as between test cases or at the end of a run.
            loop().reset();
        }
        EXPECT_EQ(source.alive(), 0);
        EXPECT_EQ(widgets(), before);
    }
}

TEST_F(CollectionViewRetiredTest, WhatItLetGoOfGoesOnTheNextTurn)
{
    MakingSource source;
    auto view = makeView(source);
    // The second reload lets go of the first one's; that turn is dropped, and the next ones still come.
    view->reloadData();
    view->reloadData();
    loop().reset();
    for (int reload = 0; reload < 5; ++reload) {
        view->reloadData();
        loop().runUntilIdle();
    }
    EXPECT_EQ(source.alive(), 4) << "the three items and the header shown";
}

} // namespace
