// What the simulated system announces reaches this process's own observers, never the session bus.

#include "PeerProcess.h"
#include "SceneFixture.h"

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/UserAccounts.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>

using platform::DistributedCenter;
using platform::DistributedNotification;
using platform::UserDefaults;
using testsupport::PeerProcess;

namespace {

const QString themeChanged = QStringLiteral("AppleInterfaceThemeChangedNotification");

class SystemAnnouncementsTest : public testsupport::SceneFixture { };

TEST_F(SystemAnnouncementsTest, ThemeChangeReachesOwnObserversOnceAndLater)
{
    std::vector<DistributedNotification> heard;
    const auto id = DistributedCenter::shared().addObserver(
        themeChanged, [&](const DistributedNotification& n) { heard.push_back(n); });
    desktop->setDarkAppearance(true);
    EXPECT_TRUE(heard.empty()); // never inside the change
    advance(0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].senderUid, platform::UserAccounts::realUserID());
    EXPECT_EQ(heard[0].userInfo, std::nullopt);
    EXPECT_EQ(UserDefaults::persistentDomainForName("NSGlobalDomain").value("AppleInterfaceStyle"), "Dark");
    DistributedCenter::shared().removeObserver(id);
    desktop->setDarkAppearance(false);
    advance(0);
}

TEST_F(SystemAnnouncementsTest, ADarkSceneWritesTheSettingWhenInstalled)
{
    const QString domain = QStringLiteral("NSGlobalDomain");
    for (const bool dark : { true, false }) {
        platform::sim::Scene scene;
        scene.darkAppearance = dark;
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->install();
        EXPECT_EQ(desktop->isDarkAppearance(), dark);
        EXPECT_EQ(UserDefaults::persistentDomainForName(domain).contains("AppleInterfaceStyle"), dark);
    }
}

// Two processes on one bus of their own: the one that switches hears its change once, the other not at all.
TEST(SystemAnnouncementsAcrossProcesses, ThemeChangeStaysInTheProcessThatMadeIt)
{
    testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    const QString marker = QStringLiteral("test.system.Marker.%1").arg(QCoreApplication::applicationPid());
    PeerProcess listener(
        QStringLiteral(VELMO_TEST_HELPER_DIR "/distributed-listener"), { themeChanged, marker }, bus.environment());
    ASSERT_TRUE(listener.waitForLine("ready"));
    QProcessEnvironment environment = bus.environment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    PeerProcess switcher(QStringLiteral(VELMO_TEST_HELPER_DIR "/theme-switcher"), { marker }, environment);
    ASSERT_TRUE(switcher.waitForLine("ready"));

    switcher.send("switch");
    ASSERT_TRUE(switcher.waitForLine("seen"));
    EXPECT_EQ(switcher.lines.last(), "seen 1");
    // The marker left the switcher after the change: once the listener has it, the change would have come first.
    ASSERT_TRUE(listener.waitForLine("heard " + marker));
    EXPECT_FALSE(listener.lines.join('\n').contains(themeChanged)) << listener.lines.join('\n').toStdString();
}

} // namespace
