#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "PZKit/Views/PZPermissionManager.h"

#include "ManualClock.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "PZKit/Foundation/PZUserDefaults.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using platform::RunningApplicationRef;

const QString suiteName = QStringLiteral("Q7M2RX5T9B.group.cn.zerbast71.Velmo");
const QString mainAppBus = QStringLiteral(":1.900");
const QString otherAppBus = QStringLiteral(":1.901");

// The simulated desktop's workspace, with bus connections of the test's making: which bundle identifiers the
// sender of an arrival owns on the bus.
class BusWorkspace final : public platform::Workspace {
public:
    explicit BusWorkspace(platform::Workspace& inner)
        : inner_(inner)
    {
        connect(&inner, &Workspace::runningApplicationsChanged, this, &Workspace::runningApplicationsChanged);
    }
    QMap<QString, QStringList> owners;

    QStringList bundleIdentifiersOfBusSender(const QString& busName) const override { return owners.value(busName); }
    QList<RunningApplicationRef> runningApplications() const override { return inner_.runningApplications(); }
    RunningApplicationRef currentApplication() const override { return inner_.currentApplication(); }
    bool openURL(const QUrl& url) override { return inner_.openURL(url); }
    QList<QUrl> URLsForApplicationsWithBundleIdentifier(const QString& id) const override
    {
        return inner_.URLsForApplicationsWithBundleIdentifier(id);
    }
    std::optional<QUrl> URLForApplicationWithBundleIdentifier(const QString& id) const override
    {
        return inner_.URLForApplicationWithBundleIdentifier(id);
    }
    bool launchApplication(const QString& name) override { return inner_.launchApplication(name); }
    void openApplicationAtURL(
        const QUrl& url, const platform::OpenConfiguration& configuration, OpenCompletion completion) override
    {
        inner_.openApplicationAtURL(url, configuration, std::move(completion));
    }
    bool launchAppWithBundleIdentifier(const QString& id, quint32 options) override
    {
        return inner_.launchAppWithBundleIdentifier(id, options);
    }
    void activateFileViewerSelectingURLs(const QList<QUrl>& urls) override
    {
        inner_.activateFileViewerSelectingURLs(urls);
    }
    bool selectFile(const QString& path, const QString& root) override { return inner_.selectFile(path, root); }

private:
    platform::Workspace& inner_;
};

class AppManagerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        desktop_ = std::make_unique<platform::sim::SimulatedDesktop>();
        desktop_->setSessionBusApplicationsEnabled(false);
        desktop_->install();
        workspace_ = std::make_unique<BusWorkspace>(platform::Workspace::shared());
        workspace_->owners = { { mainAppBus, { "cn.zerbast71.Velmo" } }, { otherAppBus, { "com.example.Other" } } };
        platform::Workspace::install(workspace_.get());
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
        workspace_.reset();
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
        pz::PZCFNotificationCenter::handleArrival(notification);
        loop().runUntilIdle();
    }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop_;
    std::unique_ptr<BusWorkspace> workspace_;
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
