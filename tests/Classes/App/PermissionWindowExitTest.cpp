// The real tool with its permission window on screen ends cleanly, whether the main application quits or the
// user clicks the window's Quit button. The tool runs on its own clock here: the window comes up at its
// eighth second, and the tour waits for it.

#include "App/NotificationNames.h"

#include "FileAppears.h"
#include "PeerProcess.h"

#include "PZKit/Views/PZPermissionManager.h"
#include "PZKit/Views/PZPermissionModel.h"
#include "PZKit/Views/PZPermissionViewController.h"
#include "PZKit/Views/PZPermissionWindowController.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Simulated/SceneFile.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;

namespace {

const QString standinPath = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
const QString toolPath = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock");

// One screen, an empty Dock, both permissions withheld.
const char* const sceneText = R"({
  "screens": [{ "frame": [0, 0, 1440, 900], "backingScale": 1, "builtIn": true, "displayID": 1 }],
  "dock": { "items": [] },
  "applications": [],
  "permissions": { "accessibility": false, "screenRecording": false },
  "pointer": [100, 100]
})";

class PermissionWindowExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        writeFile("scene.json", sceneText);
        environment_ = bus_.environment();
        environment_.insert("VELMO_HOME", folder_.filePath("home"));
        environment_.insert("QT_QPA_PLATFORM", "offscreen");
        environment_.insert("VELMO_SCENE", folder_.filePath("scene.json"));
        environment_.insert("VELMO_TOUR", folder_.filePath("tour.json"));
        environment_.insert("VELMO_OUTPUT", folder_.filePath("tour"));
        standin_ = std::make_unique<PeerProcess>(standinPath, QStringList {}, environment_);
        ASSERT_TRUE(standin_->waitForLine("ready"));
    }

    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Tour steps at top-left points; the first rests until the window is up.
    void startTool(const QJsonArray& steps)
    {
        writeFile("tour.json", QJsonDocument(QJsonObject { { "steps", steps } }).toJson());
        tool_ = std::make_unique<PeerProcess>(toolPath, QStringList {}, environment_);
        ASSERT_EQ(tool_->process.state(), QProcess::Running);
    }
    static QJsonObject step(const QPointF& point, double pause, bool click = false)
    {
        return { { "x", point.x() }, { "y", point.y() }, { "glide", 0.2 }, { "pause", pause }, { "click", click } };
    }

    // The tool's own windows at each step of the trace, as top-left frames.
    QList<QList<QRectF>> windowsByStep() const
    {
        QList<QList<QRectF>> steps;
        QFile trace(folder_.filePath("tour/trace.jsonl"));
        if (!trace.open(QIODevice::ReadOnly))
            return steps;
        for (const QByteArray& line : trace.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QList<QRectF> frames;
            for (const QJsonValue& window : QJsonDocument::fromJson(line).object().value("windows").toArray()) {
                const QJsonObject f = window.toObject().value("frame").toObject();
                frames << QRectF(f.value("x").toDouble(), f.value("y").toDouble(), f.value("width").toDouble(),
                    f.value("height").toDouble());
            }
            steps << frames;
        }
        return steps;
    }

    bool toolEndsWithin(int milliseconds) { return tool_->process.waitForFinished(milliseconds); }

    QTemporaryDir folder_;
    testsupport::PrivateBus bus_;
    QProcessEnvironment environment_;
    std::unique_ptr<PeerProcess> standin_;
    std::unique_ptr<PeerProcess> tool_;
};

// Where the tool's permission window and its Quit button come out on that scene: the same window, made here
// on the same desktop with the tool's bundle.
struct Expected {
    QRectF window; // top-left points
    QPointF quit;
};

Expected expectedWindow(const QString& scenePath)
{
    const auto scene = platform::sim::SceneFile::load(scenePath);
    if (!scene)
        return {};
    platform::sim::SimulatedDesktop desktop(*scene);
    desktop.setSessionBusApplicationsEnabled(false);
    desktop.install();
    const auto savedBundle = platform::Bundle::main();
    platform::Bundle::setMain(platform::Bundle::forExecutable(toolPath));
    pz::PZPermissionManager::setShared(nullptr); // a fresh one reads the tool's bundle
    Expected expected;
    {
        pz::PZPermissionWindowController controller;
        controller.permissionVc()->setAuthTypes({ pz::PZPermissionModel::make(pz::PZPermissionAuthType::accessibility),
            pz::PZPermissionModel::make(pz::PZPermissionAuthType::screenCapture) });
        controller.permissionVc()->reloadItems();
        platform::Window* window = controller.window();
        window->layoutIfNeeded();
        const double height = desktop.primaryScreenFrameTopLeft().height();
        const QRectF frame = window->frame();
        expected.window = QRectF(frame.x(), height - frame.bottom(), frame.width(), frame.height());
        platform::Button* quit = controller.permissionVc()->quitBtn();
        const QPointF centre = window->convertPointToScreen(quit->convertTo(quit->bounds().center(), nullptr));
        expected.quit = QPointF(centre.x(), height - centre.y());
    }
    pz::PZPermissionManager::setShared(nullptr);
    platform::Bundle::setMain(savedBundle);
    return expected;
}

TEST_F(PermissionWindowExitTest, TheMainApplicationQuittingEndsTheToolWithItsWindowUp)
{
    startTool({ step(QPointF(60, 60), 10.5) });
    ASSERT_TRUE(testsupport::fileAppears(folder_.filePath("tour/finished"), 30000));
    const auto steps = windowsByStep();
    ASSERT_EQ(steps.size(), 1);
    ASSERT_EQ(steps[0].size(), 1) << "the permission window is up";

    standin_->send("post " + NotificationNames::mainAppTerminate.toUtf8());
    ASSERT_TRUE(standin_->waitForLine("posted"));
    ASSERT_TRUE(toolEndsWithin(10000));
    EXPECT_EQ(tool_->process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool_->process.exitCode(), 0);
}

TEST_F(PermissionWindowExitTest, ClickingTheWindowsQuitEndsTheTool)
{
    const Expected expected = expectedWindow(folder_.filePath("scene.json"));
    ASSERT_FALSE(expected.window.isEmpty());
    // The window comes up as the key window of the active tool: the first click presses Quit.
    startTool({ step(QPointF(60, 60), 10.5), step(expected.quit, 0.5, true), step(QPointF(60, 60), 2.0) });
    ASSERT_TRUE(toolEndsWithin(30000)) << "Quit at " << expected.quit.x() << ", " << expected.quit.y();
    EXPECT_EQ(tool_->process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool_->process.exitCode(), 0);
    const auto steps = windowsByStep();
    ASSERT_GE(steps.size(), 1);
    ASSERT_EQ(steps[0].size(), 1) << "the permission window is up";
    EXPECT_EQ(steps[0][0].size(), expected.window.size()) << "the window the click was aimed at";
    EXPECT_EQ(steps[0][0].x(), expected.window.x());
    EXPECT_FALSE(QFile::exists(folder_.filePath("tour/finished"))) << "the click ended the tool";
}

} // namespace
