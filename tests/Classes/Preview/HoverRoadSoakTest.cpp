// A long random run of the hover road on a random desktop: pointer moves on and off the Dock's icons and into
// the panel, launches and quits, windows coming, going, retitled and minimised, the Accessibility trust taken
// away and given back, and injected Accessibility errors and delays. After every step the panel's promises are
// checked; the seed is printed with any failure, and VELMO_SOAK_SEED / VELMO_SOAK_STEPS replay or lengthen a run.

#include "PanelTest.h"

#include "App/PZTool.h"
#include "Main/DisplayManager/ApplicationModel.h"
#include "Main/DisplayManager/ApplicationWindowModel.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/Desktop/AXObserver.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <malloc.h>

#include <cmath>
#include <optional>

namespace {

using platform::sim::SceneWindow;

quint64 envNumber(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class HoverRoadSoak : public PanelTest {
protected:
    struct App {
        QString name;
        QString identifier; // empty: the application has none
        bool inDock = true;
        QList<qint64> pids;
    };

    // Dock on a random side, 8 applications: 1 to 50 windows each, one without a bundle identifier, one
    // running twice, one not running.
    void buildScene()
    {
        const int orientations[] = { 2, 3, 4 };
        desktop->setDockOrientation(orientations[random.bounded(3)]);
        for (int i = 0; i < 8; ++i) {
            App app;
            app.name = QStringLiteral("App") + QString::number(i);
            app.identifier = i == 5 ? QString() : QStringLiteral("com.example.") + app.name;
            app.inDock = i != 5; // without an identifier the Dock cannot name it
            const bool running = i != 7;
            const int copies = i == 3 ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                platform::sim::SceneApplication scene;
                scene.bundleIdentifier = app.identifier;
                scene.name = app.name;
                scene.running = running;
                QList<SceneWindow> list;
                const int count = 1 + int(random.bounded(i == 0 ? 50 : 12));
                for (int w = 0; w < count; ++w)
                    list.append(randomWindow(app.name));
                (running ? scene.windows : scene.windowsOnLaunch) = list;
                const qint64 pid = desktop->addApplication(scene);
                if (running)
                    app.pids.append(pid);
            }
            if (app.inDock) {
                platform::sim::SceneDockItem item;
                item.title = app.name;
                item.bundleIdentifier = app.identifier;
                desktop->addDockItem(item);
            }
            apps.append(app);
        }
    }

    SceneWindow randomWindow(const QString& name)
    {
        SceneWindow window;
        window.title = name + QStringLiteral(" ") + QString::number(++windowsMade);
        window.frame = QRectF(
            40 + random.bounded(600), 60 + random.bounded(300), 300 + random.bounded(500), 200 + random.bounded(300));
        // A colour of its own, so that a preview's picture tells whose it is.
        window.color = QColor::fromHsv(int((windowsMade * 47) % 360), 200, 60 + int((windowsMade * 13) % 180));
        return window;
    }

    App* appNamed(const QString& name)
    {
        for (auto& app : apps) {
            if (app.name == name)
                return &app;
        }
        return nullptr;
    }
    QList<quint32> windowsOf(const App& app) const
    {
        QList<quint32> numbers;
        for (qint64 pid : app.pids) {
            if (const auto* scene = desktop->application(pid)) {
                for (const auto& window : scene->windows)
                    numbers.append(window.windowNumber);
            }
        }
        return numbers;
    }
    quint32 randomWindowNumber()
    {
        QList<quint32> all;
        for (const auto& app : apps)
            all += windowsOf(app);
        return all.isEmpty() ? 0 : all[int(random.bounded(all.size()))];
    }
    App& randomApp() { return apps[int(random.bounded(apps.size()))]; }

    // --- steps -----------------------------------------------------------------------------------------

    void step()
    {
        shownBeforeStep = panelShown();
        const int kind = int(random.bounded(100));
        stepKind = kind;
        if (tracing && qEnvironmentVariableIsSet("VELMO_SOAK_TRACE_STEPS"))
            std::printf("step kind %d, trusted %d\n", kind, int(trusted));
        if (kind < 30) {
            pointAtIcon();
        } else if (kind < 40) {
            pointOff();
        } else if (kind < 52) {
            pointIntoPanel();
        } else if (kind < 62) {
            advance(random.bounded(0.3));
        } else if (kind < 66) {
            launchOrQuit();
        } else if (kind < 72) {
            App& app = randomApp();
            if (!app.pids.isEmpty() && windowsOf(app).size() < 50) {
                const quint32 opened = desktop->openWindow(app.pids.first(), randomWindow(app.name));
                if (!trusted)
                    openedUnseen.insert(opened);
                windowEventAt[app.name] = now();
            }
        } else if (kind < 77) {
            if (const quint32 number = randomWindowNumber()) {
                noteWindowEvent(number);
                // Without the trust no notification says so; the model learns it at its next read.
                if (!trusted)
                    closedUnseen.insert(number);
                desktop->closeWindow(number);
            }
        } else if (kind < 81) {
            if (const quint32 number = randomWindowNumber()) {
                noteWindowEvent(number);
                desktop->retitleWindow(number, QStringLiteral("Renamed <b>") + QString::number(++windowsMade));
            }
        } else if (kind < 85) {
            if (const quint32 number = randomWindowNumber()) {
                noteWindowEvent(number);
                const auto* window = desktop->window(number);
                desktop->minimizeWindow(number, !(window && window->minimized));
            }
        } else if (kind < 89) {
            trusted = !trusted;
            desktop->setAccessibilityTrusted(trusted);
            trustChangedAt = now();
        } else if (kind < 93) {
            desktop->injectHitTestError(platform::AXError::CannotComplete, 1);
            hitTestFaultPending = true;
        } else if (kind < 96) {
            if (const quint32 number = randomWindowNumber())
                desktop->injectDelay(desktop->windowElement(number), QStringLiteral("AXTitle"), 0.05);
        } else {
            desktop->clearInjections();
            hitTestFaultPending = false;
        }
        loop().runUntilIdle();
        if (random.bounded(20) == 0) {
            finishWorkers();
            workersDone = true;
        }
    }

    void pointAtIcon()
    {
        QList<const platform::sim::SceneDockItem*> items;
        for (const auto& item : desktop->scene().dock.items) {
            if (item.kind == platform::sim::DockItemKind::Application)
                items.append(&item);
        }
        const auto* item = items[int(random.bounded(items.size()))];
        const QPointF jitter(random.bounded(20.0) - 10, random.bounded(20.0) - 10);
        // Coming onto an icon from anywhere else shows its application's panel, when the move is looked at
        // (trusted, its hit test not failed) and the application has windows to show.
        const bool sameIcon = pointerOnIcon && *pointerOnIcon == item->title;
        const bool faulted = trusted && std::exchange(hitTestFaultPending, false);
        const QString title = item->title;
        moveTo(item->frame.center() + jitter);
        pointerOnIcon = title;
        pointerInPanel = false;
        lastIcon = title;
        if (trusted && !faulted)
            lookedAtIcon = title;
        if (!sameIcon) {
            arrivedAt = now();
            arrivalSeen = trusted && !faulted;
        }
        expectFreshShow = trusted && !sameIcon && !faulted && !windowsToShow(title).isEmpty();
    }
    void pointOff()
    {
        arrivalSeen = false;
        const QRectF band = desktop->dockBandRect();
        QPointF point;
        do {
            point = QPointF(random.bounded(1440.0), random.bounded(900.0));
        } while (band.contains(point));
        const bool overPanel = panelShown() && panelWindow()->frame().contains(QPointF(point.x(), 900 - point.y()));
        moveTo(point);
        pointerOnIcon.reset();
        pointerInPanel = overPanel;
        if (!pointerInPanel) {
            leftAt = now();
            // Away from the tool's windows the move is hit-tested: an injected fault is used up.
            if (trusted)
                hitTestFaultPending = false;
        }
    }
    void pointIntoPanel()
    {
        if (!panelShown())
            return pointOff();
        arrivalSeen = false;
        const auto shown = items();
        if (shown.isEmpty())
            return;
        // The preview may lie beyond the panel's scrolled edge; aim inside the window in that case.
        QPointF target = previewCentre(shown[int(random.bounded(shown.size()))]);
        const QRectF frame = panelWindow()->frame();
        const QRectF topLeft(frame.x(), 900 - frame.y() - frame.height(), frame.width(), frame.height());
        if (!topLeft.adjusted(2, 2, -2, -2).contains(target))
            target = topLeft.center();
        moveTo(target);
        pointerOnIcon.reset();
        pointerInPanel = true;
    }
    void noteWindowEvent(quint32 number)
    {
        if (const auto* owner = desktop->application(desktop->windowOwner(number)))
            windowEventAt[owner->name] = now();
    }
    void launchOrQuit()
    {
        App& app = randomApp();
        windowEventAt[app.name] = now();
        if (app.pids.isEmpty()) {
            if (app.identifier.isEmpty())
                return;
            app.pids.append(desktop->launchApplication(app.identifier));
        } else {
            const int index = int(random.bounded(app.pids.size()));
            desktop->quitApplication(app.pids.takeAt(index));
        }
    }

    size_t quietHeap()
    {
        moveTo(QPointF(700, 300));
        pointerOnIcon.reset();
        pointerInPanel = false;
        leftAt = now();
        advance(0.2);
        finishWorkers();
        return heapInUse();
    }

    // --- what must hold after every step ---------------------------------------------------------------

    // The windows that a panel of the application with this Dock title shows: those of the process its model
    // follows that the window list names and that are taller than 40 points.
    QSet<quint32> windowsToShow(const QString& title)
    {
        QSet<quint32> numbers;
        const App* app = appNamed(title);
        if (!app || app->pids.isEmpty())
            return numbers;
        qint64 pid = 0;
        for (const auto& model : manager->appArr()) {
            if (model->runningApp() && model->runningApp()->localizedName() == title)
                pid = model->runningApp()->processIdentifier();
        }
        const auto* scene = desktop->application(pid);
        if (!scene || !scene->running || !scene->finishedLaunching)
            return numbers;
        for (const auto& window : scene->windows) {
            if (window.listedInAXWindows && window.frame.height() > 40)
                numbers.insert(window.windowNumber);
        }
        return numbers;
    }

    void check(int stepNumber)
    {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", step " << stepNumber);
        checkModels();
        checkObservers();
        const bool fresh = std::exchange(expectFreshShow, false);
        const bool pictures = std::exchange(workersDone, false);
        if (fresh) {
            ASSERT_TRUE(panelShown()) << "no panel for " << lastIcon->toStdString();
            // The panel's list: previews are made only for the part of it in view.
            QSet<quint32> shown;
            for (const auto& model : panel().dataArr())
                shown.insert(model ? model->windowID() : 0);
            for (quint32 number : windowsToShow(*lastIcon))
                EXPECT_TRUE(shown.contains(number)) << "no preview of window " << number;
        }
        checkDelayedShow();
        checkStaysUnderThePointer();
        if (!panelShown())
            return;
        checkFollowsWindowEvents();
        checkPanelOwner();
        if (pictures)
            checkEveryPicture();
        checkPanelContents();
        checkPanelFrame();
        // Hidden within 0.1 s of the pointer leaving both the icon and the panel.
        if (!pointerOnIcon && !pointerInPanel && leftAt)
            EXPECT_LE(now() - *leftAt, 0.1 + 1e-6) << "the panel stayed after the pointer left";
    }

    // The trust has held and the application's windows have not changed for a while: its model has heard every
    // window event and the coordinator has acted on them.
    bool settled(const QString& app, double seconds) const
    {
        return trusted && now() - trustChangedAt > seconds && now() - windowEventAt.value(app, -1e9) > seconds;
    }

    // The pointer rested in the panel or moved inside it: the panel stays, unless its application has nothing
    // left to show.
    void checkStaysUnderThePointer()
    {
        const bool restedInside = pointerInPanel && (stepKind >= 40 && stepKind < 62);
        if (!restedInside || !shownBeforeStep || !trusted || !lookedAtIcon || windowsToShow(*lookedAtIcon).isEmpty())
            return;
        if (!settled(*lookedAtIcon, 0.6))
            return; // a refresh of a change may still hide an emptied panel
        EXPECT_TRUE(panelShown()) << "the panel hid under the pointer";
    }

    // A shown panel follows its application's windows: once the models have heard, none of its windows is missing
    // and none that went is still listed.
    void checkFollowsWindowEvents()
    {
        if (!lookedAtIcon || !settled(*lookedAtIcon, 0.6))
            return;
        const QSet<quint32> expected = windowsToShow(*lookedAtIcon);
        QSet<quint32> listed;
        for (const auto& model : panel().dataArr())
            listed.insert(model->windowID());
        // Windows that came or went while the trust was away are heard of only at the next reading.
        for (quint32 number : expected)
            EXPECT_TRUE(listed.contains(number) || openedUnseen.contains(number))
                << "window " << number << " is missing from the shown panel";
        for (quint32 number : listed)
            EXPECT_TRUE(desktop->window(number) || closedUnseen.contains(number))
                << "window " << number << " went but is still in the panel";
    }

    // The pointer came onto an icon (seen) and stayed; its application's windows changed after that: the delayed
    // show has come half a second after the model heard.
    void checkDelayedShow()
    {
        if (!pointerOnIcon || !arrivalSeen || !arrivedAt || !settled(*pointerOnIcon, 0.6)
            || trustChangedAt > *arrivedAt)
            return;
        const auto event = windowEventAt.constFind(*pointerOnIcon);
        if (event == windowEventAt.cend() || *event < *arrivedAt || windowsToShow(*pointerOnIcon).isEmpty())
            return;
        EXPECT_TRUE(panelShown()) << "no delayed show for " << pointerOnIcon->toStdString();
    }

    void checkModels()
    {
        for (const auto& model : manager->appArr()) {
            ASSERT_TRUE(model->runningApp());
            EXPECT_FALSE(model->runningApp()->isTerminated())
                << "a model outlived " << model->runningApp()->localizedName().toStdString();
        }
        for (const auto& app : apps) {
            if (app.pids.isEmpty())
                continue;
            int models = 0;
            for (const auto& model : manager->appArr())
                models += model->runningApp() && model->runningApp()->localizedName() == app.name;
            // One model per identifier; an application without one is known by its process.
            const int expected = app.identifier.isEmpty() ? int(app.pids.size()) : 1;
            EXPECT_EQ(models, expected) << app.name.toStdString();
        }
    }

    void checkObservers()
    {
        // A window's observer goes with the window: none is registered on a window that has gone.
        for (const auto& observer : desktop->liveObservers()) {
            for (const auto& element : observer->registeredElements()) {
                // A quit application's observers are inert, and a window that closed while the trust was
                // away stays in its model until the application quits: the reading of windows only adds.
                const auto number = windowNumberOf(element);
                const auto* owner = desktop->application(element.pid());
                if (number && !closedUnseen.contains(*number) && owner && owner->running)
                    EXPECT_TRUE(desktop->window(*number)) << "an observer outlived window " << *number;
            }
        }
    }
    std::optional<quint32> windowNumberOf(const platform::AXUIElement& element)
    {
        const auto it = windowElements.constFind(element);
        return it == windowElements.cend() ? std::nullopt : std::optional<quint32>(it.value());
    }
    void rememberWindowElements()
    {
        for (const auto& app : apps) {
            for (quint32 number : windowsOf(app)) {
                if (!knownWindows.contains(number)) {
                    knownWindows.insert(number);
                    windowElements.insert(desktop->windowElement(number), number);
                }
            }
        }
    }

    // A shown panel is of the application whose icon the tool last saw the pointer come onto (a move it did not
    // see leaves the panel to its hide): every preview is of one of its windows, as the desktop knows them.
    void checkPanelOwner()
    {
        ASSERT_TRUE(lookedAtIcon);
        for (DisplayItem* item : items()) {
            ASSERT_TRUE(item->windowModel());
            const quint32 number = item->windowModel()->windowID();
            if (!desktop->window(number))
                continue; // gone: its preview goes at the next refresh, or stays while the trust is away
            const auto* owner = desktop->application(desktop->windowOwner(number));
            ASSERT_TRUE(owner);
            EXPECT_EQ(owner->name, *lookedAtIcon) << "the panel shows window " << number << " of another application";
        }
    }
    // Once the capture workers have ended, every preview of a window that still exists has its picture.
    void checkEveryPicture()
    {
        for (DisplayItem* item : items()) {
            const quint32 number = item->windowModel() ? item->windowModel()->windowID() : 0;
            if (!desktop->window(number))
                continue;
            EXPECT_FALSE(item->shotView()->image().cgImage().isNull())
                << "the preview of window " << number << " has no picture after the workers ended";
        }
    }

    void checkPanelContents()
    {
        // Only previews of the application whose icon was shown last, each with its own window's picture.
        const auto* shownApp = panel().runningApp().get();
        ASSERT_TRUE(shownApp);
        for (DisplayItem* item : items()) {
            const auto& model = item->windowModel();
            ASSERT_TRUE(model);
            const auto owner = model->app();
            ASSERT_TRUE(owner && owner->runningApp());
            EXPECT_EQ(owner->runningApp()->localizedName(), shownApp->localizedName());
            checkPicture(item);
        }
    }
    void checkPicture(DisplayItem* item)
    {
        const auto* window = desktop->window(item->windowModel()->windowID());
        const QImage picture = item->shotView()->image().cgImage();
        if (!window || window->minimized || picture.isNull() || !window->color.isValid())
            return;
        // Low in the body, away from the title drawn in its middle.
        const QColor seen = picture.pixelColor(picture.width() / 8, picture.height() * 7 / 8);
        const QColor body = window->color;
        const int distance = std::abs(seen.red() - body.red()) + std::abs(seen.green() - body.green())
            + std::abs(seen.blue() - body.blue());
        EXPECT_LT(distance, 40) << "a preview of window " << window->windowNumber << " shows another picture";
    }

    void checkPanelFrame()
    {
        const QRectF frame = panelWindow()->frame(); // bottom-left origin
        const double side = 250;
        const qsizetype n = panel().dataArr().size();
        const double length = n * (side + 10) + 10;
        const int orientation = desktop->scene().dock.orientation;
        if (orientation == 2) {
            EXPECT_DOUBLE_EQ(frame.height(), side + 20);
            EXPECT_DOUBLE_EQ(frame.width(), std::min(1420.0, length));
            EXPECT_GE(frame.left(), 10 - 1e-6);
            EXPECT_LE(frame.right(), 1430 + 1e-6);
        } else {
            // The Dock's thickness as the tool measures it from the Dock's picture.
            const double thickness = PZTool::dockThickness(false);
            EXPECT_DOUBLE_EQ(frame.width(), side + 20);
            EXPECT_DOUBLE_EQ(frame.height(), std::min(880.0, length));
            EXPECT_DOUBLE_EQ(frame.left(), orientation == 3 ? thickness + 10 : 1440 - thickness - 10 - frame.width());
            EXPECT_GE(frame.top(), 10 - 1e-6);
            EXPECT_LE(frame.bottom(), 890 + 1e-6);
        }
    }

    QRandomGenerator random;
    quint64 seed = 0;
    const bool tracing = qEnvironmentVariableIsSet("VELMO_SOAK_TRACE");
    QList<App> apps;
    int windowsMade = 0;
    bool trusted = true;
    std::optional<QString> pointerOnIcon;
    bool pointerInPanel = false;
    std::optional<double> leftAt;
    std::optional<QString> lastIcon; // the icon the pointer last came onto
    std::optional<QString> lookedAtIcon; // the icon the tool last saw the pointer come onto
    bool expectFreshShow = false; // the last step brought the pointer onto an icon whose panel must show
    bool hitTestFaultPending = false; // an injected hit-test error waits for the next looked-at move
    bool workersDone = false; // the last step waited for the capture workers
    bool shownBeforeStep = false;
    int stepKind = 0;
    double trustChangedAt = 0;
    QHash<QString, double> windowEventAt; // by application name
    std::optional<double> arrivedAt; // when the pointer last came onto an icon
    bool arrivalSeen = false; // that arrival was looked at and the pointer has stayed on the icon
    QSet<quint32> knownWindows;
    QSet<quint32> closedUnseen;
    QSet<quint32> openedUnseen;
    QHash<platform::AXUIElement, quint32> windowElements;
};

TEST_F(HoverRoadSoak, TenThousandRandomStepsKeepThePanelsPromises)
{
    seed = envNumber("VELMO_SOAK_SEED", 20261216);
    const int steps = int(envNumber("VELMO_SOAK_STEPS", 10000));
    random.seed(quint32(seed));
    std::printf("soak seed %llu, %d steps\n", static_cast<unsigned long long>(seed), steps);
    buildScene();
    start();
    rememberWindowElements();

    // The heap is read at quiet moments (pointer away, panel hidden, captures done) every 250 steps of the
    // second half. What is in use then still depends on how many windows exist, so the floor is compared:
    // the lowest reading of the last quarter against the lowest of the third. A leak lifts the floor.
    size_t thirdQuarterFloor = SIZE_MAX;
    size_t lastQuarterFloor = SIZE_MAX;
    for (int i = 1; i <= steps; ++i) {
        step();
        rememberWindowElements();
        check(i);
        if (testing::Test::HasFailure())
            break;
        if (i > steps / 2 && i % 250 == 0) {
            const size_t heap = quietHeap();
            size_t& floor = i <= steps * 3 / 4 ? thirdQuarterFloor : lastQuarterFloor;
            floor = std::min(floor, heap);
            if (tracing)
                std::printf("step %d: heap %zu\n", i, heap);
        }
    }
    const size_t largestGrowth = lastQuarterFloor != SIZE_MAX && lastQuarterFloor > thirdQuarterFloor
        ? lastQuarterFloor - thirdQuarterFloor
        : 0;
    std::printf("soak: the heap's floor rose by %zu bytes over the second half\n", largestGrowth);
    EXPECT_LT(largestGrowth, size_t(1) << 20);

    // Nothing is left pending once the pointer has gone, the delayed work has run and the tool's
    // coordinator and onboarding have gone.
    moveTo(QPointF(700, 300));
    advance(2.0);
    finishWorkers();
    EXPECT_FALSE(panelShown());
    DisplayManager::setShared(nullptr);
    manager = nullptr;
    pz::PZPermissionManager::setShared(nullptr);
    finishWorkers();
    advance(2.0);
    EXPECT_EQ(loop().pendingCount(), 0) << "seed " << seed;
}

} // namespace
