/*
 * Exercises the update window end to end. show() builds a PZUpdateWindowController, calls
 * showUpdate, centers and fronts the window and forces layout; each case then reads frames, titles
 * and button state from the window and its view controller. Clicks go through performClickNow, and
 * queued work runs through the fixture's loop(), so the QPointer tells whether the controller has
 * deleted itself. A skip choice lands in user defaults under PZUpdateSkipVersion, and a store page
 * lands in the fixture desktop's opened URLs.
 */
#include "PZKit/Services/PZUpdateWindowController.h"

#include "PZKit/Services/PZUpdateManager.h"
#include "PZKit/Services/StoreHosts.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/AppKit/VisualEffectView.h"
#include "Platform/Foundation/UserDefaults.h"
#include "ServiceFixture.h"

#include <QFontMetricsF>
#include <QPointer>

#include <gtest/gtest.h>

using pz::PZUpdateManager;
using pz::PZUpdateViewController;
using pz::PZUpdateWindowController;

namespace {

class UpdateWindowTest : public testsupport::ServiceFixture {
protected:
    // The window is closed before the loop is drained so the controller's deferred delete runs
    // inside this case. The store URL is cleared because UpdateOpensTheStorePage sets one on the
    // shared manager, which outlives each case.
    void TearDown() override
    {
        if (controller) {
            controller->window()->close();
        }
        loop().runUntilIdle();
        PZUpdateManager::shared().setAppStoreUrl(std::nullopt);
        ServiceFixture::TearDown();
    }

    // The window as the update check shows it.
    void show(const QString& notes, bool showSkip = true, const QString& version = QStringLiteral("2.1.0"))
    {
        // The controller is not owned here; the QPointer below is only an observer.
        controller = new PZUpdateWindowController();
        controller->showUpdate(version, notes, showSkip);
        window()->center();
        window()->makeKeyAndOrderFront();
        // Layout is forced last so the frames a case reads right after show() are already
        // computed.
        window()->layoutIfNeeded();
    }
    platform::Window* window() const { return controller->window(); }
    PZUpdateViewController* vc() const { return controller->vc(); }

    // One line of the platform's measure: ascender plus descender.
    static double lineHeight()
    {
        // The expected heights are this figure for the 13-point system font plus a fixed extra
        // that depends on the system version.
        const QFontMetricsF metrics(platform::Font::systemFont(13).qFont());
        return metrics.ascent() + metrics.descent();
    }
    std::optional<QString> storedSkip() const
    {
        return platform::UserDefaults::standard().stringForKey(QStringLiteral("PZUpdateSkipVersion"));
    }

    // Turns null once the controller deletes itself, which the cases check and which makes
    // TearDown skip the close.
    QPointer<PZUpdateWindowController> controller;
};

TEST_F(UpdateWindowTest, OneLineOfNotes)
{
    show(QStringLiteral("Faster previews."));
    EXPECT_EQ(window()->frame().width(), 500);
    // On the default system version one line of notes gives a height of that line plus 100.
    EXPECT_DOUBLE_EQ(window()->frame().height(), lineHeight() + 100);
    const QRectF visible = platform::Screen::main()->visibleFrame();
    // Horizontal centering is checked to within one point of the screen's visible frame.
    EXPECT_NEAR(window()->frame().center().x(), visible.center().x(), 1);
    EXPECT_EQ(window()->title(), "New version found: 2.1.0");
    EXPECT_EQ(window()->styleMask(), 0x8007u);
    EXPECT_TRUE(window()->titlebarAppearsTransparent());
    EXPECT_TRUE(window()->standardWindowButton(platform::Window::ButtonType::Zoom)->isHidden());
    EXPECT_FALSE(window()->standardWindowButton(platform::Window::ButtonType::Close)->isHidden());
    EXPECT_FALSE(window()->isOpaque());
    EXPECT_TRUE(window()->isMovableByWindowBackground());
    EXPECT_EQ(vc()->infoView()->string(), "Faster previews.");
    EXPECT_FALSE(vc()->infoView()->isEditable());
}

TEST_F(UpdateWindowTest, OnMacOS26TheExtraIs85)
{
    // With the system version set to 26 the same single line gives a height of the line plus 85.
    setSystemVersion(26, 0, 0);
    show(QStringLiteral("Faster previews."));
    EXPECT_DOUBLE_EQ(window()->frame().height(), lineHeight() + 85);
}

TEST_F(UpdateWindowTest, LongNotesScrollInsideA600PointWindow)
{
    QStringList lines;
    // Sixty wrapping lines are more than the cap allows, so the window stops at 600 and the text
    // view grows taller than the scroll view holding it.
    for (int i = 0; i < 60; ++i) {
        lines.append(
            QStringLiteral("Line %1 of the release notes, long enough to wrap at the width of the window.").arg(i));
    }
    show(lines.join('\n'));
    EXPECT_EQ(window()->frame().height(), 600);
    platform::ScrollView* scroll = vc()->scrollView();
    // No scroller is shown even though the content overflows.
    EXPECT_FALSE(scroll->hasVerticalScroller());
    EXPECT_FALSE(scroll->hasHorizontalScroller());
    EXPECT_FALSE(scroll->drawsBackground());
    EXPECT_EQ(scroll->documentView(), vc()->infoView());
    EXPECT_GT(vc()->infoView()->frame().height(), scroll->frame().height());
}

TEST_F(UpdateWindowTest, LayoutAlongTheBottom)
{
    show(QStringLiteral("Notes"), false);
    platform::View* root = vc()->view();
    // The effect view comes first in the subview order, so it lies behind the scroll view and
    // buttons.
    EXPECT_EQ(root->subviews(),
        (QList<platform::View*> {
            vc()->effectView(), vc()->scrollView(), vc()->skipBtn(), vc()->cancelBtn(), vc()->updateBtn() }));
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    EXPECT_EQ(vc()->effectView()->frame(), root->bounds());
    const QRectF update = vc()->updateBtn()->frame();
    const QRectF cancel = vc()->cancelBtn()->frame();
    const QRectF skip = vc()->skipBtn()->frame();
    // Buttons sit 10 above the bottom edge; Update is 20 in from the right, and Cancel ends 5 to
    // the left of it.
    EXPECT_EQ(update.right(), width - 20);
    EXPECT_EQ(update.y(), 10);
    EXPECT_EQ(cancel.right(), update.x() - 5);
    EXPECT_EQ(cancel.y(), 10);
    // Hidden in place.
    EXPECT_TRUE(vc()->skipBtn()->isHidden());
    EXPECT_FALSE(vc()->showSkipButton());
    // A hidden skip button keeps its frame at (20, 10) with a nonzero width.
    EXPECT_EQ(skip.topLeft(), QPointF(20, 10));
    EXPECT_GT(skip.width(), 0);
    const QRectF notes = vc()->scrollView()->frame();
    // If the buttons were 32 high, update.bottom() would be 42, so the notes would start at y 52,
    // span the width less 40 and fill the height less 52 and a top margin of 40.
    EXPECT_EQ(notes, QRectF(20, update.bottom() + 10, width - 40, height - (update.bottom() + 10) - 40));
    EXPECT_EQ(vc()->updateBtn()->title(), "Update");
    EXPECT_EQ(vc()->cancelBtn()->title(), "Cancel");
    EXPECT_EQ(vc()->skipBtn()->title(), "Skip This Version");
    EXPECT_FALSE(vc()->updateBtn()->bezelColor().isNull());
}

TEST_F(UpdateWindowTest, SkipClosesThenStoresTheVersion)
{
    show(QStringLiteral("Notes"));
    EXPECT_FALSE(vc()->skipBtn()->isHidden());
    vc()->skipBtn()->performClickNow();
    // The version is stored and the window hidden within the click itself, before any queued work
    // runs.
    EXPECT_EQ(storedSkip(), "2.1.0");
    ASSERT_TRUE(controller);
    EXPECT_FALSE(window()->isVisible());
    // The controller goes a turn after its window closed.
    loop().runUntilIdle();
    EXPECT_FALSE(controller);
}

// The controller deletes itself after its window closed: on a later turn, or with the application object when
// that turn never comes.
TEST_F(UpdateWindowTest, TheClosedControllerDoesNotRestOnItsTurnComing)
{
    show(QStringLiteral("Notes"));
    window()->close();
    // Queued work dropped, as between test cases or at the end of a run.
    loop().reset();
    // The controller is not deleted while close() runs, and the loop reset has dropped its
    // deferred delete.
    ASSERT_TRUE(controller) << "never inside the close";
    // What the application object's end does.
    platform::RetiredObjects::withApplication().deleteNow();
    // The application object's retired list is the fallback that still deletes the controller.
    EXPECT_FALSE(controller);
}

TEST_F(UpdateWindowTest, CancelAndTheCloseButtonStoreNothing)
{
    show(QStringLiteral("Notes"));
    vc()->cancelBtn()->performClickNow();
    loop().runUntilIdle();
    EXPECT_FALSE(controller);
    show(QStringLiteral("Notes"));
    window()->standardWindowButton(platform::Window::ButtonType::Close)->setHidden(false);
    window()->performClose();
    loop().runUntilIdle();
    EXPECT_FALSE(controller);
    // Neither Cancel nor the close button writes a skip version or opens a URL.
    EXPECT_FALSE(storedSkip().has_value());
    EXPECT_TRUE(desktop->openedURLs().isEmpty());
}

TEST_F(UpdateWindowTest, UpdateOpensTheStorePage)
{
    pz::StoreHosts::setStoreHost(QStringLiteral("store.example.com"));
    PZUpdateManager::shared().configureUpdates(QStringLiteral("42"), QString(), false);
    // The host changes after configureUpdates, yet the URL opened below keeps the first host, so
    // the store URL is fixed when updates are configured, not when the button is clicked.
    pz::StoreHosts::setStoreHost(QStringLiteral("itunes.apple.com"));
    show(QStringLiteral("Notes"));
    vc()->updateBtn()->performClickNow();
    EXPECT_EQ(desktop->openedURLs(), QList<QUrl> { QUrl("itms-apps://store.example.com/cn/app/id42") });
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(storedSkip().has_value());
    // Without a store page the button only closes.
    PZUpdateManager::shared().setAppStoreUrl(std::nullopt);
    loop().runUntilIdle();
    show(QStringLiteral("Notes"));
    vc()->updateBtn()->performClickNow();
    // The count stays at the one URL from the first click.
    EXPECT_EQ(desktop->openedURLs().size(), 1);
    EXPECT_FALSE(window()->isVisible());
}

} // namespace
