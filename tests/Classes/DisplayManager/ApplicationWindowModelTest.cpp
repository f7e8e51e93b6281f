#include "DesktopModelTest.h"
#include "WindowIdOverride.h"

#include "PZKit/Foundation/PZLog.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <gmock/gmock.h>

#include <QMetaObject>

#include <limits>

namespace {

using platform::sim::SceneMenu;
using platform::sim::SceneMenuItem;
using platform::sim::SceneWindow;

SceneMenuItem item(const QString& title, const QString& character, int modifiers, bool enabled = true)
{
    SceneMenuItem item;
    item.title = title;
    item.commandCharacter = character;
    item.commandModifiers = modifiers;
    item.enabled = enabled;
    return item;
}

SceneMenu menu(QList<SceneMenuItem> items)
{
    SceneMenu menu;
    menu.title = QStringLiteral("Window");
    menu.items = std::move(items);
    return menu;
}

// A menu bar without any shortcut of interest, so that the standard menus are not made.
QList<SceneMenu> plainMenus()
{
    return { menu({ item(QStringLiteral("About"), QStringLiteral("I"), 0) }) };
}

class ApplicationWindowModelTest : public DesktopModelTest {
protected:
    // The first listed window of a new application.
    std::shared_ptr<ApplicationWindowModel> firstWindow(qint64 pid)
    {
        auto app = model(pid);
        return app->windows().isEmpty() ? nullptr : app->windows().first();
    }
    quint32 number(const ApplicationWindowModel& window)
    {
        quint32 id = 0;
        platform::Accessibility::shared().getWindow(window.element(), &id);
        return id;
    }
};

TEST_F(ApplicationWindowModelTest, TitleFallsBackToTheApplicationName)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("Notes")), window(QString()) });
    auto app = model(pid);
    ASSERT_EQ(app->windows().size(), 2);
    EXPECT_EQ(app->windows()[0]->title(), QStringLiteral("Notes"));
    EXPECT_EQ(app->windows()[1]->title(), QStringLiteral("Editor"));
}

TEST_F(ApplicationWindowModelTest, CapabilitiesFromButtonsOrMenuShortcuts)
{
    const int control = platform::ax::MenuItemModifierControl;
    struct Case {
        const char* name;
        bool buttons;
        QList<SceneMenuItem> items;
        bool canClose;
        bool canFullScreen;
    };
    const QList<Case> cases = {
        { "buttons", true, {}, true, true },
        { "shortcuts", false, { item("Close", "W", 0), item("Full Screen", "F", control) }, true, true },
        { "disabled shortcuts", false, { item("Close", "W", 0, false), item("Full Screen", "F", control, false) },
            false, false },
        { "other modifiers", false, { item("Close All", "W", 2), item("Find", "F", 0) }, false, false },
        { "lower case", false, { item("Close", "w", 0), item("Full Screen", "f", control) }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWindow w = window(QStringLiteral("W"));
        w.hasCloseButton = w.hasFullScreenButton = c.buttons;
        QList<SceneMenuItem> items = c.items;
        items.prepend(item(QStringLiteral("About"), QStringLiteral("I"), 0));
        const qint64 pid = addApp(QStringLiteral("App"), { w }, { menu(items) });
        auto win = firstWindow(pid);
        ASSERT_TRUE(win);
        EXPECT_EQ(win->canClose(), c.canClose);
        EXPECT_EQ(win->canFullScreen(), c.canFullScreen);
    }
}

TEST_F(ApplicationWindowModelTest, IconIsA128PointImageOfTheApplicationIcon)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto app = model(pid);
    auto win = app->windows().first();
    const QImage appIcon = desktop->runningApplication(pid)->icon();
    ASSERT_GT(appIcon.width(), 128);
    const platform::Image icon = win->icon();
    EXPECT_EQ(icon.size(), QSizeF(128, 128));
    ASSERT_EQ(icon.representations().size(), 1);
    EXPECT_EQ(icon.representations().first().size(), QSize(128, 128));

    // Without its application model the icon comes through the window's process.
    auto orphan = ApplicationWindowModel::create(nullptr, win->element());
    EXPECT_EQ(orphan->icon().representations().first(), icon.representations().first());
    // An element of no running process gives an empty image.
    auto stray = ApplicationWindowModel::create(nullptr, platform::AXUIElement(424242, 5));
    EXPECT_FALSE(stray->icon().isValid());
}

TEST_F(ApplicationWindowModelTest, AnIconLargerThan128PixelsIsBroughtDownToThatSize)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto app = model(pid);
    auto win = app->windows().first();
    const struct {
        QSize icon;
        QSize representation;
    } cases[] = { { { 1024, 1024 }, { 128, 128 } }, { { 512, 256 }, { 128, 64 } }, { { 64, 64 }, { 64, 64 } } };
    for (const auto& c : cases) {
        QImage large(c.icon, QImage::Format_ARGB32_Premultiplied);
        large.fill(QColor(200, 30, 40));
        desktop->runningApplication(pid)->setIcon(large);
        const platform::Image icon = win->icon();
        EXPECT_EQ(icon.size(), QSizeF(128, 128));
        ASSERT_EQ(icon.representations().size(), 1);
        EXPECT_EQ(icon.representations().first().size(), c.representation);
        EXPECT_EQ(icon.representations().first().pixelColor(0, 0), QColor(200, 30, 40));
    }
}

TEST_F(ApplicationWindowModelTest, OperateCarriesOutEachButton)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")), window(QStringLiteral("B")) });
    const qint64 other = addApp(QStringLiteral("Other"), { window(QStringLiteral("C")) });
    desktop->activateApplication(other);
    loop().runUntilIdle();
    auto app = model(pid);
    ASSERT_EQ(app->windows().size(), 2);
    auto back = app->windows()[1];
    const quint32 id = number(*back);

    // Each toggle flips its state and flips it back.
    const std::pair<OperateButtonType, bool SceneWindow::*> toggles[] = {
        { OperateButtonType::minimize, &SceneWindow::minimized },
        { OperateButtonType::fullScreen, &SceneWindow::fullScreen },
    };
    for (const auto& [type, state] : toggles) {
        for (const bool expected : { true, false }) {
            back->operate(type);
            loop().runUntilIdle();
            EXPECT_EQ(desktop->window(id)->*state, expected);
        }
    }

    back->operate(OperateButtonType::activate);
    loop().runUntilIdle();
    EXPECT_TRUE(desktop->runningApplication(pid)->isActive());
    EXPECT_EQ(desktop->windowOrder().first(), id);

    // Raw values outside 0 to 4 change nothing.
    for (qint64 raw : { -1, 5, 7 }) {
        EXPECT_TRUE(QMetaObject::invokeMethod(back.get(), "operateWithType", Q_ARG(qint64, raw)));
        loop().runUntilIdle();
        EXPECT_FALSE(desktop->window(id)->minimized);
        EXPECT_FALSE(desktop->window(id)->fullScreen);
        EXPECT_NE(desktop->window(id), nullptr);
    }

    back->operate(OperateButtonType::close);
    loop().runUntilIdle();
    EXPECT_EQ(desktop->window(id), nullptr);

    app->windows().first()->operate(OperateButtonType::quit);
    loop().runUntilIdle();
    EXPECT_TRUE(desktop->runningApplication(pid) == nullptr || desktop->runningApplication(pid)->isTerminated());
}

TEST_F(ApplicationWindowModelTest, QuitFallsBackToForceTerminateAndStopsWhenBothAreRefused)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto running = desktop->runningApplication(pid);
    auto win = firstWindow(pid);
    desktop->setTerminateRefused(pid, true);
    desktop->setForceTerminateRefused(pid, true);
    win->terminateApp();
    loop().runUntilIdle();
    EXPECT_FALSE(running->isTerminated());

    desktop->setForceTerminateRefused(pid, false);
    win->terminateApp();
    loop().runUntilIdle();
    EXPECT_TRUE(running->isTerminated());
}

TEST_F(ApplicationWindowModelTest, QuitOfAnIOSApplicationPostsItsNotification)
{
    const qint64 pid = addApp(QStringLiteral("Phone"), { window(QStringLiteral("A")) }, {}, true);
    auto app = model(pid);
    auto win = app->windows().first();
    ASSERT_TRUE(desktop->runningApplication(pid)->bundleURL()->toString().startsWith("file:///private"));
    std::vector<platform::Notification> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NSNotificationNameQuitIOSAppSuccess"), nullptr,
        [&](const platform::Notification& n) { posted.push_back(n); });

    win->terminateApp();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object.data(), win.get());
    EXPECT_EQ(posted[0].userInfo.value(QStringLiteral("app")).value<std::shared_ptr<ApplicationModel>>(), app);

    // Already terminated: no terminate request, and the notification still goes out.
    loop().runUntilIdle();
    win->terminateApp();
    EXPECT_EQ(posted.size(), 2u);

    // A Mac application posts nothing.
    auto mac = firstWindow(addApp(QStringLiteral("Mac"), { window(QStringLiteral("B")) }));
    mac->terminateApp();
    EXPECT_EQ(posted.size(), 2u);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ApplicationWindowModelTest, CloseThroughTheCloseButton)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) }, plainMenus());
    auto win = firstWindow(pid);
    const quint32 id = number(*win);
    win->closeWindow();
    loop().runUntilIdle();
    EXPECT_EQ(desktop->window(id), nullptr);
}

TEST_F(ApplicationWindowModelTest, CloseThroughCommandWAfterActivating)
{
    SceneWindow w = window(QStringLiteral("A"));
    w.hasCloseButton = false;
    const qint64 pid
        = addApp(QStringLiteral("Editor"), { w }, { menu({ item(QStringLiteral("Close"), QStringLiteral("W"), 0) }) });
    const qint64 other = addApp(QStringLiteral("Other"), { window(QStringLiteral("C")) });
    desktop->activateApplication(other);
    loop().runUntilIdle();
    auto win = firstWindow(pid);
    const quint32 id = number(*win);

    win->closeWindow();
    advance(0.19);
    EXPECT_NE(desktop->window(id), nullptr);
    EXPECT_TRUE(desktop->runningApplication(pid)->isActive());
    advance(0.02);
    loop().runUntilIdle();
    EXPECT_EQ(desktop->window(id), nullptr);
}

TEST_F(ApplicationWindowModelTest, CloseWithoutButtonOrShortcutDoesNothingNotEvenActivate)
{
    SceneWindow w = window(QStringLiteral("A"));
    w.hasCloseButton = false;
    const qint64 pid = addApp(QStringLiteral("Editor"), { w }, plainMenus());
    const qint64 other = addApp(QStringLiteral("Other"), { window(QStringLiteral("C")) });
    desktop->activateApplication(other);
    loop().runUntilIdle();
    auto win = firstWindow(pid);
    win->closeWindow();
    advance(1);
    EXPECT_NE(desktop->window(number(*win)), nullptr);
    EXPECT_FALSE(desktop->runningApplication(pid)->isActive());
}

TEST_F(ApplicationWindowModelTest, WindowEventsReachTheHandler)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto win = firstWindow(pid);
    std::vector<ApplicationWindowNotificationType> seen;
    win->setNotificationHandler([&](const std::shared_ptr<ApplicationWindowModel>&,
                                    ApplicationWindowNotificationType t) { seen.push_back(t); });
    const quint32 id = number(*win);
    desktop->moveWindow(id, QPointF(10, 30));
    loop().runUntilIdle();
    desktop->retitleWindow(id, QStringLiteral("B"));
    loop().runUntilIdle();
    desktop->resizeWindow(id, QSizeF(500, 400));
    loop().runUntilIdle();
    desktop->minimizeWindow(id, true);
    loop().runUntilIdle();
    desktop->minimizeWindow(id, false);
    loop().runUntilIdle();
    using T = ApplicationWindowNotificationType;
    EXPECT_THAT(
        seen, testing::IsSupersetOf({ T::moved, T::titleChanged, T::resized, T::miniaturized, T::deminiaturized }));
}

TEST_F(ApplicationWindowModelTest, EachWindowEventReachesTheHandlerAsItsOwnType)
{
    using T = ApplicationWindowNotificationType;
    using Action = std::function<void(platform::sim::SimulatedDesktop&, quint32)>;
    const struct Case {
        const char* name;
        Action action;
        T type;
    } cases[] = {
        { "moved", [](auto& d, quint32 id) { d.moveWindow(id, QPointF(10, 30)); }, T::moved },
        { "title changed", [](auto& d, quint32 id) { d.retitleWindow(id, QStringLiteral("B")); }, T::titleChanged },
        { "resized", [](auto& d, quint32 id) { d.resizeWindow(id, QSizeF(500, 400)); }, T::resized },
        { "miniaturized", [](auto& d, quint32 id) { d.minimizeWindow(id, true); }, T::miniaturized },
        { "deminiaturized", [](auto& d, quint32 id) { d.minimizeWindow(id, false); }, T::deminiaturized },
    };
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto win = firstWindow(pid);
    std::vector<T> seen;
    win->setNotificationHandler([&](const std::shared_ptr<ApplicationWindowModel>&,
                                    ApplicationWindowNotificationType t) { seen.push_back(t); });
    const quint32 id = number(*win);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        c.action(*desktop, id);
        loop().runUntilIdle();
        EXPECT_THAT(seen, testing::ElementsAre(c.type));
    }
}

TEST_F(ApplicationWindowModelTest, WindowEventsAreLoggedWithTitleAndBundleIdentifier)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("Notes")) });
    auto win = firstWindow(pid);
    const quint32 id = number(*win);
    std::vector<std::string> lines;
    platform::SystemLog::setCapture(
        [&](const platform::SystemLog::Entry& entry) { lines.push_back(entry.message.toStdString()); });
    pz::setLogEnabled(true);
    desktop->resizeWindow(id, QSizeF(500, 400.5));
    loop().runUntilIdle();
    desktop->moveWindow(id, QPointF(10, 30));
    loop().runUntilIdle();
    pz::setLogEnabled(false);
    platform::SystemLog::setCapture({});
    using testing::HasSubstr;
    EXPECT_THAT(lines, testing::Contains(HasSubstr("window 收到通知：AXWindowResized - <ApplicationWindowModel: 0x")));
    EXPECT_THAT(
        lines, testing::Contains(HasSubstr("window【Notes <- com.example.Editor】大小发生变化【(500.0, 400.5)】")));
    EXPECT_THAT(lines, testing::Contains(HasSubstr("window【Notes <- com.example.Editor】移动")));
}

// Screenshot geometry ------------------------------------------------------------------------------------

TEST(WindowScreenshotGeometry, FitFillAndStretchSizes)
{
    using M = WindowDisplayMode;
    struct Case {
        QSizeF window;
        M mode;
        QSizeF expected;
    };
    const QList<Case> cases = {
        { { 1600, 900 }, M::fitTopLeft, { 250, 140.625 } },
        { { 1600, 900 }, M::fitCenter, { 250, 140.625 } },
        { { 900, 1600 }, M::fitTopRight, { 140.625, 250 } },
        { { 500, 500 }, M::fitTopLeft, { 250, 250 } },
        { { 1600, 900 }, M::fill, { 250, 250 } },
        { { 1600, 900 }, M::stretch, { 250, 250 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationWindowModel::screenshotSize(c.window, QSizeF(250, 250), c.mode), c.expected);
}

TEST(WindowScreenshotGeometry, CropCutsTheCentreToTheRatio)
{
    QImage capture(3200, 1800, QImage::Format_ARGB32_Premultiplied);
    capture.fill(Qt::black);
    for (int y = 0; y < 1800; ++y) {
        capture.setPixel(700, y, qRgb(255, 0, 0));
        capture.setPixel(2499, y, qRgb(0, 0, 255));
    }
    const QImage crop = ApplicationWindowModel::cropImage(capture, 1.0);
    ASSERT_EQ(crop.size(), QSize(1800, 1800));
    EXPECT_EQ(crop.pixel(0, 900), qRgb(255, 0, 0));
    EXPECT_EQ(crop.pixel(1799, 900), qRgb(0, 0, 255));
    // Taller than the ratio: cut top and bottom.
    EXPECT_EQ(ApplicationWindowModel::cropImage(QImage(100, 400, QImage::Format_ARGB32), 1.0).size(), QSize(100, 100));
    EXPECT_TRUE(ApplicationWindowModel::cropImage(capture, 0).isNull());
    EXPECT_TRUE(ApplicationWindowModel::cropImage(QImage(), 1.0).isNull());
}

TEST(WindowScreenshotGeometry, PreviewPixelsAreAtMostThePointSizeTimesTheScale)
{
    using M = WindowDisplayMode;
    QImage capture(3200, 1800, QImage::Format_ARGB32_Premultiplied);
    capture.fill(Qt::gray);
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::fill, { 250, 250 }, 2).size(), QSize(500, 500));
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::stretch, { 250, 250 }, 2).size(), QSize(500, 500));
    EXPECT_EQ(
        ApplicationWindowModel::previewPixels(capture, M::fitTopLeft, { 250, 140.625 }, 2).size(), QSize(500, 282));
    // Never scaled up.
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::stretch, { 2000, 2000 }, 2).size(), QSize(3200, 1800));
    // Fill keeps the crop when no scaling is needed.
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::fill, { 2000, 2000 }, 1).size(), QSize(1800, 1800));
    // Targets beyond any integer keep the capture, as any target larger than it does.
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::stretch, { 1e10, 1e10 }, 2).size(), QSize(3200, 1800));
    EXPECT_EQ(ApplicationWindowModel::previewPixels(capture, M::fill, { 1e10, 1e10 }, 2).size(), QSize(1800, 1800));
    const double infinite = std::numeric_limits<double>::infinity();
    EXPECT_EQ(
        ApplicationWindowModel::previewPixels(capture, M::stretch, { infinite, 250 }, 2).size(), QSize(3200, 500));
}

TEST(WindowScreenshotGeometry, DisplayModeRawValues)
{
    EXPECT_EQ(windowDisplayModeOrDefault(3), WindowDisplayMode::fill);
    EXPECT_EQ(windowDisplayModeOrDefault(7), WindowDisplayMode::fitTopLeft);
    EXPECT_EQ(windowDisplayModeOrDefault(-1), WindowDisplayMode::fitTopLeft);
    EXPECT_FALSE(operateButtonType(5).has_value());
    EXPECT_FALSE(applicationWindowNotificationType(7).has_value());
}

// Screenshot against the simulated window server ------------------------------------------------------------

class WindowScreenshotTest : public ApplicationWindowModelTest {
protected:
    std::optional<platform::Image> capture(qint64 mode, const QSizeF& size)
    {
        setDisplayMode(mode);
        bool called = false;
        std::optional<platform::Image> result;
        window_->screenshot(size, [&](const std::optional<platform::Image>& image) {
            called = true;
            result = image;
        });
        finishWorkers();
        EXPECT_TRUE(called);
        return result;
    }
    void SetUp() override
    {
        ApplicationWindowModelTest::SetUp();
        // 16:9 as in the geometry cases, at a size whose capture the main thread draws well within the two
        // seconds a worker waits for it, also on a loaded machine.
        const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("Wide"), QRectF(0, 0, 800, 450)) });
        window_ = firstWindow(pid);
        ASSERT_TRUE(window_);
    }
    std::shared_ptr<ApplicationWindowModel> window_;
};

TEST_F(WindowScreenshotTest, ModesGiveTheirPointSizesWithScaledPixels)
{
    struct Case {
        qint64 mode;
        QSizeF points;
        QSize pixels;
    };
    const QList<Case> cases = {
        { 0, { 250, 140.625 }, { 500, 282 } },
        { 7, { 250, 140.625 }, { 500, 282 } },
        { -1, { 250, 140.625 }, { 500, 282 } },
        { 3, { 250, 250 }, { 500, 500 } },
        { 4, { 250, 250 }, { 500, 500 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto image = capture(c.mode, QSizeF(250, 250));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), c.points);
        ASSERT_EQ(image->representations().size(), 1);
        EXPECT_EQ(image->representations().first().size(), c.pixels);
    }
}

TEST(WindowScreenshotGeometry, TheWindowServerIsAskedThePixelsShown)
{
    using M = WindowDisplayMode;
    struct Case {
        M mode;
        QSizeF window;
        QSizeF target;
        double scale;
        QSize asked;
    };
    const Case cases[] = {
        // 900 x 600 fitted to 240 x 160 at 2x: the preview's 480 x 320 pixels, not the window's 1800 x 1200.
        { M::fitTopLeft, { 900, 600 }, { 240, 160 }, 2, { 480, 320 } },
        { M::fitCenter, { 900, 600 }, { 240, 160 }, 1, { 240, 160 } },
        // Fill shows the centre cut to the preview's ratio: the whole window drawn so that the cut has its pixels.
        { M::fill, { 800, 450 }, { 250, 250 }, 2, { 889, 500 } },
        { M::stretch, { 800, 450 }, { 250, 250 }, 2, { 889, 500 } },
        // Never more than the screen's pixels.
        { M::stretch, { 100, 50 }, { 250, 250 }, 2, { 200, 100 } },
        // Nothing to show asks nothing.
        { M::fitTopLeft, { 0, 600 }, { 240, 160 }, 2, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.window.width() << " x " << c.window.height());
        EXPECT_EQ(ApplicationWindowModel::captureSize(c.window, c.mode, c.target, c.scale), c.asked);
    }
}

// The scale comes with the request: the same window asked for a 1x screen and for a 2x one.
TEST_F(WindowScreenshotTest, PicturesHaveThePixelsOfTheScaleAskedAndNoMoreAreDrawn)
{
    for (const double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        desktop->windowServerService().resetMostPixelsDrawn();
        std::optional<platform::Image> result;
        window_->screenshot(
            QSizeF(250, 250), scale, [&](const std::optional<platform::Image>& image) { result = image; });
        finishWorkers();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->size(), QSizeF(250, 140.625));
        ASSERT_EQ(result->representations().size(), 1);
        EXPECT_EQ(result->representations().first().size(), scale == 1.0 ? QSize(250, 141) : QSize(500, 282));
        // About the picture's own size: never the window's 1600 x 900 pixels.
        EXPECT_LE(desktop->windowServerService().mostPixelsDrawn(), qint64(501 * 282 * scale / 2));
    }
}

// Pictures are handed out on later turns of the main loop. A loop that drops its waiting work (as tests reset it)
// drops that turn, and the next picture asks for a turn again: neither waits for ever.
TEST_F(WindowScreenshotTest, APictureWhoseTurnWasDroppedDoesNotHoldBackTheNext)
{
    int first = 0;
    int second = 0;
    window_->screenshot(
        QSizeF(250, 250), [&](const std::optional<platform::Image>& image) { first += image.has_value(); });
    // The capture of an application's window needs nothing of the main thread: it lands while the loop stands.
    ASSERT_TRUE(platform::GlobalQueue::waitForIdle(5000));
    loop().reset();
    EXPECT_EQ(first, 0);
    window_->screenshot(
        QSizeF(250, 250), [&](const std::optional<platform::Image>& image) { second += image.has_value(); });
    finishWorkers();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1) << "the dropped turn's picture comes with the next one";
}

TEST_F(WindowScreenshotTest, AnEmptySizeCompletesWithNothingBeforeReturning)
{
    for (const QSizeF size : { QSizeF(0, 250), QSizeF(250, 0), QSizeF(-1, -1) }) {
        bool called = false;
        window_->screenshot(size, [&](const std::optional<platform::Image>& image) {
            called = true;
            EXPECT_FALSE(image.has_value());
        });
        EXPECT_TRUE(called);
    }
    // A window whose size cannot be read.
    desktop->injectError(window_->element(), QString::fromLatin1(platform::ax::Size), platform::AXError::NoValue);
    bool called = false;
    window_->screenshot(QSizeF(250, 250), [&](const std::optional<platform::Image>& image) {
        called = true;
        EXPECT_FALSE(image.has_value());
    });
    EXPECT_TRUE(called);
    window_->screenshot(QSizeF(0, 0), nullptr); // a missing completion is simply not called
}

TEST_F(WindowScreenshotTest, NoCaptureGivesNothingLaterOnTheMainQueue)
{
    // A window-server id the window server does not know: its capture gives no image.
    const auto unknown = ApplicationWindowModel::create(window_->app(), window_->element(), 4242424);
    bool called = false;
    std::optional<platform::Image> result;
    unknown->screenshot(QSizeF(250, 250), [&](const std::optional<platform::Image>& image) {
        called = true;
        result = image;
    });
    EXPECT_FALSE(called);
    finishWorkers();
    EXPECT_TRUE(called);
    EXPECT_FALSE(result.has_value());
}

} // namespace
