// The scene model reports each change once, after it happened; the initial scene is no change.

#include "SceneFixture.h"

#include "Platform/Simulated/SceneModel.h"

#include <QFileInfo>

#include <functional>

using platform::sim::SceneChange;
using platform::sim::SceneModel;
using Kind = platform::sim::SceneChange::Kind;

namespace {

class SceneModelTest : public testsupport::SceneFixture {
protected:
    // One reported change reduced to kind, process and window; the defaulted == lets whole lists
    // be compared.
    struct Reported {
        Kind kind;
        qint64 pid;
        quint32 window;
        bool operator==(const Reported&) const = default;
    };
    // Runs change on the desktop's model and collects every changed signal it emits in the
    // meantime.
    QList<Reported> record(const std::function<void(SceneModel&)>& change)
    {
        QList<Reported> reported;
        // The connection ends when this receiver is destroyed at return, so the lambda never
        // writes to reported after reported is gone.
        QObject receiver;
        QObject::connect(&desktop->model(), &SceneModel::changed, &receiver, [&](const SceneChange& c) {
            reported.append({ c.kind, c.pid, c.window });
        });
        change(desktop->model());
        return reported;
    }
};

TEST_F(SceneModelTest, EachChangeIsReportedOnce)
{
    const quint32 tideWindow = desktop->application(tidePid)->windows.first().windowNumber;
    EXPECT_EQ(record([&](SceneModel& m) { m.moveWindow(alphaBack, QPointF(10, 10)); }),
        (QList<Reported> { { Kind::WindowMoved, alphaPid, alphaBack } }));
    // An unknown window number changes nothing and reports nothing.
    EXPECT_EQ(record([&](SceneModel& m) { m.moveWindow(4242, QPointF(10, 10)); }), QList<Reported> {});
    // Raising the window that is already the main one only reorders.
    EXPECT_EQ(record([&](SceneModel& m) { m.raiseWindow(alphaBack); }),
        (QList<Reported> { { Kind::MainWindowChanged, alphaPid, alphaBack } }));
    EXPECT_EQ(record([&](SceneModel& m) { m.raiseWindow(alphaBack); }),
        (QList<Reported> { { Kind::WindowOrderChanged, alphaPid, alphaBack } }));
    // Application-level changes carry window 0; activation first reorders the windows, then
    // reports the activation itself.
    EXPECT_EQ(record([&](SceneModel& m) { m.activateApplication(tidePid); }),
        (QList<Reported> { { Kind::WindowOrderChanged, tidePid, 0 }, { Kind::ApplicationActivated, tidePid, 0 } }));
    // Activating the already active application reports nothing, and neither does minimizing an
    // already minimized window.
    EXPECT_EQ(record([&](SceneModel& m) { m.activateApplication(tidePid); }), QList<Reported> {});
    EXPECT_EQ(record([&](SceneModel& m) { m.minimizeWindow(tideWindow, true); }),
        (QList<Reported> { { Kind::WindowMinimized, tidePid, tideWindow } }));
    EXPECT_EQ(record([&](SceneModel& m) { m.minimizeWindow(tideWindow, true); }), QList<Reported> {});
    // Quitting closes the windows one by one (the next becomes main), then the application goes.
    EXPECT_EQ(record([&](SceneModel& m) { m.quitApplication(alphaPid); }),
        (QList<Reported> { { Kind::WindowClosed, alphaPid, alphaBack },
            { Kind::MainWindowChanged, alphaPid, alphaFront }, { Kind::WindowClosed, alphaPid, alphaFront },
            { Kind::ApplicationQuit, alphaPid, 0 } }));
}

TEST_F(SceneModelTest, LaunchReportsTheProcessThenItsWindowsThenActivation)
{
    desktop->quitApplication(tidePid);
    platform::sim::SceneApplication sketch = makeApplication("com.example.sketch", "Sketch");
    sketch.running = false;
    sketch.windowsOnLaunch = { makeWindow("Untitled", QRectF(300, 200, 500, 400)) };
    EXPECT_EQ(record([&](SceneModel& m) { m.addApplication(sketch); }).size(), 1); // added, not running
    QList<Reported> reported = record([&](SceneModel& m) { m.launchApplication("com.example.sketch"); });
    // The pid exists only after launch, so the expected list is built from it afterwards.
    const qint64 pid = desktop->applicationByBundleIdentifier("com.example.sketch")->pid;
    const quint32 window = desktop->application(pid)->windows.first().windowNumber;
    EXPECT_EQ(reported,
        (QList<Reported> { { Kind::ApplicationLaunched, pid, 0 }, { Kind::WindowOpened, pid, window },
            { Kind::MainWindowChanged, pid, window }, { Kind::ApplicationFinishedLaunching, pid, 0 },
            { Kind::ApplicationActivated, pid, 0 } }));
}

TEST_F(SceneModelTest, NamesFromASceneStayInsideTheDesktopsFolder)
{
    // A name with parent-folder parts must not lead the bundle out of the desktop's Applications
    // folder.
    platform::sim::SceneApplication odd = makeApplication("com.example.odd", "../../escape");
    const qint64 pid = desktop->addApplication(odd);
    const QString bundle = desktop->application(pid)->bundlePath;
    EXPECT_TRUE(bundle.startsWith(desktop->rootFolder() + "/Applications/")) << bundle.toStdString();
    EXPECT_FALSE(bundle.contains("/../"));
    // A folder dock item named ".." still resolves to a path whose parent folder is the root
    // folder.
    desktop->addDockItem({ 0, platform::sim::DockItemKind::Folder, QStringLiteral(".."), {}, {}, {} });
    const QString folder = desktop->scene().dock.items.last().path;
    EXPECT_EQ(QFileInfo(folder).absolutePath(), desktop->rootFolder());
}

} // namespace
