// The button row under the user's pointer, through the input router.

#include "PZKit/Views/PZWindowOperateView.h"
#include "PZKit/Views/PZWindowButton.h"

#include "PointerOnViews.h"

#include <QPointer>

using Kind = pz::PZWindowButtonType;

namespace {

class PZWindowOperateViewTest : public testsupport::PointerOnViews { };

TEST_F(PZWindowOperateViewTest, TheRowRebuiltFromItsOwnHandlerKeepsTheClickedButtonUntilTheClickHasEnded)
{
    auto* row = new pz::PZWindowOperateView(QList<Kind> { Kind::fullScreenButton, Kind::minimizeButton });
    row->setFrameOrigin(QPointF(20, 20));
    window->contentView()->addSubview(row);
    window->contentView()->layoutSubtreeIfNeeded();
    QList<Kind> clicked;
    row->setOperateHandler([row, &clicked](Kind kind) {
        clicked << kind;
        row->setButtonTypes(QList<Kind> { Kind::closeButton });
    });
    QPointer<pz::PZWindowButton> pressed = row->buttonForType(Kind::fullScreenButton);
    QPointer<pz::PZWindowButton> other = row->buttonForType(Kind::minimizeButton);
    click(*pressed);
    EXPECT_EQ(clicked, QList<Kind> { Kind::fullScreenButton });
    ASSERT_EQ(row->subviews().size(), 1);
    EXPECT_NE(row->buttonForType(Kind::closeButton), nullptr);
    EXPECT_TRUE(pressed && other) << "the old buttons go only once the click has ended";
    EXPECT_EQ(pressed->superview(), nullptr);
    loop().runUntilIdle();
    EXPECT_FALSE(pressed || other) << "then they go";
}

} // namespace
