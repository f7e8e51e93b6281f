// The link to the main application across processes: the stand-in plays the main application on a session
// bus, and the tool is either this test process (for its settings) or the real VelmoDock bundle.

#include "App/AppManager.h"
#include "App/NotificationNames.h"

#include "ManualClock.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/PeerProcess.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::pumpUntil;

namespace {

const QString standinPath = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
const QString toolPath = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock");

// This process as the tool, on the test run's own session bus, against the stand-in.
class MainAppLinkInProcess : public testsupport::ManualClockTest {};

TEST_F(MainAppLinkInProcess, ChangedConfigIsReloadedWhenTheMainAppAnnouncesIt)
{
    platform::sim::SimulatedDesktop desktop;
    desktop.install();
    platform::Application::setTerminateHook([] { });
    PeerProcess standin(standinPath);
    ASSERT_TRUE(standin.waitForLine("ready"));
    ASSERT_TRUE(standin.lines.join('\n').contains("owns cn.zerbast71.Velmo"));
    // The tool sees the main application once the bus has listed it.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& app : platform::Workspace::shared().runningApplications()) {
            if (app->bundleIdentifier() == QStringLiteral("cn.zerbast71.Velmo") && app->processIdentifier() == standin.pid) {
                return true;
            }
        }
        return false;
    }));

    AppManager::shared().start();
    EXPECT_EQ(AppManager::shared().config()->windowDisplayMode(), 0);
    standin.send(R"(config {"windowDisplayMode": 2, "windowSizeScale": "1.5"})");
    ASSERT_TRUE(standin.waitForLine("config written"));
    standin.send("post " + NotificationNames::appConfigChanged.toUtf8());
    EXPECT_TRUE(pumpUntil([] { return AppManager::shared().config()->windowDisplayMode() == 2; }));
    EXPECT_DOUBLE_EQ(AppManager::shared().config()->windowSizeScale(), 1.5);

    pz::PZCFNotificationCenter::shared().removeObserver(&AppManager::shared());
    platform::Application::setTerminateHook({});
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
        standin_ = std::make_unique<PeerProcess>(standinPath, QStringList {}, environment_);
        ASSERT_TRUE(standin_->waitForLine("ready"));
        tool_ = std::make_unique<PeerProcess>(toolPath, QStringList {}, environment_);
        ASSERT_EQ(tool_->process.state(), QProcess::Running);
    }

    bool toolEndsWithin(int milliseconds) { return tool_->process.waitForFinished(milliseconds); }

    QVariant toolPreference(const QString& key) const
    {
        const QString path = home_.path() + "/Library/Preferences/cn.zerbast71.Velmo.DockPreview.plist";
        return platform::PropertyList::read(path).toMap().value(key);
    }

    QTemporaryDir home_;
    testsupport::PrivateBus bus_;
    QProcessEnvironment environment_;
    std::unique_ptr<PeerProcess> standin_;
    std::unique_ptr<PeerProcess> tool_;
};

TEST_F(MainAppLinkProcess, LanguageChangeIsCopiedIntoTheToolsOwnPreferences)
{
    standin_->send("language de");
    ASSERT_TRUE(standin_->waitForLine("language written"));
    // The tool may still be starting: announce until it has taken the language.
    EXPECT_TRUE(pumpUntil([&] {
        standin_->send("post " + NotificationNames::appLanguageChanged.toUtf8());
        standin_->waitForLine("posted", 500);
        return toolPreference("AppleLanguages") == QVariantList { QString("de") };
    }));
    standin_->send("language");
    ASSERT_TRUE(standin_->waitForLine("language removed"));
    EXPECT_TRUE(pumpUntil([&] {
        standin_->send("post " + NotificationNames::appLanguageChanged.toUtf8());
        standin_->waitForLine("posted", 500);
        return !toolPreference("AppleLanguages").isValid();
    }));
    EXPECT_EQ(tool_->process.state(), QProcess::Running);
}

TEST_F(MainAppLinkProcess, TerminateFromAnotherProcessIsIgnoredAndFromTheMainAppEndsTheTool)
{
    PeerProcess impostor(standinPath, {}, environment_);
    ASSERT_TRUE(impostor.waitForLine("ready"));
    ASSERT_TRUE(impostor.lines.join('\n').contains("could not own"));
    impostor.send("post " + NotificationNames::mainAppTerminate.toUtf8());
    ASSERT_TRUE(impostor.waitForLine("posted"));
    EXPECT_FALSE(toolEndsWithin(1500));

    standin_->send("post " + NotificationNames::mainAppTerminate.toUtf8());
    ASSERT_TRUE(standin_->waitForLine("posted"));
    EXPECT_TRUE(toolEndsWithin(5000));
    EXPECT_EQ(tool_->process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

TEST_F(MainAppLinkProcess, TheToolEndsByItselfAtTheNextWatchdogTickAfterTheMainAppQuits)
{
    EXPECT_FALSE(toolEndsWithin(1000));
    standin_->send("quit");
    ASSERT_TRUE(standin_->process.waitForFinished(3000));
    EXPECT_TRUE(toolEndsWithin(6500));
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

} // namespace
