#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "PZKit/Views/PZPermissionManager.h"

#include "ManualClock.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "PZKit/Foundation/PZUserDefaults.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

const QString suiteName = QStringLiteral("Q7M2RX5T9B.group.cn.zerbast71.Velmo");
const QString mainAppBus = QStringLiteral(":1.900");
const QString otherAppBus = QStringLiteral(":1.901");

// The well-known names each sender's bus connection owned as its notification arrived.
const QMap<QString, QStringList> busOwners { { mainAppBus, { "cn.zerbast71.Velmo" } },
    { otherAppBus, { "com.example.Other" } } };

class AppManagerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        desktop_ = std::make_unique<platform::sim::SimulatedDesktop>();
        desktop_->setSessionBusApplicationsEnabled(false);
        desktop_->install();
        platform::Application::setTerminateHook([this] { ++terminations_; });
        suite()->removeObjectForKey("config");
        suite()->removeObjectForKey("AppLanguage");
        suite()->synchronize();
        platform::UserDefaults::standard().removeObjectForKey("AppleLanguages");
        AppManager::shared().setConfig(std::make_shared<Config>());
    }
    void TearDown() override
    {
        pz::PZCFNotificationCenter::shared().removeObserver(&AppManager::shared());
        // The started coordinator and its onboarding go with the test's desktop.
        DisplayManager::setShared(nullptr);
        pz::PZPermissionManager::setShared(nullptr);
        platform::Application::setTerminateHook({});
        desktop_.reset();
        ManualClockTest::TearDown();
    }

    static std::shared_ptr<platform::UserDefaults> suite() { return platform::UserDefaults::suite(suiteName); }

    qint64 launchMainApp(const QString& bundleIdentifier = QStringLiteral("cn.zerbast71.Velmo"))
    {
        platform::sim::SceneApplication app;
        app.bundleIdentifier = bundleIdentifier;
        app.name = QStringLiteral("Velmo");
        return desktop_->addApplication(app);
    }

    // An arrival as the transport hands it over, from the given bus connection.
    void arrive(const QString& name, const QString& senderBus = mainAppBus)
    {
        platform::DistributedNotification notification;
        notification.name = name;
        notification.senderBusName = senderBus;
        notification.senderNames = busOwners.value(senderBus);
        pz::PZCFNotificationCenter::handleArrival(notification);
        loop().runUntilIdle();
    }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop_;
    int terminations_ = 0;
};

TEST_F(AppManagerTest, StartLoadsTheSharedConfigAndStartsTheCoordinator)
{
    launchMainApp();
    suite()->setObject(QVariantMap { { "windowSizeScale", 1.5 }, { "windowDisplayMode", qint64(3) } }, "config");
    suite()->synchronize();
    AppManager::shared().start();
    EXPECT_DOUBLE_EQ(AppManager::shared().config()->windowSizeScale(), 1.5);
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 3);
    EXPECT_TRUE(DisplayManager::shared().isStarted());
}

TEST_F(AppManagerTest, WithoutTheMainAppTheToolEndsAtTheFirstWatchdogTickNotBefore)
{
    AppManager::shared().start();
    advance(4.9);
    EXPECT_EQ(terminations_, 0);
    advance(0.1);
    EXPECT_EQ(terminations_, 1);
}

TEST_F(AppManagerTest, AnIdentifierDifferingOnlyInCaseIsNotTheMainApp)
{
    launchMainApp(QStringLiteral("cn.zerbast71.velmo"));
    AppManager::shared().start();
    advance(5.0);
    EXPECT_EQ(terminations_, 1);
}

TEST_F(AppManagerTest, TheToolStaysWhileTheMainAppRunsAndEndsAtTheNextTickAfterItQuits)
{
    const qint64 pid = launchMainApp();
    AppManager::shared().start();
    advance(20.0);
    EXPECT_EQ(terminations_, 0);
    desktop_->quitApplication(pid);
    advance(2.0);
    EXPECT_EQ(terminations_, 0);
    advance(3.0);
    EXPECT_EQ(terminations_, 1);
}

TEST_F(AppManagerTest, ConfigChangeReloadsFromANewRecord)
{
    launchMainApp();
    suite()->setObject(QVariantMap { { "windowDisplayMode", qint64(2) }, { "languageType", qint64(4) } }, "config");
    suite()->synchronize();
    AppManager::shared().start();
    ASSERT_EQ(AppManager::shared().config()->windowDisplayMode(), 2);

    suite()->setObject(QVariantMap { { "windowDisplayMode", qint64(1) } }, "config");
    suite()->synchronize();
    arrive(NotificationNames::appConfigChanged);
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 1);
    EXPECT_EQ(int(AppManager::shared().config()->languageType()), 0);

    suite()->setObject(QString("not a dictionary"), "config");
    suite()->synchronize();
    arrive(NotificationNames::appConfigChanged);
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 0);
}

TEST_F(AppManagerTest, OnlyTheConnectionThatOwnsTheMainAppsNameIsHeard)
{
    launchMainApp();
    launchMainApp(QStringLiteral("com.example.Other"));
    AppManager::shared().start();

    suite()->setObject(QVariantMap { { "windowDisplayMode", qint64(4) } }, "config");
    suite()->setObject(QString("fr"), "AppLanguage");
    suite()->synchronize();
    // Another application's connection, one that owns nothing, and a post from this very process.
    for (const QString& sender : { otherAppBus, QStringLiteral(":1.999"), QString() }) {
        arrive(NotificationNames::appConfigChanged, sender);
        arrive(NotificationNames::appLanguageChanged, sender);
        arrive(NotificationNames::mainAppTerminate, sender);
    }
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 0);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("AppleLanguages").isValid());
    EXPECT_EQ(terminations_, 0);

    arrive(NotificationNames::mainAppTerminate);
    EXPECT_EQ(terminations_, 1);
}

TEST_F(AppManagerTest, WithoutAGroupSuiteEveryReadGivesNothing)
{
    launchMainApp();
    suite()->setObject(QVariantMap { { "windowDisplayMode", qint64(2) } }, "config");
    suite()->setObject(QString("fr"), "AppLanguage");
    suite()->synchronize();
    AppManager::shared().start();
    ASSERT_EQ(AppManager::shared().config()->windowDisplayMode(), 2);
    platform::UserDefaults::standard().setObject(QVariantList { "ja" }, "AppleLanguages");

    // As when the platform refuses the suite: no group suite is current.
    const auto opened = pz::PZUserDefaults::shared().groupDefaults();
    pz::PZUserDefaults::shared().setGroupDefaults(nullptr);
    arrive(NotificationNames::appConfigChanged);
    arrive(NotificationNames::appLanguageChanged);
    pz::PZUserDefaults::shared().setGroupDefaults(opened);

    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 0);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("AppleLanguages").isValid());
}

struct LanguageCase {
    const char* name;
    QVariant appLanguage;
    QVariant expected;
};

class AppLanguageTest : public AppManagerTest, public ::testing::WithParamInterface<LanguageCase> { };

TEST_P(AppLanguageTest, CopiesTheMainAppsLanguageOrRemovesTheOwnPreference)
{
    launchMainApp();
    AppManager::shared().start();
    platform::UserDefaults::standard().setObject(QVariantList { "ja" }, "AppleLanguages");
    suite()->setObject(GetParam().appLanguage, "AppLanguage");
    suite()->synchronize();

    arrive(NotificationNames::appLanguageChanged);
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey("AppleLanguages"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppLanguageTest,
    ::testing::Values(LanguageCase { "code", QString("de"), QVariantList { QString("de") } },
        LanguageCase { "empty", QString(""), QVariant() }, LanguageCase { "absent", QVariant(), QVariant() },
        LanguageCase { "notText", qint64(7), QVariant() }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
