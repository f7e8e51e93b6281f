// The link to the main application across processes: the stand-in plays the main application on a session
// bus, and the tool is either this test process (for its settings) or the real VelmoDock bundle.

#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "PZKit/Views/PZPermissionManager.h"

#include "ManualClock.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "PeerProcess.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::pumpUntil;

namespace {

const QString standinPath = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
const QString toolPath = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock");
const QString suiteName = QStringLiteral("Q7M2RX5T9B.group.cn.zerbast71.Velmo");

QByteArray post(const QString& name)
{
    return "post " + name.toUtf8();
}

// The kit's delivery held back by one more main-queue turn than it takes: the kit's center is set aside while
// an arrival of the name reaches it, and gets the arrival itself a turn later. Observes the name on the
// platform center before the kit does, so that it is called first.
class HeldBackDelivery {
public:
    explicit HeldBackDelivery(const QString& name)
        : kit_(std::make_shared<pz::PZCFNotificationCenter>())
    {
        pz::PZCFNotificationCenter::setShared(kit_);
        id_ = platform::DistributedCenter::shared().addObserver(
            name, [this](const platform::DistributedNotification& n) {
                ++heard;
                pz::PZCFNotificationCenter::setShared(std::make_shared<pz::PZCFNotificationCenter>());
                platform::RunLoop::main().post([kit = kit_, n] {
                    pz::PZCFNotificationCenter::setShared(kit);
                    pz::PZCFNotificationCenter::handleArrival(n);
                });
            });
    }
    ~HeldBackDelivery()
    {
        platform::DistributedCenter::shared().removeObserver(id_);
        pz::PZCFNotificationCenter::setShared(nullptr);
    }
    int heard = 0;

private:
    std::shared_ptr<pz::PZCFNotificationCenter> kit_;
    platform::DistributedCenter::ObserverId id_ = 0;
};

// This process as the tool, on the test run's own session bus, against the stand-in.
class MainAppLinkInProcess : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Tests before this one in the process may have left settings behind.
        auto suite = platform::UserDefaults::suite(suiteName);
        suite->removeObjectForKey(QStringLiteral("config"));
        suite->removeObjectForKey(QStringLiteral("AppLanguage"));
        suite->synchronize();
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
        AppManager::shared().setConfig(std::make_shared<Config>());

        desktop_ = std::make_unique<platform::sim::SimulatedDesktop>();
        // The main application is found on the bus.
        desktop_->setSessionBusApplicationsEnabled(true);
        desktop_->install();
        platform::Application::setTerminateHook([this] { ++terminations_; });
        standin_ = std::make_unique<PeerProcess>(standinPath);
        ASSERT_TRUE(standin_->waitForLine("ready"));
        ASSERT_TRUE(standin_->lines.join('\n').contains("owns cn.zerbast71.Velmo"));
        // The tool sees the main application once the bus has listed it.
        ASSERT_TRUE(pumpUntil([&] {
            for (const auto& app : platform::Workspace::shared().runningApplications()) {
                if (app->bundleIdentifier() == QStringLiteral("cn.zerbast71.Velmo")
                    && app->processIdentifier() == standin_->pid) {
                    return true;
                }
            }
            return false;
        }));
        held_ = std::make_unique<HeldBackDelivery>(NotificationNames::mainAppTerminate);
        AppManager::shared().start();
    }
    void TearDown() override
    {
        pz::PZCFNotificationCenter::shared().removeObserver(&AppManager::shared());
        held_.reset();
        DisplayManager::setShared(nullptr);
        pz::PZPermissionManager::setShared(nullptr);
        platform::Application::setTerminateHook({});
        standin_.reset();
        desktop_.reset();
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages"));
        ManualClockTest::TearDown();
    }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop_;
    std::unique_ptr<PeerProcess> standin_;
    std::unique_ptr<HeldBackDelivery> held_;
    int terminations_ = 0;
};

// One test only: the stand-in owns the main application's name on the bus that tests beside it share.
TEST_F(MainAppLinkInProcess, TheToolFollowsTheMainAppUpToAPostRightBeforeItQuits)
{
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 0);
    EXPECT_DOUBLE_EQ(AppManager::shared().config()->windowSizeScale(), 1.0);
    standin_->send(R"(config {"windowDisplayMode": 3, "windowSizeScale": "1.5"})");
    ASSERT_TRUE(standin_->waitForLine("config written"));
    standin_->send(post(NotificationNames::appConfigChanged));
    EXPECT_TRUE(pumpUntil([] { return AppManager::shared().config()->windowDisplayMode() == 3; }));
    EXPECT_DOUBLE_EQ(AppManager::shared().config()->windowSizeScale(), 1.5);

    // A second stand-in cannot own the name: its terminate, posted just before it quits, is refused.
    {
        PeerProcess impostor(standinPath);
        ASSERT_TRUE(impostor.waitForLine("could not own"));
        impostor.send(post(NotificationNames::mainAppTerminate) + "\nquit");
        ASSERT_TRUE(impostor.process.waitForFinished(5000));
        EXPECT_TRUE(pumpUntil([&] { return held_->heard == 1; }, 3000));
        loop().runUntilIdle();
        EXPECT_EQ(terminations_, 0);
    }

    standin_->send(post(NotificationNames::mainAppTerminate) + "\nquit");
    // Not a turn of the event loop until the main application has gone: its post is read after it left.
    ASSERT_TRUE(standin_->process.waitForFinished(5000));
    // The manual clock stands still, so no watchdog tick can end the tool here.
    EXPECT_TRUE(pumpUntil([&] { return terminations_ == 1; }, 3000));
    EXPECT_EQ(held_->heard, 2);
}

// The real tool on a bus of the test's own, with a home folder of its own.
class MainAppLinkProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        environment_ = bus_.environment();
        environment_.insert("VELMO_HOME", home_.path());
        environment_.insert("QT_QPA_PLATFORM", "offscreen");
        environment_.insert("VELMO_TOUR", "none");
        environment_.remove("VELMO_SCENE");
        beforeStart();
        standin_ = std::make_unique<PeerProcess>(standinPath, QStringList {}, environment_);
        ASSERT_TRUE(standin_->waitForLine("ready"));
        tool_ = std::make_unique<PeerProcess>(toolPath, QStringList {}, environment_, toolChannels_);
        ASSERT_EQ(tool_->process.state(), QProcess::Running);
    }

    void TearDown() override
    {
        // A tool still running ends as at the end of a session, leaving nothing behind.
        if (tool_ && tool_->process.state() == QProcess::Running) {
            tool_->process.terminate();
            tool_->process.waitForFinished(5000);
        }
    }

    // What lies in the home folder before the two start.
    virtual void beforeStart() { }

    bool toolEndsWithin(int milliseconds) { return tool_->process.waitForFinished(milliseconds); }

    QVariant toolPreference(const QString& key) const
    {
        const QString path = home_.path() + "/Library/Preferences/cn.zerbast71.Velmo.DockPreview.plist";
        return platform::PropertyList::read(path).toMap().value(key);
    }

    // The main application writes the language and announces it until the tool has taken it (the tool may
    // still be starting); an empty code removes it. A post the tool missed because it was not listening yet
    // never reaches it later, and one it got takes effect within the second it is given.
    bool languageRoundTrip(const QString& code)
    {
        standin_->send("language " + code.toUtf8());
        if (!standin_->waitForLine(code.isEmpty() ? "language removed" : "language written")) {
            return false;
        }
        auto taken = [&] {
            const QVariant languages = toolPreference("AppleLanguages");
            return code.isEmpty() ? !languages.isValid() : languages == QVariantList { code };
        };
        for (int attempt = 0; attempt < 10; ++attempt) {
            standin_->send(post(NotificationNames::appLanguageChanged));
            standin_->waitForLine("posted", 1000);
            if (pumpUntil(taken, 1000)) {
                return true;
            }
        }
        return false;
    }

    QProcess::ProcessChannelMode toolChannels_ = QProcess::ForwardedErrorChannel;
    QTemporaryDir home_;
    testsupport::PrivateBus bus_;
    QProcessEnvironment environment_;
    std::unique_ptr<PeerProcess> standin_;
    std::unique_ptr<PeerProcess> tool_;
};

TEST_F(MainAppLinkProcess, LanguageChangeIsCopiedIntoTheToolsOwnPreferences)
{
    EXPECT_TRUE(languageRoundTrip("de"));
    EXPECT_TRUE(languageRoundTrip(""));
    EXPECT_EQ(tool_->process.state(), QProcess::Running);
}

TEST_F(MainAppLinkProcess, AnImpostorIsIgnoredAndTheMainAppsTerminateEndsTheTool)
{
    ASSERT_TRUE(languageRoundTrip("de"));
    PeerProcess impostor(standinPath, {}, environment_);
    ASSERT_TRUE(impostor.waitForLine("ready"));
    ASSERT_TRUE(impostor.lines.join('\n').contains("could not own"));
    impostor.send("language fr");
    ASSERT_TRUE(impostor.waitForLine("language written"));
    impostor.send(post(NotificationNames::appLanguageChanged));
    ASSERT_TRUE(impostor.waitForLine("posted " + NotificationNames::appLanguageChanged));
    impostor.send(post(NotificationNames::mainAppTerminate));
    ASSERT_TRUE(impostor.waitForLine("posted " + NotificationNames::mainAppTerminate));
    EXPECT_FALSE(toolEndsWithin(1500));
    EXPECT_EQ(toolPreference("AppleLanguages"), QVariantList { QString("de") });

    standin_->send(post(NotificationNames::mainAppTerminate));
    ASSERT_TRUE(standin_->waitForLine("posted"));
    EXPECT_TRUE(toolEndsWithin(5000));
    EXPECT_EQ(tool_->process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

TEST_F(MainAppLinkProcess, ATerminatePostedRightBeforeTheMainAppQuitsEndsTheTool)
{
    // A second main application takes the name over when the first quits, so that the watchdog always finds
    // one running: only the notification can end the tool.
    PeerProcess successor(standinPath, { "--wait-for-name" }, environment_);
    ASSERT_TRUE(successor.waitForLine("waits for cn.zerbast71.Velmo"));
    ASSERT_TRUE(languageRoundTrip("de"));

    standin_->send(post(NotificationNames::mainAppTerminate) + "\nquit");
    ASSERT_TRUE(standin_->process.waitForFinished(3000));
    ASSERT_TRUE(successor.waitForLine("owns cn.zerbast71.Velmo"));
    EXPECT_TRUE(toolEndsWithin(3000));
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

TEST_F(MainAppLinkProcess, TheToolEndsByItselfAtTheNextWatchdogTickAfterTheMainAppQuits)
{
    // Once the tool answers, its watchdog runs: the next tick is at most five seconds away.
    ASSERT_TRUE(languageRoundTrip("de"));
    EXPECT_FALSE(toolEndsWithin(500));
    standin_->send("quit");
    ASSERT_TRUE(standin_->process.waitForFinished(3000));
    EXPECT_TRUE(toolEndsWithin(6500));
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

// The main application's settings in XML, with real numbers among them.
class MainAppLinkProcessOnXmlSettings : public MainAppLinkProcess {
protected:
    void beforeStart() override
    {
        toolChannels_ = QProcess::SeparateChannels;
        writeSettings("en");
    }
    bool writeSettings(const QString& language)
    {
        const QString path
            = home_.path() + "/Library/Group Containers/" + suiteName + "/Library/Preferences/" + suiteName + ".plist";
        QDir().mkpath(QFileInfo(path).path());
        const QVariantMap config { { "windowSizeScale", 1.5 }, { "windowDisplayMode", 2 } };
        return platform::PropertyList::write(path,
            QVariantMap { { "config", config }, { "ratio", 0.75 }, { "AppLanguage", language } },
            platform::PropertyList::Format::Xml);
    }
};

// The tool reads the shared settings at start, at each change and once more as it ends; the last reading, too,
// runs while everything the reader uses still stands (from the exit handlers it met its own patterns destroyed and
// refused the real numbers).
TEST_F(MainAppLinkProcessOnXmlSettings, TheToolsLastReadingOfTheSettingsAsItEndsIsWhole)
{
    ASSERT_TRUE(languageRoundTrip("de"));
    // The main application writes its settings in XML again, and the tool reads them (its language follows).
    ASSERT_TRUE(writeSettings("fr"));
    const auto taken = [&] { return toolPreference("AppleLanguages") == QVariantList { QString("fr") }; };
    for (int attempt = 0; attempt < 10 && !taken(); ++attempt) {
        standin_->send(post(NotificationNames::appLanguageChanged));
        standin_->waitForLine("posted", 1000);
        pumpUntil(taken, 1000);
    }
    ASSERT_TRUE(taken());

    tool_->process.terminate();
    ASSERT_TRUE(toolEndsWithin(5000));
    EXPECT_EQ(tool_->process.exitCode(), 0);
    const QString errors = QString::fromUtf8(tool_->process.readAllStandardError());
    EXPECT_FALSE(errors.contains("QRegularExpression")) << errors.toStdString();
}

} // namespace
