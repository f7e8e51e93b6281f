/*
 * Tests pz::ViewStyle. Setting a background colour turns the view's layer on, and clearing it
 * turns the layer off. makeWithBackgroundColor builds a view of the requested class. A border sets
 * colour, width and corner radius, enables masking and clipping, and covers all corners unless a
 * mask is given. Setting border width or colour alone also turns the layer on.
 */
#include "PZKit/Foundation/ViewStyle.h"

#include <gtest/gtest.h>

namespace {

// A distinct subclass, used to show that the factory returns the requested type.
class TaggedView : public platform::View { };

TEST(ViewStyleTest, BackgroundColourTurnsTheLayerOnAndOff)
{
    platform::View view;
    EXPECT_FALSE(pz::ViewStyle::backgroundColor(view));
    pz::ViewStyle::setBackgroundColor(view, platform::Color(QColor(10, 20, 30)));
    EXPECT_TRUE(view.wantsLayer());
    ASSERT_NE(view.layer(), nullptr);
    EXPECT_EQ(view.layer()->backgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(pz::ViewStyle::backgroundColor(view)->qColor(), QColor(10, 20, 30));

    // Passing nullopt removes the colour and turns the layer off again.
    pz::ViewStyle::setBackgroundColor(view, std::nullopt);
    EXPECT_FALSE(view.wantsLayer());
    EXPECT_FALSE(pz::ViewStyle::backgroundColor(view));
}

TEST(ViewStyleTest, MakesAViewOfTheClassWithABackground)
{
    // The factory returns a new view that the caller owns, held here by unique_ptr.
    std::unique_ptr<TaggedView> view(pz::ViewStyle::makeWithBackgroundColor<TaggedView>(platform::Color(Qt::red)));
    EXPECT_TRUE(view->wantsLayer());
    EXPECT_EQ(view->layer()->backgroundColor(), QColor(Qt::red));
}

TEST(ViewStyleTest, BordersAndCorners)
{
    platform::View view;
    pz::ViewStyle::setBorder(view, platform::Color(Qt::blue), 2, 6);
    ASSERT_NE(view.layer(), nullptr);
    EXPECT_EQ(view.layer()->borderColor(), QColor(Qt::blue));
    EXPECT_EQ(view.layer()->borderWidth(), 2);
    EXPECT_EQ(view.layer()->cornerRadius(), 6);
    EXPECT_TRUE(view.layer()->masksToBounds());
    EXPECT_TRUE(view.clipsToBounds());
    EXPECT_EQ(view.layer()->maskedCorners(), platform::CornerMask::all);

    // A later corner radius with a mask replaces both the radius and the set of rounded corners.
    pz::ViewStyle::setCornerRadius(view, 4, platform::CornerMask::minXMinY | platform::CornerMask::maxXMinY);
    EXPECT_EQ(view.layer()->cornerRadius(), 4);
    EXPECT_EQ(view.layer()->maskedCorners(), platform::CornerMask::minXMinY | platform::CornerMask::maxXMinY);

    platform::View plain;
    pz::ViewStyle::setBorderWidth(plain, 3);
    pz::ViewStyle::setBorderColor(plain, platform::Color(Qt::green));
    // Setting only border width and colour is enough to turn the layer on.
    EXPECT_TRUE(plain.wantsLayer());
    EXPECT_EQ(plain.layer()->borderWidth(), 3);
    EXPECT_EQ(plain.layer()->borderColor(), QColor(Qt::green));
}

} // namespace
