// Windows in screen coordinates on a desktop with a second screen left of and above the primary one.

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/Panel.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "ManualClock.h"
#include "TestDesktop.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

class WindowTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        desktop.setScreens({ testsupport::TestDesktop::screen(QRectF(0, 0, 1440, 900), 1, true),
            testsupport::TestDesktop::screen(QRectF(-1920, 900, 1920, 1080), std::nullopt) });
    }
    testsupport::TestDesktop desktop;
};

TEST_F(WindowTest, FrameOnTheSecondScreenMapsOntoQtGeometry)
{
    Window window(QRectF(), WindowStyle::borderless);
    window.setFrame(QRectF(-1800, 1000, 400, 300), false);
    EXPECT_EQ(window.frame(), QRectF(-1800, 1000, 400, 300));
    // Qt's y runs down from the primary screen's top: 900 - (1000 + 300).
    EXPECT_EQ(window.geometry(), QRect(-1800, -400, 400, 300));
    ASSERT_TRUE(window.screen().has_value());
    EXPECT_EQ(window.screen()->frame(), QRectF(-1920, 900, 1920, 1080));
    EXPECT_FALSE(window.screen()->deviceDescription().contains("NSScreenNumber"));
    EXPECT_FALSE(window.screen()->isBuiltIn());

    window.orderFront();
    window.setFrame(QRectF(-1800, 1000, 400, 300), true);
    EXPECT_EQ(window.geometry(), QRect(-1800, -400, 400, 300)); // also while shown
    window.setFrame(QRectF(100, 100, 400, 300), false);
    EXPECT_EQ(window.geometry(), QRect(100, 500, 400, 300));
    EXPECT_EQ(window.screen()->deviceDescription().value("NSScreenNumber").toUInt(), 1u);
    EXPECT_EQ(window.convertPointToScreen(QPointF(10, 20)), QPointF(110, 120));
}

TEST_F(WindowTest, ContentViewFillsTheFrameBelowTheTitleBar)
{
    Window titled(QRectF(0, 0, 300, 200), WindowStyle::titled | WindowStyle::closable);
    EXPECT_EQ(titled.frame(), QRectF(0, 0, 300, 228));
    EXPECT_EQ(titled.contentView()->frame(), QRectF(0, 0, 300, 200));
    EXPECT_NE(titled.standardWindowButton(Window::ButtonType::Close), nullptr);

    Window fullSize(QRectF(), 0x8007);
    EXPECT_EQ(fullSize.frame(), QRectF());
    fullSize.setFrame(QRectF(0, 0, 300, 200), true);
    EXPECT_EQ(fullSize.contentView()->frame(), QRectF(0, 0, 300, 200));

    Window borderless(QRectF(0, 0, 50, 50), WindowStyle::borderless);
    EXPECT_EQ(borderless.standardWindowButton(Window::ButtonType::Close), nullptr);
    EXPECT_FALSE(borderless.canBecomeKeyWindow());
}

TEST_F(WindowTest, ContentViewControllerSizesTheWindowToItsView)
{
    const struct {
        StyleMask style;
        QSizeF frame;
    } cases[] = {
        { 0x8007, QSizeF(600, 300) }, // the content reaches under the title bar
        { WindowStyle::titled, QSizeF(600, 328) },
    };
    for (const auto& c : cases) {
        ViewController controller;
        controller.setView(new View(QRectF(0, 0, 600, 300)));
        Window window(QRectF(), c.style);
        window.setContentViewController(&controller);
        EXPECT_EQ(window.frame(), QRectF(QPointF(0, 0), c.frame));
        EXPECT_EQ(window.contentView()->frame().size(), QSizeF(600, 300));
        // Centred on the visible frame (0, 0, 1440, 875), a little above the middle.
        window.center();
        EXPECT_EQ(window.frame().topLeft(), QPointF(420, std::round((875 - c.frame.height()) * 2 / 3)));
    }
}

TEST_F(WindowTest, KeyStateFullScreenAndChildren)
{
    Window window(QRectF(0, 0, 300, 200), WindowStyle::titled | WindowStyle::closable);
    QStringList seen;
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString(), &window, [&](const Notification& n) { seen << n.name; });
    window.setReleasedWhenClosed(false);
    window.makeKeyAndOrderFront();
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Application::shared().keyWindow(), &window);

    Panel child(QRectF(0, 0, 50, 20), WindowStyle::borderless);
    window.addChildWindow(&child, Window::OrderingMode::Above);
    EXPECT_EQ(child.parentWindow(), &window);
    EXPECT_EQ(window.childWindows(), QList<Window*> { &child });
    window.setFrameOrigin(QPointF(100, 50));
    EXPECT_EQ(child.frame().topLeft(), QPointF(100, 50));
    EXPECT_EQ(Application::shared().orderedWindows().first(), &child);

    window.toggleFullScreen();
    EXPECT_TRUE(window.styleMask() & WindowStyle::fullScreen);
    EXPECT_EQ(window.frame(), QRectF(0, 0, 1440, 900));
    window.toggleFullScreen();
    EXPECT_FALSE(window.styleMask() & WindowStyle::fullScreen);
    EXPECT_EQ(window.frame(), QRectF(100, 50, 300, 228));

    window.performClose();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    EXPECT_EQ(seen.join(' ').toStdString(),
        QStringList({ "NSWindowDidBecomeKeyNotification", "NSWindowDidMoveNotification",
                        "NSWindowWillEnterFullScreenNotification", "NSWindowDidMoveNotification",
                        "NSWindowDidResizeNotification", "NSWindowDidEnterFullScreenNotification",
                        "NSWindowWillExitFullScreenNotification", "NSWindowDidMoveNotification",
                        "NSWindowDidResizeNotification", "NSWindowDidExitFullScreenNotification",
                        "NSWindowWillCloseNotification", "NSWindowDidResignKeyNotification" })
            .join(' ')
            .toStdString());
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(WindowTest, ScreensInOrderWithMainAndMissingNumbers)
{
    const auto screens = Screen::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].frame(), QRectF(0, 0, 1440, 900));
    EXPECT_TRUE(screens[0].isBuiltIn());
    EXPECT_EQ(Screen::main()->frame(), QRectF(0, 0, 1440, 900));
    desktop.setScreens({});
    EXPECT_FALSE(Screen::main().has_value());
}

} // namespace

namespace {

TEST_F(WindowTest, StandardButtonsOnlyWithCloseMiniaturiseOrResize)
{
    using Button = Window::ButtonType;
    struct Case {
        const char* what;
        StyleMask style;
        bool buttons;
    };
    const std::vector<Case> cases {
        { "titled only", WindowStyle::titled, false },
        { "titled, full-size content", WindowStyle::titled | WindowStyle::fullSizeContentView, false },
        { "closable", WindowStyle::titled | WindowStyle::closable, true },
        { "miniaturizable", WindowStyle::titled | WindowStyle::miniaturizable, true },
        { "resizable", WindowStyle::titled | WindowStyle::resizable, true },
        { "borderless", WindowStyle::borderless, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window(QRectF(0, 0, 200, 100), c.style);
        for (Button type : { Button::Close, Button::Miniaturize, Button::Zoom })
            EXPECT_EQ(window.standardWindowButton(type) != nullptr, c.buttons);
    }
    // A style change adds and removes them.
    Window window(QRectF(0, 0, 200, 100), WindowStyle::titled);
    window.setStyleMask(WindowStyle::titled | WindowStyle::closable);
    EXPECT_NE(window.standardWindowButton(Button::Close), nullptr);
    window.setStyleMask(WindowStyle::titled);
    EXPECT_EQ(window.standardWindowButton(Button::Close), nullptr);
}

TEST_F(WindowTest, ASetBackgroundKeepsItsOpacityInAnOpaqueWindow)
{
    struct Case {
        const char* what;
        Color background; // null: the default
        int alpha;
    };
    const std::vector<Case> cases {
        { "black at 0.001", Color::white(0, 0.001), 0 },
        { "clear", Color::clearColor(), 0 },
        { "half", Color::white(1, 0.5), 128 },
        { "default", Color(), 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window(QRectF(0, 0, 60, 40), WindowStyle::borderless);
        ASSERT_TRUE(window.isOpaque());
        if (!c.background.isNull())
            window.setBackgroundColor(c.background);
        const QImage image = window.snapshot();
        EXPECT_NEAR(image.pixelColor(30, 20).alpha(), c.alpha, 1);
    }
}

// The title shows over content that reaches under the title bar, also when the bar is transparent, unless the
// title is hidden.
TEST_F(WindowTest, TheTitleBarDrawsTheTitleUnlessItIsHidden)
{
    const struct {
        bool transparent;
        Window::TitleVisibility visibility;
        bool inked;
    } cases[] = {
        { true, Window::TitleVisibility::Visible, true },
        { false, Window::TitleVisibility::Visible, true },
        { true, Window::TitleVisibility::Hidden, false },
    };
    for (const auto& c : cases) {
        Window window(
            QRectF(0, 0, 300, 100), WindowStyle::titled | WindowStyle::closable | WindowStyle::fullSizeContentView);
        window.setReleasedWhenClosed(false);
        window.setAppearance(Appearance::aqua());
        window.contentView()->setWantsLayer(true);
        window.contentView()->layer()->setBackgroundColor(QColor(255, 255, 255));
        window.setTitle(QStringLiteral("New version found: 2.0"));
        window.setTitlebarAppearsTransparent(c.transparent);
        window.setTitleVisibility(c.visibility);
        window.orderFront();
        const QImage image = window.snapshot(1.0);
        int ink = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 80; x < 220; ++x)
                ink += image.pixelColor(x, y).lightness() < 110;
        EXPECT_EQ(ink > 10, c.inked) << c.transparent << " " << int(c.visibility);
    }
}

// A titled window as the platform draws its frame: rounded corners, the title in the bold system font of 13
// points; a borderless one keeps its square corners.
TEST_F(WindowTest, TitledWindowsHaveRoundedCornersAndABoldTitle)
{
    const QString title = QStringLiteral("Mmmm Wwww Title");
    Window titled(QRectF(100, 100, 320, 120), WindowStyle::titled | WindowStyle::closable);
    titled.setTitle(title);
    const QImage picture = titled.snapshot(1.0);
    ASSERT_EQ(picture.size(), QSize(320, 120 + 28)) << "the content and the title bar";
    for (const QPoint corner : { QPoint(0, 0), QPoint(319, 0), QPoint(0, 147), QPoint(319, 147) })
        EXPECT_LT(picture.pixelColor(corner).alpha(), 60) << corner.x() << "," << corner.y();
    EXPECT_EQ(picture.pixelColor(0, 60).alpha(), 255);
    EXPECT_EQ(picture.pixelColor(160, 1).alpha(), 255);

    // The title's ink spans its advance in the bold font, wider than the regular one would.
    QRect ink;
    for (int y = 0; y < 28; ++y)
        for (int x = 70; x < 250; ++x)
            if (picture.pixelColor(x, y).lightness() < 120)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const double bold = QFontMetricsF(Font::boldSystemFont(13).qFont()).horizontalAdvance(title);
    const double regular = QFontMetricsF(Font::systemFont(13).qFont()).horizontalAdvance(title);
    ASSERT_GT(bold, regular + 4);
    EXPECT_NEAR(ink.width(), bold, 3);

    Window borderless(QRectF(100, 100, 320, 120), WindowStyle::borderless);
    borderless.setOpaque(true);
    EXPECT_EQ(borderless.snapshot(1.0).pixelColor(0, 0).alpha(), 255);
}

} // namespace
