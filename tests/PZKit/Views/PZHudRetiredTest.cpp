// A hidden HUD and its overlay, counted: they go on a later turn, or with the application object when that turn
// never comes, never on a queued task alone.

#include "PZKit/Views/PZHud.h"

#include "HudFixture.h"

#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/ViewController.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class PZHudRetiredTest : public testsupport::HudFixture { };

TEST_F(PZHudRetiredTest, AHiddenHudAndItsOverlayDoNotRestOnTheirTurnComing)
{
    platform::Window* window = makeHost();
    QPointer<pz::PZHud> shown;
    QPointer<platform::Window> overlay;
    {
        const auto hud = pz::PZHud::showText(QStringLiteral("Gone"), window);
        shown = hud.get();
        overlay = hud->parentWindow();
        ASSERT_TRUE(overlay);
        pz::PZHud::hide(hud);
    }
    // Queued work dropped, as between test cases or at the end of a run.
    loop().reset();
    ASSERT_TRUE(shown && overlay) << "never inside the hide";
    // What the application object's end does.
    platform::RetiredObjects::withApplication().deleteNow();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(overlay);
}

TEST_F(PZHudRetiredTest, AHostThatGoesTakesItsOverlayOnTheNextTurn)
{
    QPointer<platform::Window> overlay;
    {
        const auto hud = pz::PZHud::showText(QStringLiteral("Orphan"), makeHost());
        overlay = hud->parentWindow();
    }
    host.reset();
    ASSERT_TRUE(overlay);
    loop().runUntilIdle();
    EXPECT_FALSE(overlay);
}

TEST_F(PZHudRetiredTest, AViewWithNoWindowToShowItGoesUnlessSomethingTookItIn)
{
    ASSERT_EQ(platform::Application::shared().keyWindow(), nullptr);
    platform::View other;
    platform::ViewController controller;
    controller.setView(new platform::View(QRectF(0, 0, 20, 20)));
    QPointer<platform::View> controlled = controller.view();
    QPointer<platform::View> moved = new platform::View(QRectF(0, 0, 20, 20));
    QPointer<platform::View> plain = new platform::View(QRectF(0, 0, 20, 20));
    for (platform::View* view : { controlled.data(), moved.data(), plain.data() })
        pz::PZHud::showCustomView(view, QStringLiteral("Nowhere"));
    other.addSubview(moved);
    loop().runUntilIdle();
    EXPECT_FALSE(plain);
    EXPECT_TRUE(moved) << "another view took it in";
    EXPECT_TRUE(controlled) << "its controller keeps it";
}

} // namespace
