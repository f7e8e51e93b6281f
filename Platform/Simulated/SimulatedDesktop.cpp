#include "Platform/Simulated/SimulatedDesktop.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/ConsoleUser.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/StoreReview.h"
#include "Platform/Desktop/ServiceSlot.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserAccounts.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/ElementHandle.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedConsoleUser.h"
#include "Platform/Simulated/SimulatedDock.h"
#include "Platform/Simulated/SimulatedStoreReview.h"
#include "Platform/Simulated/SimulatedAlertVolume.h"
#include "Platform/Simulated/SimulatedEventTaps.h"
#include "Platform/Simulated/SimulatedHotKeys.h"
#include "Platform/Simulated/SimulatedKeyPath.h"
#include "Platform/Simulated/SimulatedKeyboardLayouts.h"
#include "Platform/Simulated/SimulatedEventTap.h"
#include "Platform/Simulated/SimulatedRunningApplication.h"
#include "Platform/Simulated/SimulatedWindowServer.h"
#include "Platform/Simulated/SimulatedWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

namespace platform::sim {

namespace {

SimulatedDesktop*& installedDesktop()
{
    static SimulatedDesktop* desktop = nullptr;
    return desktop;
}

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

QUrl SimulatedDesktop::folderURL(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!url.path().endsWith(QLatin1Char('/'))) {
        url.setPath(url.path() + QLatin1Char('/'));
    }
    return url;
}

SimulatedDesktop::SimulatedDesktop(const Scene& scene, QObject* parent)
    : scene_(scene)
{
    setParent(parent);
    if (scene_.screens.isEmpty()) {
        scene_.screens = DesktopEnvironment::screens();
    }
    accessibility_ = std::make_unique<SimulatedAccessibility>(*this);
    windowServer_ = std::make_unique<SimulatedWindowServer>(*this);
    dock_ = std::make_unique<SimulatedDock>(*this);
    eventTap_ = std::make_unique<SimulatedEventTap>(*this);
    consoleUser_ = std::make_unique<SimulatedConsoleUser>(*this);
    storeReview_ = std::make_unique<SimulatedStoreReview>(*this);
    hotKeys_ = std::make_unique<SimulatedHotKeys>();
    eventTaps_ = std::make_unique<SimulatedEventTaps>();
    keyPath_ = std::make_unique<SimulatedKeyPath>(*eventTaps_, *hotKeys_);
    alertVolume_ = std::make_unique<SimulatedAlertVolume>();
    keyboardLayouts_ = std::make_unique<SimulatedKeyboardLayouts>();
    workspace_ = std::make_unique<SimulatedWorkspace>(*this);
    input_ = std::make_unique<InputRouter>(*this);

    writeDockBundle();
    QList<SceneApplication> applications = scene_.applications;
    scene_.applications.clear();
    for (SceneApplication& application : applications) {
        addApplication(application);
    }
    for (SceneDockItem& dockItem : scene_.dock.items) {
        dockItem.id = nextItemId_++;
        if (dockItem.kind == DockItemKind::Folder || dockItem.kind == DockItemKind::Trash) {
            if (dockItem.path.isEmpty() || !QFileInfo(dockItem.path).isAbsolute()) {
                const QString name = dockItem.kind == DockItemKind::Trash ? QStringLiteral(".Trash") : dockItem.title;
                dockItem.path = root_.filePath(name);
            }
            QDir().mkpath(dockItem.path);
        }
    }
    layoutDock();
    for (const SceneApplication& application : scene_.applications) {
        if (application.active && application.running) {
            bringApplicationWindowsToFront(application.pid);
        }
    }
    building_ = false;
}

SimulatedDesktop::~SimulatedDesktop()
{
    if (installed_) {
        if (ServiceSlot<Accessibility>::get() == accessibility_.get())
            Accessibility::install(nullptr);
        if (ServiceSlot<WindowServer>::get() == windowServer_.get())
            WindowServer::install(nullptr);
        if (ServiceSlot<Dock>::get() == dock_.get())
            Dock::install(nullptr);
        if (ServiceSlot<StoreReview>::get() == storeReview_.get())
            StoreReview::install(nullptr);
        if (ServiceSlot<HotKeys>::get() == hotKeys_.get())
            HotKeys::install(nullptr);
        if (ServiceSlot<EventTaps>::get() == eventTaps_.get())
            EventTaps::install(nullptr);
        if (ServiceSlot<KeyPath>::get() == keyPath_.get())
            KeyPath::install(nullptr);
        if (ServiceSlot<AudioServices>::get() == alertVolume_.get())
            AudioServices::install(nullptr);
        if (ServiceSlot<KeyboardLayouts>::get() == keyboardLayouts_.get())
            KeyboardLayouts::install(nullptr);
        if (ServiceSlot<EventTap>::get() == eventTap_.get())
            EventTap::install(nullptr);
        if (ServiceSlot<ConsoleUser>::get() == consoleUser_.get())
            ConsoleUser::install(nullptr);
        if (ServiceSlot<Workspace>::get() == workspace_.get())
            Workspace::install(nullptr);
        if (&DesktopEnvironment::current() == this)
            DesktopEnvironment::install(nullptr);
    }
    if (installedDesktop() == this) {
        installedDesktop() = nullptr;
    }
    for (auto& application : running_) {
        application->setTerminated(true);
    }
}

void SimulatedDesktop::install()
{
    Accessibility::install(accessibility_.get());
    WindowServer::install(windowServer_.get());
    Dock::install(dock_.get());
    EventTap::install(eventTap_.get());
    ConsoleUser::install(consoleUser_.get());
    StoreReview::install(storeReview_.get());
    HotKeys::install(hotKeys_.get());
    EventTaps::install(eventTaps_.get());
    KeyPath::install(keyPath_.get());
    AudioServices::install(alertVolume_.get());
    KeyboardLayouts::install(keyboardLayouts_.get());
    Workspace::install(workspace_.get());
    DesktopEnvironment::install(this);
    installedDesktop() = this;
    // The setting says what the scene shows, from the start.
    writeAppearanceSetting();
    installed_ = true;
    // The application layer follows the installed environment from its next use on; use it now, so that
    // global monitors hear this desktop from the first movement.
    Application::shared();
}

SimulatedDesktop* SimulatedDesktop::current()
{
    return installedDesktop();
}

void SimulatedDesktop::setSessionBusApplicationsEnabled(bool enabled)
{
    workspace_->setSessionBusEnabled(enabled);
}

QString SimulatedDesktop::rootFolder() const
{
    return root_.path();
}

qint64 SimulatedDesktop::finderPid() const
{
    const SceneApplication* finder = applicationByBundleIdentifier(QStringLiteral("com.apple.finder"));
    return finder && finder->running ? finder->pid : 0;
}

qint64 SimulatedDesktop::ownPid() const
{
    return ProcessInfo::shared().processIdentifier();
}

// --- scene building ------------------------------------------------------------------------------------

void SimulatedDesktop::assignMenuIds(QList<SceneMenuItem>& items)
{
    for (SceneMenuItem& menuItem : items) {
        menuItem.id = nextItemId_++;
        assignMenuIds(menuItem.submenu);
    }
}

void SimulatedDesktop::prepareApplication(SceneApplication& application)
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

void SimulatedDesktop::writeBundle(SceneApplication& application)
{
    const QString bundle = root_.filePath(QStringLiteral("Applications/%1.app").arg(application.name));
    application.bundlePath = bundle;
    QVariantMap info { { "CFBundleIdentifier", application.bundleIdentifier }, { "CFBundleName", application.name },
        { "CFBundleDisplayName", application.name }, { "CFBundleShortVersionString", application.version },
        { "CFBundleVersion", application.version }, { "CFBundleExecutable", application.name },
        { "CFBundlePackageType", "APPL" } };
    if (application.iOS) {
        // An iOS application run on the Mac: the real bundle sits inside a wrapper folder.
        QDir().mkpath(bundle + QStringLiteral("/Wrapper/%1.app").arg(application.name));
        PropertyList::write(bundle + QStringLiteral("/Wrapper/iTunesMetadata.plist"),
            QVariantMap { { "softwareVersionBundleId", application.bundleIdentifier }, { "itemName", application.name },
                { "bundleShortVersionString", application.version } },
            PropertyList::Format::Xml, false);
        PropertyList::write(bundle + QStringLiteral("/Wrapper/%1.app/Info.plist").arg(application.name), info,
            PropertyList::Format::Xml, false);
        return;
    }
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    PropertyList::write(bundle + QStringLiteral("/Contents/Info.plist"), info, PropertyList::Format::Xml, false);
    QFile executable(bundle + QStringLiteral("/Contents/MacOS/") + application.name);
    if (executable.open(QIODevice::WriteOnly)) {
        executable.close();
        executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    application.icon.save(bundle + QStringLiteral("/Contents/Resources/AppIcon.png"));
}

void SimulatedDesktop::writeDockBundle()
{
    dockPid_ = nextPid_++;
    const QString bundle = root_.filePath(QStringLiteral("System/Library/CoreServices/Dock.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    PropertyList::write(bundle + QStringLiteral("/Contents/Info.plist"),
        QVariantMap {
            { "CFBundleIdentifier", "com.apple.dock" }, { "CFBundleName", "Dock" }, { "CFBundleExecutable", "Dock" } },
        PropertyList::Format::Xml, false);
    QFile(bundle + QStringLiteral("/Contents/MacOS/Dock")).open(QIODevice::WriteOnly);
    RunningApplication::Description d;
    d.processIdentifier = dockPid_;
    d.bundleIdentifier = QStringLiteral("com.apple.dock");
    d.localizedName = QStringLiteral("Dock");
    d.bundleURL = folderURL(bundle);
    d.executableURL = QUrl::fromLocalFile(bundle + QStringLiteral("/Contents/MacOS/Dock"));
    d.activationPolicy = ActivationPolicy::Prohibited;
    d.launchDate = RunLoop::main().currentDate();
    running_.insert(dockPid_, std::make_shared<SimulatedRunningApplication>(d, this));
    launchOrder_.append(dockPid_);
}

qint64 SimulatedDesktop::addApplication(SceneApplication application)
{
    prepareApplication(application);
    writeBundle(application);
    const bool running = application.running;
    const bool finished = application.finishedLaunching;
    application.running = false;
    scene_.applications.append(application);
    SceneApplication& added = scene_.applications.last();
    if (running) {
        startRunning(added, finished);
    }
    for (SceneDockItem& dockItem : scene_.dock.items) {
        if (dockItem.kind == DockItemKind::Application && dockItem.bundleIdentifier == added.bundleIdentifier) {
            dockItem.path = added.bundlePath;
            if (dockItem.title.isEmpty()) {
                dockItem.title = added.name;
            }
        }
    }
    changed();
    return added.pid;
}

void SimulatedDesktop::startRunning(SceneApplication& application, bool finished)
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
    RunningApplication::Description d;
    d.processIdentifier = application.pid;
    d.bundleIdentifier
        = application.bundleIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(application.bundleIdentifier);
    d.localizedName = application.name;
    d.icon = application.icon;
    if (application.iOS) {
        // As on the platform, the running iOS application reports its bundle under /private.
        d.bundleURL = QUrl(QStringLiteral("file:///private") + application.bundlePath
            + QStringLiteral("/Wrapper/%1.app/").arg(application.name));
        d.executableURL = QUrl(QStringLiteral("file:///private") + application.bundlePath
            + QStringLiteral("/Wrapper/%1.app/%1").arg(application.name));
    } else {
        d.bundleURL = folderURL(application.bundlePath);
        d.executableURL
            = QUrl::fromLocalFile(application.bundlePath + QStringLiteral("/Contents/MacOS/") + application.name);
    }
    d.activationPolicy = application.activationPolicy;
    d.launchDate = RunLoop::main().currentDate();
    d.finishedLaunching = finished;
    auto runningApplication = std::make_shared<SimulatedRunningApplication>(d, this);
    runningApplication->setHidden(application.hidden);
    runningApplication->setActive(application.active);
    running_.insert(application.pid, runningApplication);
    launchOrder_.append(application.pid);
    workspaceChanged({ runningApplication }, {});
}

void SimulatedDesktop::addDockItem(SceneDockItem dockItem)
{
    dockItem.id = nextItemId_++;
    if (dockItem.kind == DockItemKind::Application) {
        if (const SceneApplication* application = applicationByBundleIdentifier(dockItem.bundleIdentifier)) {
            dockItem.path = application->bundlePath;
            if (dockItem.title.isEmpty()) {
                dockItem.title = application->name;
            }
        }
    } else if (dockItem.kind != DockItemKind::Separator && dockItem.path.isEmpty()) {
        dockItem.path
            = root_.filePath(dockItem.kind == DockItemKind::Trash ? QStringLiteral(".Trash") : dockItem.title);
        QDir().mkpath(dockItem.path);
    }
    scene_.dock.items.append(dockItem);
    layoutDock();
    changed();
}

void SimulatedDesktop::setDockOrientation(int orientation)
{
    scene_.dock.orientation = orientation;
    layoutDock();
    changed();
}

void SimulatedDesktop::setScreens(const QList<ScreenDescription>& screens)
{
    scene_.screens = screens;
    layoutDock();
    emit screensChanged();
    changed();
}

QRectF SimulatedDesktop::primaryScreenFrameTopLeft() const
{
    for (const ScreenDescription& screen : scene_.screens) {
        if (screen.frame.topLeft() == QPointF(0, 0)) {
            return QRectF(0, 0, screen.frame.width(), screen.frame.height());
        }
    }
    return scene_.screens.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), scene_.screens.first().frame.size());
}

double SimulatedDesktop::backingScaleForRect(const QRectF& rect) const
{
    const double primaryHeight = primaryScreenFrameTopLeft().height();
    double best = 0;
    for (const ScreenDescription& screen : scene_.screens) {
        const QRectF topLeft(
            screen.frame.x(), primaryHeight - screen.frame.bottom(), screen.frame.width(), screen.frame.height());
        if (rect.isNull() || topLeft.intersects(rect) || topLeft.contains(rect.topLeft())) {
            best = qMax(best, screen.backingScaleFactor);
        }
    }
    return best > 0 ? best : (scene_.screens.isEmpty() ? 1.0 : scene_.screens.first().backingScaleFactor);
}

void SimulatedDesktop::layoutDock()
{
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
        QRectF visible = description.frame.adjusted(0, 0, 0, -25);
        if (horizontal) {
            visible.setBottom(visible.bottom());
            visible.setTop(visible.top() + dock.thickness);
        } else if (dock.orientation == 3) {
            visible.setLeft(visible.left() + dock.thickness);
        } else {
            visible.setRight(visible.right() - dock.thickness);
        }
        description.visibleFrame = visible;
    }
}

QRectF SimulatedDesktop::dockBandRect() const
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

QRectF SimulatedDesktop::dockWindowFrame() const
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

quint32 SimulatedDesktop::openWindow(qint64 pid, SceneWindow window)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running) {
        return 0;
    }
    if (window.windowNumber == 0) {
        window.windowNumber = nextWindowNumber_++;
    }
    const quint32 number = window.windowNumber;
    application->windows.prepend(window);
    zOrder_.prepend(number);
    notifyWindow(number, QString::fromLatin1(ax::WindowCreated), true);
    notifyWindow(number, QString::fromLatin1(ax::MainWindowChanged), true);
    notifyWindow(number, QString::fromLatin1(ax::FocusedWindowChanged), true);
    changed();
    return number;
}

// --- test controls -------------------------------------------------------------------------------------

qint64 SimulatedDesktop::launchApplication(const QString& bundleIdentifier, bool finish)
{
    SceneApplication* application = nullptr;
    for (SceneApplication& candidate : scene_.applications) {
        if (candidate.bundleIdentifier == bundleIdentifier) {
            application = &candidate;
        }
    }
    if (!application) {
        return 0;
    }
    if (application->running) {
        return application->pid;
    }
    application->pid = nextPid_++;
    application->hidden = false;
    application->windows.clear();
    startRunning(*application, false);
    const qint64 pid = application->pid;
    if (finish) {
        finishLaunching(pid);
    }
    changed();
    return pid;
}

void SimulatedDesktop::finishLaunching(qint64 pid)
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
    activateApplication(pid);
}

void SimulatedDesktop::setApplicationHidden(SceneApplication& application, bool hidden)
{
    application.hidden = hidden;
    if (auto runningApplication = running_.value(application.pid)) {
        runningApplication->setHidden(hidden);
    }
    notifyApplication(application.pid, QString::fromLatin1(hidden ? ax::ApplicationHidden : ax::ApplicationShown));
}

void SimulatedDesktop::setApplicationActive(SceneApplication& application, bool active)
{
    application.active = active;
    if (auto runningApplication = running_.value(application.pid)) {
        runningApplication->setActive(active);
    }
    notifyApplication(
        application.pid, QString::fromLatin1(active ? ax::ApplicationActivated : ax::ApplicationDeactivated));
}

void SimulatedDesktop::hideApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running || application->hidden) {
        return;
    }
    setApplicationHidden(*application, true);
    if (application->active) {
        setApplicationActive(*application, false);
    }
    changed();
}

void SimulatedDesktop::unhideApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running || !application->hidden) {
        return;
    }
    setApplicationHidden(*application, false);
    changed();
}

void SimulatedDesktop::bringApplicationWindowsToFront(qint64 pid)
{
    QList<quint32> mine;
    QList<quint32> others;
    for (quint32 number : zOrder_) {
        (windowOwner(number) == pid ? mine : others).append(number);
    }
    zOrder_ = mine + others;
}

void SimulatedDesktop::activateApplication(qint64 pid)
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
        changed();
        return;
    }
    for (SceneApplication& other : scene_.applications) {
        if (other.active && other.pid != pid) {
            setApplicationActive(other, false);
        }
    }
    setApplicationActive(*application, true);
    changed();
}

void SimulatedDesktop::quitApplication(qint64 pid)
{
    SceneApplication* application = app(pid);
    if (!application || !application->running) {
        return;
    }
    const QList<SceneWindow> windows = application->windows;
    for (const SceneWindow& window : windows) {
        closeWindow(window.windowNumber);
    }
    notify(applicationElement(pid), QString::fromLatin1(ax::UIElementDestroyed), false);
    application = app(pid);
    application->running = false;
    application->active = false;
    application->finishedLaunching = false;
    auto runningApplication = running_.take(pid);
    launchOrder_.removeAll(pid);
    if (runningApplication) {
        runningApplication->setActive(false);
        runningApplication->setTerminated(true);
        workspaceChanged({}, { runningApplication });
    }
    changed();
}

void SimulatedDesktop::setTerminateRefused(qint64 pid, bool refused)
{
    if (SceneApplication* application = app(pid)) {
        application->refuseTerminate = refused;
    }
}

void SimulatedDesktop::setForceTerminateRefused(qint64 pid, bool refused)
{
    if (SceneApplication* application = app(pid)) {
        application->refuseForceTerminate = refused;
    }
}

void SimulatedDesktop::closeWindow(quint32 windowNumber)
{
    const qint64 pid = windowOwner(windowNumber);
    SceneApplication* application = app(pid);
    if (!application) {
        return;
    }
    const bool wasMain = mainWindowOf(pid) == windowNumber;
    // The element is still named in the notification, though it no longer answers.
    notifyWindow(windowNumber, QString::fromLatin1(ax::UIElementDestroyed));
    for (qsizetype i = 0; i < application->windows.size(); ++i) {
        if (application->windows[i].windowNumber == windowNumber) {
            application->windows.removeAt(i);
            break;
        }
    }
    zOrder_.removeAll(windowNumber);
    if (wasMain) {
        if (const quint32 next = mainWindowOf(pid)) {
            notifyWindow(next, QString::fromLatin1(ax::MainWindowChanged), true);
            notifyWindow(next, QString::fromLatin1(ax::FocusedWindowChanged), true);
        }
    }
    changed();
}

void SimulatedDesktop::moveWindow(quint32 windowNumber, const QPointF& topLeft)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->frame.moveTopLeft(topLeft);
        notifyWindow(windowNumber, QString::fromLatin1(ax::WindowMoved));
        changed();
    }
}

void SimulatedDesktop::resizeWindow(quint32 windowNumber, const QSizeF& size)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->frame.setSize(size);
        notifyWindow(windowNumber, QString::fromLatin1(ax::WindowResized));
        changed();
    }
}

void SimulatedDesktop::retitleWindow(quint32 windowNumber, const QString& title)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->title = title;
        notifyWindow(windowNumber, QString::fromLatin1(ax::TitleChanged));
        changed();
    }
}

void SimulatedDesktop::minimizeWindow(quint32 windowNumber, bool minimized)
{
    SceneWindow* window = win(windowNumber);
    if (!window || window->minimized == minimized) {
        return;
    }
    window->minimized = minimized;
    notifyWindow(windowNumber, QString::fromLatin1(minimized ? ax::WindowMiniaturized : ax::WindowDeminiaturized));
    if (!minimized) {
        raiseWindow(windowNumber);
    }
    changed();
}

void SimulatedDesktop::setWindowFullScreen(quint32 windowNumber, bool fullScreen)
{
    SceneWindow* window = win(windowNumber);
    if (!window || window->fullScreen == fullScreen) {
        return;
    }
    window->fullScreen = fullScreen;
    if (fullScreen) {
        window->frameBeforeFullScreen = window->frame;
        window->frame = primaryScreenFrameTopLeft();
    } else if (!window->frameBeforeFullScreen.isNull()) {
        window->frame = window->frameBeforeFullScreen;
    }
    notifyWindow(windowNumber, QString::fromLatin1(ax::WindowMoved));
    notifyWindow(windowNumber, QString::fromLatin1(ax::WindowResized));
    changed();
}

void SimulatedDesktop::raiseWindow(quint32 windowNumber)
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
    if (!wasMain) {
        notifyWindow(windowNumber, QString::fromLatin1(ax::MainWindowChanged), true);
        notifyWindow(windowNumber, QString::fromLatin1(ax::FocusedWindowChanged), true);
    }
    changed();
}

void SimulatedDesktop::dropWindowFromAXWindows(quint32 windowNumber)
{
    if (SceneWindow* window = win(windowNumber)) {
        window->listedInAXWindows = false;
    }
}

void SimulatedDesktop::setAccessibilityTrusted(bool trusted)
{
    scene_.permissions.accessibility = trusted;
}
void SimulatedDesktop::setScreenRecordingGranted(bool granted)
{
    scene_.permissions.screenRecording = granted;
}

void SimulatedDesktop::writeAppearanceSetting()
{
    const QString domain = QString::fromLatin1(UserDefaults::globalDomainName);
    QVariantMap global = UserDefaults::persistentDomainForName(domain);
    const QString key = QStringLiteral("AppleInterfaceStyle");
    if (scene_.darkAppearance == (global.value(key) == QLatin1String("Dark"))) {
        return;
    }
    if (scene_.darkAppearance) {
        global.insert(key, QStringLiteral("Dark"));
    } else {
        global.remove(key);
    }
    UserDefaults::setPersistentDomain(global, domain);
}

void SimulatedDesktop::setDarkAppearance(bool dark)
{
    scene_.darkAppearance = dark;
    writeAppearanceSetting();
    // The system's announcement reaches this process only: test processes beside it share the session bus.
    DistributedNotification announcement;
    announcement.name = QStringLiteral("AppleInterfaceThemeChangedNotification");
    announcement.senderUid = UserAccounts::realUserID();
    announcement.senderPid = dockPid_;
    DistributedCenter::shared().deliverFromSystem(announcement);
    emit appearanceChanged();
    changed();
}

void SimulatedDesktop::setConsoleUser(const QString& name, quint32 uid)
{
    scene_.consoleUser = name;
    scene_.consoleUid = uid;
}

void SimulatedDesktop::switchSpace()
{
    RunLoop::main().post([] {
        Workspace::shared().notificationCenter().post(QString::fromLatin1(WorkspaceNotification::ActiveSpaceDidChange));
    });
}

// --- pointer and keys ----------------------------------------------------------------------------------

QList<ToolWindow> SimulatedDesktop::toolWindows() const
{
    // The application layer's one ordered list; the simulated desktop only turns its frames around.
    QList<ToolWindow> windows;
    const double height = primaryScreenFrameTopLeft().height();
    for (const OnScreenWindow& entry : Application::shared().onScreenWindows()) {
        const QRectF f = entry.frame;
        windows.append({ entry, QRectF(f.x(), height - f.y() - f.height(), f.width(), f.height()) });
    }
    return windows;
}

void SimulatedDesktop::setMouseLocation(const QPointF& point)
{
    scene_.mouseLocation = point;
    DesktopEnvironment::mouse_ = point;
}

// --- faults --------------------------------------------------------------------------------------------

void SimulatedDesktop::injectError(const AXUIElement& element, const QString& attribute, AXError error, int times)
{
    injections_.append({ element, attribute, error, 0, times });
}

void SimulatedDesktop::injectHitTestError(AXError error, int times)
{
    hitTestError_ = error;
    hitTestErrorTimes_ = times;
}

void SimulatedDesktop::injectDelay(const AXUIElement& element, const QString& attribute, double seconds)
{
    injections_.append({ element, attribute, AXError::Success, seconds, -1 });
}

void SimulatedDesktop::clearInjections()
{
    injections_.clear();
    hitTestError_.reset();
}

AXError SimulatedDesktop::faultFor(const AXUIElement& element, const QString& attribute, float timeout)
{
    for (qsizetype i = 0; i < injections_.size(); ++i) {
        Injection& injection = injections_[i];
        const bool elementMatches = injection.element.isNull() || injection.element == element;
        const bool attributeMatches = injection.attribute.isEmpty() || injection.attribute == attribute;
        if (!elementMatches || !attributeMatches || injection.times == 0) {
            continue;
        }
        if (injection.times > 0) {
            --injection.times;
        }
        if (injection.delay > 0) {
            if (injection.delay > timeout) {
                return AXError::CannotComplete;
            }
            blockedSeconds_ += injection.delay;
            if (!RunLoop::main().isManual()) {
                QThread::msleep(ulong(injection.delay * 1000));
            }
            continue;
        }
        return injection.error;
    }
    return AXError::Success;
}

// --- notifications -------------------------------------------------------------------------------------

QList<AXObserverRef> SimulatedDesktop::liveObservers() const
{
    QList<AXObserverRef> live;
    for (const auto& weak : observers_) {
        if (auto observer = weak.lock()) {
            live.append(observer);
        }
    }
    return live;
}

void SimulatedDesktop::registerObserver(const AXObserverRef& observer)
{
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& weak) { return weak.expired(); }),
        observers_.end());
    observers_.append(observer);
}

void SimulatedDesktop::notify(const AXUIElement& subject, const QString& notification, bool applicationWide)
{
    const AXUIElement applicationElementOfSubject = applicationElement(subject.pid());
    for (const auto& weak : observers_) {
        auto observer = weak.lock();
        if (!observer || observer->pid() != subject.pid()) {
            continue;
        }
        if (applicationWide && subject != applicationElementOfSubject) {
            observer->post(applicationElementOfSubject, subject, notification);
        }
        observer->post(subject, subject, notification);
    }
}

void SimulatedDesktop::notifyApplication(qint64 pid, const QString& notification)
{
    notify(applicationElement(pid), notification, true);
}

void SimulatedDesktop::notifyWindow(quint32 windowNumber, const QString& notification, bool applicationWide)
{
    notify(windowElement(windowNumber), notification, applicationWide);
}

void SimulatedDesktop::workspaceChanged(
    const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed)
{
    if (!building_) {
        workspace_->deliverChange(inserted, removed);
    }
}

void SimulatedDesktop::changed()
{
    emit sceneChanged();
}

// --- queries -------------------------------------------------------------------------------------------

SceneApplication* SimulatedDesktop::app(qint64 pid)
{
    for (SceneApplication& application : scene_.applications) {
        if (application.pid == pid) {
            return &application;
        }
    }
    return nullptr;
}

const SceneApplication* SimulatedDesktop::application(qint64 pid) const
{
    return const_cast<SimulatedDesktop*>(this)->app(pid);
}

const SceneApplication* SimulatedDesktop::applicationByBundleIdentifier(const QString& bundleIdentifier) const
{
    for (const SceneApplication& application : scene_.applications) {
        if (application.bundleIdentifier == bundleIdentifier) {
            return &application;
        }
    }
    return nullptr;
}

SceneWindow* SimulatedDesktop::win(quint32 windowNumber)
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

const SceneWindow* SimulatedDesktop::window(quint32 windowNumber) const
{
    return const_cast<SimulatedDesktop*>(this)->win(windowNumber);
}

qint64 SimulatedDesktop::windowOwner(quint32 windowNumber) const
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

bool SimulatedDesktop::isWindowOnScreen(quint32 windowNumber) const
{
    const SceneApplication* owner = application(windowOwner(windowNumber));
    const SceneWindow* found = window(windowNumber);
    return owner && found && owner->running && !owner->hidden && !found->minimized;
}

quint32 SimulatedDesktop::mainWindowOf(qint64 pid) const
{
    for (quint32 number : zOrder_) {
        if (windowOwner(number) == pid && isWindowOnScreen(number)) {
            return number;
        }
    }
    return 0;
}

SceneMenuItem* SimulatedDesktop::menuItem(quint64 id, qint64* ownerPid)
{
    std::function<SceneMenuItem*(QList<SceneMenuItem>&)> search = [&](QList<SceneMenuItem>& items) -> SceneMenuItem* {
        for (SceneMenuItem& candidate : items) {
            if (candidate.id == id) {
                return &candidate;
            }
            if (SceneMenuItem* found = search(candidate.submenu)) {
                return found;
            }
        }
        return nullptr;
    };
    for (SceneApplication& application : scene_.applications) {
        for (SceneMenu& menu : application.menuBar) {
            if (SceneMenuItem* found = search(menu.items)) {
                if (ownerPid) {
                    *ownerPid = application.pid;
                }
                return found;
            }
        }
    }
    return nullptr;
}

RunningApplicationRef SimulatedDesktop::runningApplication(qint64 pid) const
{
    if (pid == ownPid()) {
        return currentApplication();
    }
    return running_.value(pid);
}

QList<RunningApplicationRef> SimulatedDesktop::runningApplications() const
{
    QList<RunningApplicationRef> list;
    for (qint64 pid : launchOrder_) {
        if (auto runningApplication = running_.value(pid)) {
            list.append(runningApplication);
        }
    }
    return list;
}

RunningApplicationRef SimulatedDesktop::currentApplication() const
{
    if (!self_) {
        RunningApplication::Description d;
        d.processIdentifier = ownPid();
        d.bundleIdentifier = QStringLiteral(VELMO_BUNDLE_IDENTIFIER);
        d.localizedName = QStringLiteral("Velmo Dock");
        const QString executable = QCoreApplication::applicationFilePath();
        d.executableURL = QUrl::fromLocalFile(executable);
        const QString contents = QFileInfo(executable).absolutePath() + QStringLiteral("/..");
        if (QFileInfo(executable).absolutePath().endsWith(QStringLiteral(".app/Contents/MacOS"))) {
            d.bundleURL = folderURL(QDir::cleanPath(contents + QStringLiteral("/..")));
        }
        d.activationPolicy = ActivationPolicy::Accessory;
        d.launchDate = RunLoop::main().currentDate();
        self_ = std::make_shared<RunningApplication>(d);
    }
    return self_;
}

AXUIElement SimulatedDesktop::systemWideElement() const
{
    return AXUIElement(0, ElementHandle::encode(ElementKind::SystemWide, 0));
}

AXUIElement SimulatedDesktop::applicationElement(qint64 pid) const
{
    return AXUIElement(pid, ElementHandle::encode(ElementKind::Application, 0));
}

AXUIElement SimulatedDesktop::windowElement(quint32 windowNumber) const
{
    return AXUIElement(windowOwner(windowNumber), ElementHandle::encode(ElementKind::Window, windowNumber));
}

AXUIElement SimulatedDesktop::dockItemElement(int index) const
{
    if (index < 0 || index >= scene_.dock.items.size()) {
        return {};
    }
    return AXUIElement(dockPid_, ElementHandle::encode(ElementKind::DockItem, scene_.dock.items[index].id));
}

// --- actions through Accessibility -----------------------------------------------------------------------

bool SimulatedDesktop::pressMenuItem(qint64 pid, const SceneMenuItem& pressed)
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
        const SceneApplication* owner = application(pid);
        SceneWindow window;
        window.title = QStringLiteral("%1 %2").arg(owner->name).arg(owner->windows.size() + 1);
        window.frame = QRectF(160 + 30 * owner->windows.size(), 120 + 30 * owner->windows.size(), 720, 480);
        openWindow(pid, window);
    } else if (modifiers == ax::MenuItemModifierControl && character == QLatin1String("F")) {
        if (main) {
            setWindowFullScreen(main, !window(main)->fullScreen);
        }
    }
    return true;
}

bool SimulatedDesktop::pressDockItem(const SceneDockItem& dockItem)
{
    if (dockItem.kind != DockItemKind::Application) {
        revealedURLs_.append(folderURL(dockItem.path));
        return true;
    }
    const SceneApplication* target = applicationByBundleIdentifier(dockItem.bundleIdentifier);
    if (!target) {
        return false;
    }
    if (target->running) {
        activateApplication(target->pid);
        return true;
    }
    // A launch takes a moment: the process appears, then finishes launching a little later.
    const qint64 pid = launchApplication(dockItem.bundleIdentifier, false);
    QPointer<SimulatedDesktop> self(this);
    RunLoop::main().after(0.5, [self, pid] {
        if (self) {
            self->finishLaunching(pid);
        }
    });
    return true;
}

} // namespace platform::sim
