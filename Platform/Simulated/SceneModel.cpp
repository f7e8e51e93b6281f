/*
 * Holds the simulated desktop's mutable state — applications and their windows, the Dock, screens,
 * permissions, appearance and console user — and emits changed with a SceneChange after each
 * mutation. Front-to-back window order lives in zOrder_, a list of window numbers kept beside each
 * application's own window list. An application's main window is its frontmost on-screen window in
 * zOrder_. running_ maps each running pid, starting with the Dock, to its RunningApplication
 * object, and launchOrder_ records when each started. Mutators update scene_, relayout the Dock
 * when tiles or screens can change, then report. While building_ is set, reporting is suppressed.
 */
#include "Platform/Simulated/SceneModel.h"

#include "Platform/Desktop/AXNames.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedRunningApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace platform::sim {

namespace {

// An empty character leaves commandCharacter unset, the same as a scene item without "key".
SceneMenuItem item(const QString& title, const QString& character = {}, int modifiers = 0, bool enabled = true)
{
    SceneMenuItem menuItem;
    menuItem.title = title;
    if (!character.isEmpty()) {
        menuItem.commandCharacter = character;
    }
    menuItem.commandModifiers = modifiers;
    menuItem.enabled = enabled;
    return menuItem;
}

// The menus every simulated application has unless its scene gives others.
QList<SceneMenu> standardMenus(const QString& name)
{
    // The key equivalents here are the ones performMenuItem acts on: H hides, Q quits, W closes, M
    // minimizes, N opens a window and control-F toggles full screen. Save is disabled and Export
    // has a submenu, so pressing either returns false.
    SceneMenu appMenu { 0, name, { item("About " + name), item("Hide " + name, "H"), item("Quit " + name, "Q") } };
    SceneMenuItem exportItem = item("Export");
    exportItem.submenu = { item("Export as PDF", "E") };
    SceneMenu file { 0, "File",
        { item("New Window", "N"), item("Close Window", "W"), item("Save", "S", 0, false), exportItem } };
    SceneMenu view { 0, "View", { item("Enter Full Screen", "F", ax::MenuItemModifierControl) } };
    SceneMenu windowMenu { 0, "Window", { item("Minimize", "M"), item("Zoom") } };
    return { appMenu, file, view, windowMenu };
}

} // namespace

// The Dock starts before any application, so it takes the first pid and heads launchOrder_.
SceneModel::SceneModel(const Scene& scene, QObject* parent)
    : QObject(parent)
    , scene_(scene)
{
    if (scene_.screens.isEmpty()) {
        scene_.screens = DesktopEnvironment::defaultScreens();
    }
    startDock();
    // addApplication appends to scene_.applications, so the scene's list is moved aside and
    // re-added one application at a time, each through the same path as later additions.
    QList<SceneApplication> applications = scene_.applications;
    scene_.applications.clear();
    for (SceneApplication& application : applications) {
        addApplication(application);
    }
    // Dock items share the nextItemId_ counter with menus and menu items. Application items
    // already got their path and title from addApplication; folders and Trash get a folder from
    // bundles_.
    for (SceneDockItem& dockItem : scene_.dock.items) {
        dockItem.id = nextItemId_++;
        if (dockItem.kind == DockItemKind::Folder || dockItem.kind == DockItemKind::Trash) {
            dockItem.path = bundles_.itemFolder(dockItem);
        }
    }
    // Run once the items have ids: this places tiles for windows the scene lists as minimized and
    // trims the primary screen's visible frame.
    layoutDock();
    // Each active running application's windows move to the front in scene order, so the last
    // active one in the scene ends frontmost.
    for (const SceneApplication& application : scene_.applications) {
        if (application.active && application.running) {
            bringApplicationWindowsToFront(application.pid);
        }
    }
    building_ = false;
}

// Every remaining running application, the Dock included, is marked terminated, so any holder of a
// shared reference sees it end with the model.
SceneModel::~SceneModel()
{
    for (auto& application : running_) {
        application->setTerminated(true);
    }
}

void SceneModel::report(SceneChange::Kind kind, qint64 pid, quint32 window, RunningApplicationRef application)
{
    if (!building_) {
        emit changed(SceneChange { kind, pid, window, std::move(application) });
    }
}

// 0 when no application has that identifier or it is not running.
qint64 SceneModel::finderPid() const
{
    const SceneApplication* finder = applicationByBundleIdentifier(QStringLiteral("com.apple.finder"));
    return finder && finder->running ? finder->pid : 0;
}

qint64 SceneModel::ownPid() const
{
    return ProcessInfo::shared().processIdentifier();
}

// --- building --------------------------------------------------------------------------------------------

void SceneModel::assignMenuIds(QList<SceneMenuItem>& items)
{
    // Depth-first, so a parent takes its id before the items of its submenu.
    for (SceneMenuItem& menuItem : items) {
        menuItem.id = nextItemId_++;
        assignMenuIds(menuItem.submenu);
    }
}

// pid 0 means not yet assigned. A missing name comes from the identifier's last part ("a.b.Notes"
// gives "Notes"). The icon is always redrawn. Only windows, not windowsOnLaunch, get numbers here;
// launch windows are numbered when opened.
void SceneModel::prepareApplication(SceneApplication& application)
{
    if (application.pid == 0) {
        application.pid = nextPid_++;
    }
    if (application.name.isEmpty()) {
        application.name = application.bundleIdentifier.section(QLatin1Char('.'), -1);
    }
    if (!application.iconColor.isValid()) {
        application.iconColor = SceneRenderer::colorForText(application.bundleIdentifier + application.name);
    }
    application.icon = SceneRenderer::drawIcon(application.name, application.iconColor);
    if (application.menuBar.isEmpty()) {
        application.menuBar = standardMenus(application.name);
    }
    for (SceneMenu& menu : application.menuBar) {
        menu.id = nextItemId_++;
        assignMenuIds(menu.items);
    }
    for (SceneWindow& window : application.windows) {
        if (window.windowNumber == 0) {
            window.windowNumber = nextWindowNumber_++;
        }
    }
}

// The Dock gets a RunningApplication in running_ but no entry in scene_.applications, so app() and
// windowOwner() never find it.
void SceneModel::startDock()
{
    dockPid_ = nextPid_++;
    const QString bundle = bundles_.writeDock();
    RunningApplication::Description d;
    d.processIdentifier = dockPid_;
    d.bundleIdentifier = QStringLiteral("com.apple.dock");
    d.localizedName = QStringLiteral("Dock");
    d.bundleURL = BundleFolders::folderURL(bundle);
    d.executableURL = QUrl::fromLocalFile(bundle + QStringLiteral("/Contents/MacOS/Dock"));
    d.activationPolicy = ActivationPolicy::Prohibited;
    d.launchDate = RunLoop::main().currentDate();
    running_.insert(dockPid_, std::make_shared<SimulatedRunningApplication>(d, this));
    launchOrder_.append(dockPid_);
}

// running is cleared before the entry is stored, so ApplicationAdded describes a stopped
// application; startRunning then sets the flag and reports the launch. Dock items with the same
// bundle identifier take its path and, if untitled, its name. Returns the pid.
qint64 SceneModel::addApplication(SceneApplication application)
{
    prepareApplication(application);
    bundles_.writeApplication(application);
    const bool running = application.running;
    const bool finished = application.finishedLaunching;
    application.running = false;
    scene_.applications.append(application);
    // Nothing is appended between taking this reference and startRunning, so it stays valid for
    // that call.
    SceneApplication& added = scene_.applications.last();
    const qint64 pid = added.pid;
    for (SceneDockItem& dockItem : scene_.dock.items) {
        if (dockItem.kind == DockItemKind::Application && dockItem.bundleIdentifier == added.bundleIdentifier) {
            dockItem.path = added.bundlePath;
            if (dockItem.title.isEmpty()) {
                dockItem.title = added.name;
            }
        }
    }
    report(SceneChange::Kind::ApplicationAdded, pid);
    if (running) {
        startRunning(added, finished);
    }
    return pid;
}

void SceneModel::startRunning(SceneApplication& application, bool finished)
{
    application.running = true;
    application.finishedLaunching = finished;
    // The scene lists applications front to back; a later launch comes to the front.
    if (building_) {
        for (const SceneWindow& window : application.windows) {
            zOrder_.append(window.windowNumber);
        }
    } else {
        for (auto it = application.windows.crbegin(); it != application.windows.crend(); ++it) {
            zOrder_.prepend(it->windowNumber);
        }
    }
    const QString folder = BundleFolders::folderName(application.name);
    RunningApplication::Description d;
    d.processIdentifier = application.pid;
    d.bundleIdentifier
        = application.bundleIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(application.bundleIdentifier);
    d.localizedName = application.name;
    d.icon = application.icon;
    if (application.iOS) {
        // As on the platform, the running iOS application reports its bundle under /private.
        d.bundleURL = QUrl(QStringLiteral("file:///private") + application.bundlePath
            + QStringLiteral("/Wrapper/%1.app/").arg(folder));
        d.executableURL = QUrl(QStringLiteral("file:///private") + application.bundlePath
            + QStringLiteral("/Wrapper/%1.app/%1").arg(folder));
    } else {
        d.bundleURL = BundleFolders::folderURL(application.bundlePath);
        d.executableURL = QUrl::fromLocalFile(application.bundlePath + QStringLiteral("/Contents/MacOS/") + folder);
    }
    d.activationPolicy = application.activationPolicy;
    d.launchDate = RunLoop::main().currentDate();
    d.finishedLaunching = finished;
    auto runningApplication = std::make_shared<SimulatedRunningApplication>(d, this);
    runningApplication->setHidden(application.hidden);
    runningApplication->setActive(application.active);
    running_.insert(application.pid, runningApplication);
    launchOrder_.append(application.pid);
    // The new object travels with the report, so receivers get it without looking it up.
    report(SceneChange::Kind::ApplicationLaunched, application.pid, 0, runningApplication);
}

// Application items take their path and title from a matching application if one exists;
// separators get no path; every other kind gets a folder from bundles_.
void SceneModel::addDockItem(SceneDockItem dockItem)
{
    dockItem.id = nextItemId_++;
    if (dockItem.kind == DockItemKind::Application) {
        if (const SceneApplication* application = applicationByBundleIdentifier(dockItem.bundleIdentifier)) {
            dockItem.path = application->bundlePath;
            if (dockItem.title.isEmpty()) {
                dockItem.title = application->name;
            }
        }
    } else if (dockItem.kind != DockItemKind::Separator) {
        dockItem.path = bundles_.itemFolder(dockItem);
    }
    scene_.dock.items.append(dockItem);
    layoutDock();
    report(SceneChange::Kind::DockChanged);
}

void SceneModel::setDockOrientation(int orientation)
{
    scene_.dock.orientation = orientation;
    // The Dock is relaid out before the report, so receivers see the new frames.
    layoutDock();
    report(SceneChange::Kind::DockChanged);
}

void SceneModel::setDockMinimizesToApplication(bool into)
{
    scene_.dock.minimizeToApplication = into;
    layoutDock();
    report(SceneChange::Kind::DockChanged);
}

// A screen change can move the primary screen, so the Dock and the visible frames are recomputed.
void SceneModel::setScreens(const QList<ScreenDescription>& screens)
{
    scene_.screens = screens;
    layoutDock();
    report(SceneChange::Kind::ScreensChanged);
}

// The primary screen is the one whose frame starts at (0, 0). Without one, the first screen's size
// is placed at the origin; with no screens the result is an empty rectangle.
QRectF SceneModel::primaryScreenFrameTopLeft() const
{
    for (const ScreenDescription& screen : scene_.screens) {
        if (screen.frame.topLeft() == QPointF(0, 0)) {
            return QRectF(0, 0, screen.frame.width(), screen.frame.height());
        }
    }
    return scene_.screens.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), scene_.screens.first().frame.size());
}

double SceneModel::backingScaleForRect(const QRectF& rect) const
{
    return backingScaleForRect(scene_.screens, primaryScreenFrameTopLeft().height(), rect);
}

// Each screen is flipped into top-left coordinates against primaryHeight: a screen at y 0 and 900
// high gives top 0 when primaryHeight is 900. The highest scale among the screens the rect touches
// wins, and a null rect touches all of them. With no match the result is the first screen's scale,
// or 1.0 without screens.
double SceneModel::backingScaleForRect(
    const QList<ScreenDescription>& screens, double primaryHeight, const QRectF& rect)
{
    double best = 0;
    for (const ScreenDescription& screen : screens) {
        const QRectF topLeft(
            screen.frame.x(), primaryHeight - screen.frame.bottom(), screen.frame.width(), screen.frame.height());
        if (rect.isNull() || topLeft.intersects(rect) || topLeft.contains(rect.topLeft())) {
            best = qMax(best, screen.backingScaleFactor);
        }
    }
    return best > 0 ? best : (screens.isEmpty() ? 1.0 : screens.first().backingScaleFactor);
}

// Every placedByDock entry is removed, tiles and the separator this added alike. Tiles still
// wanted keep their old order. New tiles are then appended for windows in zOrder_ from back to
// front, so the rearmost newly minimized window comes first.
void SceneModel::placeMinimizedWindowTiles()
{
    QList<SceneDockItem>& items = scene_.dock.items;
    QList<SceneDockItem> tiles; // the tiles there were, in the order their windows were minimised
    // Walking backwards keeps the remaining indexes valid, and prepending restores the items'
    // original order.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items[i].placedByDock) {
            if (items[i].kind == DockItemKind::MinimizedWindow) {
                tiles.prepend(items[i]);
            }
            items.removeAt(i);
        }
    }
    const auto wantsTile = [&](quint32 number) {
        const SceneWindow* shown = window(number);
        const SceneApplication* owner = application(windowOwner(number));
        // No tiles when minimizing into the application; otherwise a tile needs an existing
        // minimized window whose owner is running.
        return !scene_.dock.minimizeToApplication && shown && shown->minimized && owner && owner->running;
    };
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                    [&](const SceneDockItem& tile) { return !wantsTile(tile.windowNumber); }),
        tiles.end());
    for (auto it = zOrder_.crbegin(); it != zOrder_.crend(); ++it) {
        const bool placed = std::any_of(
            tiles.cbegin(), tiles.cend(), [&](const SceneDockItem& tile) { return tile.windowNumber == *it; });
        if (!placed && wantsTile(*it)) {
            SceneDockItem tile;
            tile.id = nextItemId_++;
            tile.kind = DockItemKind::MinimizedWindow;
            tile.windowNumber = *it;
            tile.placedByDock = true;
            tiles.append(tile);
        }
    }
    for (SceneDockItem& tile : tiles) {
        // Every tile left here passed wantsTile, so its window exists. Titles are refreshed on
        // each layout, which is why retitleWindow relayouts minimized windows.
        tile.title = window(tile.windowNumber)->title;
    }
    if (tiles.isEmpty()) {
        return;
    }
    // Before the Trash, in the part of the Dock after its last separator.
    qsizetype at = items.size();
    // Trailing Trash items are skipped. With [A, separator, B, Trash], at is 3 and a separator
    // already exists before it. With [A, Trash], a new dock-placed separator goes in ahead of the
    // tiles.
    while (at > 0 && items[at - 1].kind == DockItemKind::Trash) {
        --at;
    }
    const bool separated = std::any_of(items.cbegin(), items.cbegin() + at,
        [](const SceneDockItem& item) { return item.kind == DockItemKind::Separator; });
    if (!separated) {
        SceneDockItem separator;
        separator.id = nextItemId_++;
        separator.kind = DockItemKind::Separator;
        separator.placedByDock = true;
        tiles.prepend(separator);
    }
    for (const SceneDockItem& tile : tiles) {
        items.insert(at++, tile);
    }
}

// Items are centred along the primary screen's edge in top-left coordinates. For example, a
// 1440-wide screen with ten items of itemLength 64 and one separator gives length 656 and a start
// of (1440 − 656) / 2 = 392. Separators take 16.
void SceneModel::layoutDock()
{
    placeMinimizedWindowTiles();
    SceneDock& dock = scene_.dock;
    const QRectF screen = primaryScreenFrameTopLeft();
    const bool horizontal = dock.orientation != 3 && dock.orientation != 4;
    double length = 0;
    for (const SceneDockItem& dockItem : dock.items) {
        length += dockItem.kind == DockItemKind::Separator ? 16 : dock.itemLength;
    }
    double along = ((horizontal ? screen.width() : screen.height()) - length) / 2;
    for (SceneDockItem& dockItem : dock.items) {
        const double extent = dockItem.kind == DockItemKind::Separator ? 16 : dock.itemLength;
        if (horizontal) {
            dockItem.frame = QRectF(screen.left() + along, screen.bottom() - dock.thickness, extent, dock.thickness);
        } else if (dock.orientation == 3) {
            dockItem.frame = QRectF(screen.left(), screen.top() + along, dock.thickness, extent);
        } else {
            dockItem.frame = QRectF(screen.right() - dock.thickness, screen.top() + along, dock.thickness, extent);
        }
        along += extent;
    }
    // The visible frame of the primary screen loses the menu bar and the Dock.
    for (ScreenDescription& description : scene_.screens) {
        if (description.frame.topLeft() != QPointF(0, 0)) {
            continue;
        }
        // Screen frames are in bottom-up screen coordinates, so shrinking the height by 25 removes
        // a strip at the top (the menu bar). Raising the QRectF top removes the Dock's strip at
        // the bottom.
        QRectF visible = description.frame.adjusted(0, 0, 0, -25);
        if (horizontal) {
            visible.setTop(visible.top() + dock.thickness);
        } else if (dock.orientation == 3) {
            visible.setLeft(visible.left() + dock.thickness);
        } else {
            visible.setRight(visible.right() - dock.thickness);
        }
        description.visibleFrame = visible;
    }
}

// Only the frontmost on-screen window in zOrder_ decides: the Dock hides exactly when that window
// is full screen.
bool SceneModel::dockHidden() const
{
    for (quint32 number : zOrder_) {
        if (isWindowOnScreen(number)) {
            return window(number)->fullScreen;
        }
    }
    return false;
}

// The union of all item frames, padded by 8 at both ends along the Dock's length; empty with no
// items.
QRectF SceneModel::dockBandRect() const
{
    const SceneDock& dock = scene_.dock;
    if (dock.items.isEmpty()) {
        return {};
    }
    QRectF band;
    for (const SceneDockItem& dockItem : dock.items) {
        band = band.isNull() ? dockItem.frame : band.united(dockItem.frame);
    }
    const bool horizontal = dock.orientation != 3 && dock.orientation != 4;
    return horizontal ? band.adjusted(-8, 0, 8, 0) : band.adjusted(0, -8, 0, 8);
}

// A full-length strip windowThickness deep on the Dock's edge, along the bottom unless orientation
// is 3 or 4.
QRectF SceneModel::dockWindowFrame() const
{
    const SceneDock& dock = scene_.dock;
    const QRectF screen = primaryScreenFrameTopLeft();
    switch (dock.orientation) {
    case 3:
        return QRectF(screen.left(), screen.top(), dock.windowThickness, screen.height());
    case 4:
        return QRectF(screen.right() - dock.windowThickness, screen.top(), dock.windowThickness, screen.height());
    default:
        return QRectF(screen.left(), screen.bottom() - dock.windowThickness, screen.width(), dock.windowThickness);
    }
}

// A window opened in front becomes its application's main window, so both changes are reported;
// nothing is reported if the add failed.
quint32 SceneModel::openWindow(qint64 pid, SceneWindow window)
{
    const quint32 number = addWindow(pid, std::move(window), true);
    if (number) {
        report(SceneChange::Kind::WindowOpened, pid, number);
        report(SceneChange::Kind::MainWindowChanged, pid, number);
    }
    return number;
}

// A window behind others becomes main only when the application had no on-screen window and the
// new window itself counts as on screen. It does not when the window is minimized or the
// application is hidden.
quint32 SceneModel::openWindowBehind(qint64 pid, SceneWindow window)
{
    const bool hadMain = mainWindowOf(pid) != 0;
    const quint32 number = addWindow(pid, std::move(window), false);
    if (number) {
        report(SceneChange::Kind::WindowOpened, pid, number);
        // The application's only window is its main one, wherever it lies.
        if (!hadMain && mainWindowOf(pid) == number) {
            report(SceneChange::Kind::MainWindowChanged, pid, number);
        }
    }
    return number;
}

// Returns 0 and adds nothing for an unknown or stopped pid. A caller-given window number is kept
// as is; 0 takes the next free number.
quint32 SceneModel::addWindow(qint64 pid, SceneWindow window, bool front)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running) {
        return 0;
    }
    if (window.windowNumber == 0) {
        window.windowNumber = nextWindowNumber_++;
    }
    const quint32 number = window.windowNumber;
    if (front) {
        application->windows.prepend(window);
        zOrder_.prepend(number);
    } else {
        application->windows.append(window);
        zOrder_.append(number);
    }
    return number;
}

// --- applications ----------------------------------------------------------------------------------------

qint64 SceneModel::launchApplication(const QString& bundleIdentifier, bool finish)
{
    // The last application with the identifier is taken, whereas applicationByBundleIdentifier
    // returns the first.
    SceneApplication* application = nullptr;
    for (SceneApplication& candidate : scene_.applications) {
        if (candidate.bundleIdentifier == bundleIdentifier) {
            application = &candidate;
        }
    }
    if (!application) {
        return 0;
    }
    // Launching an application that is already running returns its pid and changes nothing.
    if (application->running) {
        return application->pid;
    }
    // Each launch takes a fresh pid, starts unhidden and discards the windows from any earlier
    // run; windowsOnLaunch open only in finishLaunching.
    application->pid = nextPid_++;
    application->hidden = false;
    application->windows.clear();
    startRunning(*application, false);
    const qint64 pid = application->pid;
    if (finish) {
        finishLaunching(pid);
    }
    return pid;
}

// Finishes the launch 0.5 later on the main run loop. The QPointer makes the delayed call do
// nothing if the model is gone by then. An application that was already running gets no delayed
// finish.
qint64 SceneModel::launchApplicationTakingAMoment(const QString& bundleIdentifier)
{
    const SceneApplication* application = applicationByBundleIdentifier(bundleIdentifier);
    if (!application) {
        return 0;
    }
    const bool wasRunning = application->running;
    const qint64 pid = launchApplication(bundleIdentifier, false);
    if (!wasRunning && pid) {
        QPointer<SceneModel> self(this);
        RunLoop::main().after(0.5, [self, pid] {
            if (self) {
                self->finishLaunching(pid);
            }
        });
    }
    return pid;
}

// Runs at most once per launch. windowsOnLaunch open in reverse through openWindow, which puts
// each in front, so the first listed ends frontmost and main before the application is activated.
void SceneModel::finishLaunching(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running || application->finishedLaunching) {
        return;
    }
    application->finishedLaunching = true;
    const QList<SceneWindow> windows = application->windowsOnLaunch;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        openWindow(pid, *it);
    }
    if (auto runningApplication = running_.value(pid)) {
        runningApplication->setFinishedLaunching(true);
    }
    report(SceneChange::Kind::ApplicationFinishedLaunching, pid);
    activateApplication(pid);
}

// Keeps the scene entry and the running object in step. It reports even without a change, so
// callers check the current state first.
void SceneModel::setApplicationHidden(SceneApplication& application, bool hidden)
{
    application.hidden = hidden;
    if (auto runningApplication = running_.value(application.pid)) {
        runningApplication->setHidden(hidden);
    }
    report(hidden ? SceneChange::Kind::ApplicationHidden : SceneChange::Kind::ApplicationShown, application.pid);
}

void SceneModel::setApplicationActive(SceneApplication& application, bool active)
{
    application.active = active;
    if (auto runningApplication = running_.value(application.pid)) {
        runningApplication->setActive(active);
    }
    report(
        active ? SceneChange::Kind::ApplicationActivated : SceneChange::Kind::ApplicationDeactivated, application.pid);
}

// Hiding also deactivates an active application, and no other application is activated in its
// place.
void SceneModel::hideApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running || application->hidden) {
        return;
    }
    setApplicationHidden(*application, true);
    if (application->active) {
        setApplicationActive(*application, false);
    }
}

void SceneModel::unhideApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running || !application->hidden) {
        return;
    }
    setApplicationHidden(*application, false);
}

// A stable partition of zOrder_: this pid's windows move to the front in their relative order, so
// [a1, b1, a2] for a becomes [a1, a2, b1]. A report follows only if the order changed.
void SceneModel::bringApplicationWindowsToFront(qint64 pid)
{
    QList<quint32> mine;
    QList<quint32> others;
    for (quint32 number : zOrder_) {
        (windowOwner(number) == pid ? mine : others).append(number);
    }
    const QList<quint32> before = zOrder_;
    zOrder_ = mine + others;
    // The same windows in a new order; std::equal, since QList's == hands an empty list's null data to memcmp.
    if (!std::equal(zOrder_.cbegin(), zOrder_.cend(), before.cbegin())) {
        report(SceneChange::Kind::WindowOrderChanged, pid);
    }
}

// Windows are raised even when the application is already active. Otherwise every other active
// application is deactivated before this one is activated, so at most one stays active.
void SceneModel::activateApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running) {
        return;
    }
    if (application->hidden) {
        unhideApplication(pid);
    }
    bringApplicationWindowsToFront(pid);
    if (application->active) {
        return;
    }
    for (SceneApplication& other : scene_.applications) {
        if (other.active && other.pid != pid) {
            setApplicationActive(other, false);
        }
    }
    setApplicationActive(*application, true);
}

// A copy of the window list is walked because closeWindow removes from it; each close reports
// WindowClosed. The scene entry keeps its pid and hidden flag, and a later launch takes a new pid.
// The terminated object is still sent with ApplicationQuit.
void SceneModel::quitApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running) {
        return;
    }
    const QList<SceneWindow> windows = application->windows;
    for (const SceneWindow& window : windows) {
        closeWindow(window.windowNumber);
    }
    application = app(pid);
    application->running = false;
    application->active = false;
    application->finishedLaunching = false;
    auto runningApplication = running_.take(pid);
    launchOrder_.removeAll(pid);
    if (runningApplication) {
        runningApplication->setActive(false);
        runningApplication->setTerminated(true);
    }
    report(SceneChange::Kind::ApplicationQuit, pid, 0, runningApplication);
}

// Only stores the flag on the scene entry; an unknown pid is ignored.
void SceneModel::setTerminateRefused(qint64 pid, bool refused)
{
    if (SceneApplication* application = app(pid)) {
        application->refuseTerminate = refused;
    }
}

void SceneModel::setForceTerminateRefused(qint64 pid, bool refused)
{
    if (SceneApplication* application = app(pid)) {
        application->refuseForceTerminate = refused;
    }
}

// --- windows ---------------------------------------------------------------------------------------------

void SceneModel::closeWindow(quint32 windowNumber)
{
    // Whether the window was main is checked before removal, so a successor can be reported
    // afterwards. Closing a minimized window relayouts the Dock to drop its tile.
    const qint64 pid = windowOwner(windowNumber);
    SceneApplication* application = app(pid);
    if (!application) {
        return;
    }
    const bool wasMain = mainWindowOf(pid) == windowNumber;
    bool hadTile = false;
    for (qsizetype i = 0; i < application->windows.size(); ++i) {
        if (application->windows[i].windowNumber == windowNumber) {
            hadTile = application->windows[i].minimized;
            application->windows.removeAt(i);
            break;
        }
    }
    zOrder_.removeAll(windowNumber);
    if (hadTile) {
        layoutDock();
    }
    report(SceneChange::Kind::WindowClosed, pid, windowNumber);
    if (wasMain) {
        if (const quint32 next = mainWindowOf(pid)) {
            report(SceneChange::Kind::MainWindowChanged, pid, next);
        }
    }
}

void SceneModel::moveWindow(quint32 windowNumber, const QPointF& topLeft)
{
    if (SceneWindow* window = win(windowNumber)) {
        // Keeps the size; frames are in top-left coordinates, and no Dock layout depends on them.
        window->frame.moveTopLeft(topLeft);
        report(SceneChange::Kind::WindowMoved, windowOwner(windowNumber), windowNumber);
    }
}

void SceneModel::resizeWindow(quint32 windowNumber, const QSizeF& size)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->frame.setSize(size);
        report(SceneChange::Kind::WindowResized, windowOwner(windowNumber), windowNumber);
    }
}

void SceneModel::retitleWindow(quint32 windowNumber, const QString& title)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->title = title;
        if (window->minimized) {
            layoutDock(); // its tile's title
        }
        report(SceneChange::Kind::WindowRetitled, windowOwner(windowNumber), windowNumber);
    }
}

// Asking for the current state does nothing. The tile is added or removed before the report.
// Restoring also raises the window, which reports either WindowOrderChanged or MainWindowChanged.
void SceneModel::minimizeWindow(quint32 windowNumber, bool minimized)
{
    SceneWindow* window = win(windowNumber);
    if (!window || window->minimized == minimized) {
        return;
    }
    window->minimized = minimized;
    layoutDock(); // its tile comes or goes with this one change
    report(minimized ? SceneChange::Kind::WindowMinimized : SceneChange::Kind::WindowRestored,
        windowOwner(windowNumber), windowNumber);
    if (!minimized) {
        raiseWindow(windowNumber);
    }
}

void SceneModel::setWindowFullScreen(quint32 windowNumber, bool fullScreen)
{
    SceneWindow* window = win(windowNumber);
    if (!window || window->fullScreen == fullScreen) {
        return;
    }
    // Entering saves the frame and fills the primary screen; leaving restores the saved frame only
    // if one was saved.
    window->fullScreen = fullScreen;
    if (fullScreen) {
        window->frameBeforeFullScreen = window->frame;
        window->frame = primaryScreenFrameTopLeft();
    } else if (!window->frameBeforeFullScreen.isNull()) {
        window->frame = window->frameBeforeFullScreen;
    }
    report(SceneChange::Kind::WindowFullScreenChanged, windowOwner(windowNumber), windowNumber);
}

// The window moves to the front of both zOrder_ and its owner's list. The report says the main
// window changed unless this window already was main.
void SceneModel::raiseWindow(quint32 windowNumber)
{
    const qint64 pid = windowOwner(windowNumber);
    SceneApplication* application = app(pid);
    if (!application) {
        return;
    }
    const bool wasMain = mainWindowOf(pid) == windowNumber;
    zOrder_.removeAll(windowNumber);
    zOrder_.prepend(windowNumber);
    for (qsizetype i = 0; i < application->windows.size(); ++i) {
        if (application->windows[i].windowNumber == windowNumber) {
            application->windows.move(i, 0);
            break;
        }
    }
    report(wasMain ? SceneChange::Kind::WindowOrderChanged : SceneChange::Kind::MainWindowChanged, pid, windowNumber);
}

void SceneModel::dropWindowFromAXWindows(quint32 windowNumber)
{
    if (SceneWindow* window = win(windowNumber)) {
        // The window keeps existing and stays in zOrder_; only its AX listing flag changes.
        window->listedInAXWindows = false;
        report(SceneChange::Kind::WindowLeftAXWindows, windowOwner(windowNumber), windowNumber);
    }
}

// Returns false for a disabled item or a submenu holder. Otherwise it returns true, even when the
// key matches no action, as for About or Zoom. Only unmodified Q, W, M, H, N and control-F act.
bool SceneModel::performMenuItem(qint64 pid, const SceneMenuItem& pressed)
{
    if (!pressed.enabled || !pressed.submenu.isEmpty()) {
        return false;
    }
    const QString character = pressed.commandCharacter.value_or(QString());
    const int modifiers = pressed.commandModifiers;
    const quint32 main = mainWindowOf(pid);
    if (modifiers == 0 && character == QLatin1String("Q")) {
        quitApplication(pid);
    } else if (modifiers == 0 && character == QLatin1String("W")) {
        if (main) {
            closeWindow(main);
        }
    } else if (modifiers == 0 && character == QLatin1String("M")) {
        if (main) {
            minimizeWindow(main, true);
        }
    } else if (modifiers == 0 && character == QLatin1String("H")) {
        hideApplication(pid);
    } else if (modifiers == 0 && character == QLatin1String("N")) {
        if (const SceneApplication* owner = application(pid)) {
            SceneWindow window;
            window.title = QStringLiteral("%1 %2").arg(owner->name).arg(owner->windows.size() + 1);
            // Cascades by 30 per existing window: an application named Notes with two windows gets
            // "Notes 3" at (220, 180), sized 720×480.
            window.frame = QRectF(160 + 30 * owner->windows.size(), 120 + 30 * owner->windows.size(), 720, 480);
            openWindow(pid, window);
        }
    } else if (modifiers == ax::MenuItemModifierControl && character == QLatin1String("F")) {
        if (main) {
            setWindowFullScreen(main, !window(main)->fullScreen);
        }
    }
    return true;
}

// --- the rest of the scene -------------------------------------------------------------------------------

void SceneModel::setAccessibilityTrusted(bool trusted)
{
    scene_.permissions.accessibility = trusted;
    report(SceneChange::Kind::PermissionsChanged);
}

void SceneModel::setScreenRecordingGranted(bool granted)
{
    scene_.permissions.screenRecording = granted;
    report(SceneChange::Kind::PermissionsChanged);
}

void SceneModel::setDarkAppearance(bool dark)
{
    scene_.darkAppearance = dark;
    report(SceneChange::Kind::AppearanceChanged);
}

void SceneModel::setConsoleUser(const QString& name, quint32 uid)
{
    scene_.consoleUser = name;
    scene_.consoleUid = uid;
    report(SceneChange::Kind::ConsoleUserChanged);
}

void SceneModel::useMachineConsoleUser()
{
    // Only the name is cleared; consoleUid keeps its last value.
    scene_.consoleUser.reset();
    report(SceneChange::Kind::ConsoleUserChanged);
}

void SceneModel::setMouseLocation(const QPointF& point)
{
    // Unlike the other setters, this emits no change.
    scene_.mouseLocation = point;
}

// --- queries ---------------------------------------------------------------------------------------------

SceneApplication* SceneModel::app(qint64 pid)
{
    // Stopped applications are found too, since they keep their pid; the Dock is not in this list.
    for (SceneApplication& application : scene_.applications) {
        if (application.pid == pid) {
            return &application;
        }
    }
    return nullptr;
}

const SceneApplication* SceneModel::application(qint64 pid) const
{
    // The const lookups share the mutable search through const_cast.
    return const_cast<SceneModel*>(this)->app(pid);
}

const SceneApplication* SceneModel::applicationByBundleIdentifier(const QString& bundleIdentifier) const
{
    for (const SceneApplication& application : scene_.applications) {
        if (application.bundleIdentifier == bundleIdentifier) {
            return &application;
        }
    }
    return nullptr;
}

// Searches only each application's current windows, not windowsOnLaunch.
SceneWindow* SceneModel::win(quint32 windowNumber)
{
    for (SceneApplication& application : scene_.applications) {
        for (SceneWindow& window : application.windows) {
            if (window.windowNumber == windowNumber) {
                return &window;
            }
        }
    }
    return nullptr;
}

const SceneWindow* SceneModel::window(quint32 windowNumber) const
{
    return const_cast<SceneModel*>(this)->win(windowNumber);
}

// 0 when no application owns the number.
qint64 SceneModel::windowOwner(quint32 windowNumber) const
{
    for (const SceneApplication& application : scene_.applications) {
        for (const SceneWindow& window : application.windows) {
            if (window.windowNumber == windowNumber) {
                return application.pid;
            }
        }
    }
    return 0;
}

bool SceneModel::isWindowOnScreen(quint32 windowNumber) const
{
    const SceneApplication* owner = application(windowOwner(windowNumber));
    const SceneWindow* found = window(windowNumber);
    // Full-screen windows count as on screen; minimized windows and windows of hidden or stopped
    // applications do not.
    return owner && found && owner->running && !owner->hidden && !found->minimized;
}

quint32 SceneModel::mainWindowOf(qint64 pid) const
{
    // The first on-screen window of pid in zOrder_, or 0. windowOwner scans every application for
    // each entry.
    for (quint32 number : zOrder_) {
        if (windowOwner(number) == pid && isWindowOnScreen(number)) {
            return number;
        }
    }
    return 0;
}

const SceneMenuItem* SceneModel::menuItem(quint64 id, qint64* ownerPid) const
{
    // A std::function so the lambda can call itself for submenus. Ids come from one counter, so
    // the first match is the only one.
    std::function<const SceneMenuItem*(const QList<SceneMenuItem>&)> search
        = [&](const QList<SceneMenuItem>& items) -> const SceneMenuItem* {
        for (const SceneMenuItem& candidate : items) {
            if (candidate.id == id) {
                return &candidate;
            }
            if (const SceneMenuItem* found = search(candidate.submenu)) {
                return found;
            }
        }
        return nullptr;
    };
    for (const SceneApplication& application : scene_.applications) {
        for (const SceneMenu& menu : application.menuBar) {
            if (const SceneMenuItem* found = search(menu.items)) {
                // ownerPid is written only when an item is found.
                if (ownerPid) {
                    *ownerPid = application.pid;
                }
                return found;
            }
        }
    }
    return nullptr;
}

RunningApplicationRef SceneModel::runningApplication(qint64 pid) const
{
    // The model's own process is answered with the object built by currentApplication, never from
    // running_.
    if (pid == ownPid()) {
        return currentApplication();
    }
    return running_.value(pid);
}

QList<RunningApplicationRef> SceneModel::runningApplications() const
{
    QList<RunningApplicationRef> list;
    // In launch order, Dock first; pids that have quit are gone from launchOrder_ and skipped if
    // absent from running_.
    for (qint64 pid : launchOrder_) {
        if (auto runningApplication = running_.value(pid)) {
            list.append(runningApplication);
        }
    }
    return list;
}

RunningApplicationRef SceneModel::currentApplication() const
{
    // Built on first use and cached in self_. The bundle URL is set only when the executable sits
    // in .app/Contents/MacOS: /X/Y.app/Contents/MacOS/bin gives /X/Y.app.
    if (!self_) {
        RunningApplication::Description d;
        d.processIdentifier = ownPid();
        d.bundleIdentifier = QStringLiteral(VELMO_BUNDLE_IDENTIFIER);
        d.localizedName = QStringLiteral("Velmo Dock");
        const QString executable = QCoreApplication::applicationFilePath();
        d.executableURL = QUrl::fromLocalFile(executable);
        const QString contents = QFileInfo(executable).absolutePath() + QStringLiteral("/..");
        if (QFileInfo(executable).absolutePath().endsWith(QStringLiteral(".app/Contents/MacOS"))) {
            d.bundleURL = BundleFolders::folderURL(QDir::cleanPath(contents + QStringLiteral("/..")));
        }
        d.activationPolicy = ActivationPolicy::Accessory;
        d.launchDate = RunLoop::main().currentDate();
        self_ = std::make_shared<RunningApplication>(d);
    }
    return self_;
}

} // namespace platform::sim
