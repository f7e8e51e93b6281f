// The row's retired buttons, counted: deleted on a later turn, or with the row when that turn never comes.

#include "PZKit/Views/PZWindowButton.h"
#include "PZKit/Views/PZWindowOperateView.h"

#include "ManualClock.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

using Kind = pz::PZWindowButtonType;

namespace {

class PZWindowOperateViewRetiredTest : public testsupport::ManualClockTest {
protected:
    static int widgets() { return int(QApplication::allWidgets().size()); }
};

TEST_F(PZWindowOperateViewRetiredTest, RetiredButtonsGoWithTheRowWhenNoTurnComes)
{
    const int before = widgets();
    QList<QPointer<pz::PZWindowButton>> retired;
    {
        pz::PZWindowOperateView row(QList<Kind> { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton });
        for (int i = 0; i < 10; ++i) {
            for (platform::View* view : row.subviews())
                retired.append(qobject_cast<pz::PZWindowButton*>(view));
            row.setButtonTypes(QList<Kind> { Kind::closeButton, Kind::minimizeButton });
        }
        EXPECT_EQ(row.subviews().size(), 2);
        // Queued work dropped, as between test cases or at the end of a run.
        loop().reset();
    }
    EXPECT_EQ(std::count_if(retired.begin(), retired.end(), [](const auto& b) { return !b.isNull(); }), 0);
    EXPECT_EQ(widgets(), before);
}

TEST_F(PZWindowOperateViewRetiredTest, RetiredButtonsGoOnTheNextTurn)
{
    pz::PZWindowOperateView row(QList<Kind> { Kind::closeButton, Kind::minimizeButton });
    const int shown = widgets();
    row.setButtonTypes(QList<Kind> { Kind::closeButton });
    EXPECT_EQ(widgets(), shown + 1) << "the two old ones wait for the turn, beside the new one";
    loop().runUntilIdle();
    EXPECT_EQ(widgets(), shown - 1);
}

} // namespace
