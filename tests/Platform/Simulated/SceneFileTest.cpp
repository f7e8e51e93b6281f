/*
 * Checks that SceneFile turns JSON into a Scene, covering screens, the dock, applications with
 * their windows and menus, permissions, appearance and the pointer. It also checks that the parser
 * refuses incomplete entries with an error message and rejects missing files and text that is not
 * JSON. A last test builds a SimulatedDesktop from DemoScene and counts the kinds of dock items
 * and applications it holds. All tests run on the manual clock fixture without a prepared scene.
 */
#include "ManualClock.h"

#include "Platform/Simulated/DemoScene.h"
#include "Platform/Simulated/SceneFile.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace platform::sim;

namespace {

class SceneFileTest : public testsupport::ManualClockTest {
protected:
    // Text that is not JSON becomes an empty object before fromJson sees it; malformed files are
    // tested through load instead.
    std::optional<Scene> parse(const char* json, QString* error = nullptr)
    {
        return SceneFile::fromJson(QJsonDocument::fromJson(json).object(), error);
    }
};

TEST_F(SceneFileTest, ReadsScreensDockApplicationsWindowsAndMenus)
{
    const auto scene = parse(R"({
        "screens": [{"frame": [0, 0, 1280, 800], "backingScale": 2, "builtIn": true}],
        "dock": {"orientation": "left", "items": [{"kind": "application", "bundleIdentifier": "com.example.a"},
                                                   {"kind": "trash"}]},
        "applications": [{"bundleIdentifier": "com.example.a", "name": "A", "iOS": true,
                          "windows": [{"title": "One", "frame": [10, 20, 300, 200], "closeButton": false}],
                          "menus": [{"title": "File", "items": [{"title": "Close", "key": "W", "enabled": false}]}]}],
        "permissions": {"screenRecording": false},
        "appearance": "dark",
        "pointer": [100, 700]
    })");
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->screens.size(), 1);
    EXPECT_EQ(scene->screens[0].backingScaleFactor, 2);
    // The orientation "left" is stored as 3.
    EXPECT_EQ(scene->dock.orientation, 3);
    ASSERT_EQ(scene->dock.items.size(), 2);
    EXPECT_EQ(scene->dock.items[1].kind, DockItemKind::Trash);
    const SceneApplication& a = scene->applications[0];
    EXPECT_TRUE(a.iOS);
    EXPECT_EQ(a.windows[0].frame, QRectF(10, 20, 300, 200));
    EXPECT_FALSE(a.windows[0].hasCloseButton);
    // The menu item's "key" ends up in commandCharacter.
    EXPECT_EQ(a.menuBar[0].items[0].commandCharacter, "W");
    EXPECT_FALSE(a.menuBar[0].items[0].enabled);
    EXPECT_FALSE(scene->permissions.screenRecording);
    EXPECT_TRUE(scene->darkAppearance);
    // The file's pointer is measured from the top, so on the 800-point screen y 700 becomes 800 -
    // 700 = 100.
    EXPECT_EQ(scene->mouseLocation, QPointF(100, 100));
}

TEST_F(SceneFileTest, RefusesWhatIsNoScene)
{
    // Each entry lacks something: a frame has only two numbers, an application has neither bundle
    // identifier nor name, a window has no frame, or a dock application item has no bundle
    // identifier.
    const char* bad[] = {
        R"({"screens": [{"frame": [0, 0]}]})",
        R"({"applications": [{"windows": []}]})",
        R"({"applications": [{"name": "A", "windows": [{"title": "x"}]}]})",
        R"({"dock": {"items": [{"kind": "application"}]}})",
    };
    for (const char* json : bad) {
        QString error;
        EXPECT_FALSE(parse(json, &error)) << json;
        // Every refusal here must come with a message.
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(SceneFile::load("/nonexistent/scene.json", &error));
    QTemporaryDir folder;
    QFile file(folder.filePath("broken.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    // Text that is not JSON fails at load.
    EXPECT_FALSE(SceneFile::load(file.fileName(), &error));
}

TEST_F(SceneFileTest, DemoSceneHasTheDescribedShape)
{
    SimulatedDesktop desktop(DemoScene::make());
    const Scene& scene = desktop.scene();
    ASSERT_EQ(scene.screens.size(), 1);
    EXPECT_EQ(scene.screens[0].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(scene.screens[0].backingScaleFactor, 2);
    EXPECT_EQ(scene.dock.orientation, 2);
    int applications = 0;
    int folders = 0;
    int trash = 0;
    for (const SceneDockItem& item : scene.dock.items) {
        // The comparisons add as 0 or 1, counting each kind.
        applications += item.kind == DockItemKind::Application;
        folders += item.kind == DockItemKind::Folder;
        trash += item.kind == DockItemKind::Trash;
    }
    EXPECT_EQ(applications, 6);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(trash, 1);
    int fourWindows = 0, noWindows = 0, iOS = 0, notRunning = 0;
    for (const SceneApplication& a : scene.applications) {
        // Running applications are counted by their window count; a stopped one counts only if it
        // opens windows on launch.
        fourWindows += a.running && a.windows.size() == 4;
        noWindows += a.running && a.windows.isEmpty();
        iOS += a.iOS;
        notRunning += !a.running && !a.windowsOnLaunch.isEmpty();
        // No demo application may use the identifier checked here.
        EXPECT_NE(a.bundleIdentifier, "cn.zerbast71.Velmo");
    }
    EXPECT_EQ(fourWindows, 1);
    EXPECT_EQ(noWindows, 1);
    EXPECT_EQ(iOS, 1);
    EXPECT_EQ(notRunning, 1);
}

} // namespace
