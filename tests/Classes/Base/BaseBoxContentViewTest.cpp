// The box's content view replaced through the public calls, with the widgets counted: the one it replaces goes
// on a later turn, or with the box when that turn never comes; one that something took in meanwhile stays.

#include "Base/BaseBox.h"

#include "ManualClock.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class BaseBoxContentViewTest : public testsupport::ManualClockTest {
protected:
    static int widgets() { return int(QApplication::allWidgets().size()); }
};

TEST_F(BaseBoxContentViewTest, ABaseBoxLeavesNoViewBehind)
{
    const int before = widgets();
    {
        BaseBox box(QRectF(0, 0, 100, 60));
        ASSERT_TRUE(box.contentView());
        loop().runUntilIdle();
        EXPECT_EQ(widgets(), before + 2) << "the box and its one content view";
    }
    EXPECT_EQ(widgets(), before);
}

TEST_F(BaseBoxContentViewTest, TheReplacedViewGoesWithTheBoxWhenNoTurnComes)
{
    const int before = widgets();
    {
        platform::Box box(QRectF(0, 0, 100, 60));
        QPointer<platform::View> first = box.contentView();
        for (int i = 0; i < 3; ++i)
            box.setContentView(new platform::View());
        EXPECT_FALSE(first && first->superview()) << "taken out at once";
        // Queued work dropped, as between test cases or at the end of a run.
        loop().reset();
    }
    EXPECT_EQ(widgets(), before);
}

TEST_F(BaseBoxContentViewTest, TheReplacedViewGoesOnTheNextTurnUnlessSomethingTookItIn)
{
    platform::View holder;
    platform::Box box(QRectF(0, 0, 100, 60));
    QPointer<platform::View> first = box.contentView();
    box.setContentView(new platform::View());
    QPointer<platform::View> second = box.contentView();
    box.setContentView(new platform::View());
    holder.addSubview(second);
    loop().runUntilIdle();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->superview(), &holder);
}

} // namespace
