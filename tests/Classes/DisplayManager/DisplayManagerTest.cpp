#include "../Preview/PanelTest.h"

#include "App/NotificationNames.h"
#include "PZKit/Views/PZPermissionViewController.h"
#include "PZKit/Views/PZPermissionWindowController.h"
#include "PeerProcess.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Button.h"
#include "Platform/Foundation/DistributedCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct InterestCase {
    const char* name;
    const char* bundleIdentifier;
    int activationPolicy; // 0 regular, 1 accessory, 2 prohibited
    bool previews;
};

class ApplicationsOfInterestTest : public PanelTest, public ::testing::WithParamInterface<InterestCase> { };

// The tool's own identifier is refused as well; a process of the real tool shows it (ToolRunTest).
TEST_P(ApplicationsOfInterestTest, OnlyThoseShowPreviews)
{
    const InterestCase& c = GetParam();
    platform::sim::SceneApplication app;
    app.bundleIdentifier = QString::fromLatin1(c.bundleIdentifier);
    app.name = QStringLiteral("Target");
    app.activationPolicy = c.activationPolicy;
    app.windows = windows(QStringLiteral("T"), 2);
    desktop->addApplication(app);
    platform::sim::SceneDockItem item;
    item.title = app.name;
    item.bundleIdentifier = app.bundleIdentifier;
    desktop->addDockItem(item);
    start();

    hover(QStringLiteral("Target"));
    finishWorkers();
    EXPECT_EQ(panelShown(), c.previews) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Refusals, ApplicationsOfInterestTest,
    ::testing::Values(InterestCase { "regular", "com.example.Target", 0, true },
        InterestCase { "accessory", "com.example.Target", 1, true },
        InterestCase { "visualSupportAgent", "com.apple.accessibility.AXVisualSupportAgent", 0, false },
        InterestCase { "webContent", "com.apple.WebKit.WebContent", 0, false },
        InterestCase { "webKitPrefix", "com.apple.WebKitNetworking", 0, false },
        InterestCase { "prohibited", "com.example.Target", 2, false }),
    [](const auto& info) { return std::string(info.param.name); });

class DisplayManagerTest : public PanelTest {
protected:
    int windowReads() { return desktop->callCount(QStringLiteral("AXUIElementCopyAttributeValue:AXWindows")); }
    // The centre of a view in top-left-origin screen points.
    static QPointF centreOf(platform::View* view)
    {
        const QRectF onScreen = view->window()->convertRectToScreen(view->convertTo(view->bounds(), nullptr));
        return QPointF(onScreen.center().x(), 900 - onScreen.center().y());
    }
};

TEST_F(DisplayManagerTest, ASpaceChangeReadsEveryApplicationsWindowsAndLeavesThePanel)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    addApp(QStringLiteral("Mail"), windows(QStringLiteral("M"), 1));
    start();
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_TRUE(panelShown());
    const QRectF frame = panelWindow()->frame();

    desktop->resetCounters();
    desktop->switchSpace();
    loop().runUntilIdle();
    finishWorkers();
    // Editor, Mail and whatever else the desktop runs that the tool follows: one read each.
    EXPECT_GE(windowReads(), 2);
    EXPECT_EQ(windowReads(), int(manager->appArr().size()));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(panelWindow()->frame(), frame);
    EXPECT_EQ(items().size(), 2);
}

TEST_F(DisplayManagerTest, QuittingFromThePermissionWindowTellsThePeersTheToolHasExited)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    desktop->setAccessibilityTrusted(false);
    // The tool starts in the background, as it is launched; earlier tests may leave it active.
    platform::Application::shared().deactivate();
    int terminations = 0;
    platform::Application::setTerminateHook([&] { ++terminations; });
    // As a peer hears it: an arrival under that name, sent by this process.
    int arrivals = 0;
    auto& center = platform::DistributedCenter::shared();
    const auto observer = center.addObserver(
        NotificationNames::toolAppHasExited, [&](const platform::DistributedNotification& notification) {
            if (notification.senderPid == qint64(::getpid()))
                ++arrivals;
        });
    start();
    // The permissions are tested on every eighth tick of the onboarding's one-second timer.
    advance(9);
    auto* controller = pz::PZPermissionManager::shared().permissionWindowController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->window() && controller->window()->isVisible());

    // The window came forward as the key window of the active application: the first click presses the button.
    const QPointF quit = centreOf(controller->permissionVc()->quitBtn());
    desktop->input().clickTopLeft(quit);
    loop().runUntilIdle();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return arrivals == 1; }, 3000));
    EXPECT_EQ(terminations, 1);
    center.removeObserver(observer);
    platform::Application::setTerminateHook({});
}

} // namespace
