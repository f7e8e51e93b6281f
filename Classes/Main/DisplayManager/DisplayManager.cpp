/*
 * Keeps a model of each running application and shows a preview panel while the pointer rests on
 * an application's Dock item. start() builds models for the applications already running, follows
 * workspace changes, Space switches and the iOS-app quit notification, installs a mouse-moved
 * monitor and starts permission onboarding. Each mouse move hit-tests the system-wide
 * accessibility element: a new Dock application item becomes dockElement_ and elementWrapper_ and
 * goes to the dock view controller, while anything else clears both and arms the debounced hide.
 * Window events of a model re-show a visible panel in place, or else schedule a delayed show in
 * pendingShows_ that runs only if the pointer still rests on that application's item. One instance
 * lives in a function-local unique_ptr, made by shared() or replaced by setShared().
 */
#include "Main/DisplayManager/DisplayManager.h"

#include "App/NotificationNames.h"
#include "App/PZTool.h"
#include "Main/DisplayManager/ApplicationWindowModel.h"
#include "Main/Preview/DockViewController.h"
#include "Main/Preview/DockWindowController.h"

#include "PZKit/Foundation/ApplicationInfo.h"
#include "PZKit/Foundation/ApplicationLifetime.h"
#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/EventMonitors.h"
#include "PZKit/Foundation/NotificationClosures.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "PZKit/Foundation/PZLog.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Foundation/StringFunctions.h"
#include "PZKit/Views/PZPermissionManager.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using platform::RunningApplicationRef;

// An application that does not answer must not hold up pointer handling for seconds.
constexpr float hitTestTimeout = 0.25f;
// Quiet time of the debounced hide check after the pointer leaves a Dock item.
constexpr double hideDelay = 0.1;
// Wait before a show caused by a window event of a model, while the panel is hidden.
constexpr double windowEventShowDelay = 0.5;
// Wait before re-showing the hovered item after its application starts.
constexpr double launchShowDelay = 1.0;

// Subrole of the elements that start a show; Dock elements with any other subrole make the manager
// leave the Dock.
const QString applicationDockItem = QStringLiteral("AXApplicationDockItem");
const QString dockBundleIdentifier = QStringLiteral("com.apple.dock");
const QString safariBundleIdentifier = QStringLiteral("com.apple.Safari");
const QString webContentBundleIdentifier = QStringLiteral("com.apple.WebKit.WebContent");

// Function-local so that shared(), setShared() and existing() all reach the one pointer.
std::unique_ptr<DisplayManager>& installed()
{
    static std::unique_ptr<DisplayManager> manager;
    return manager;
}

// Sends the text to PZLog with this file's name; callers pass a function label and __LINE__.
void log(const char* function, int line, const QString& text)
{
    pz::PZLog({ text }, pz::__PZLogStyle {}, QStringLiteral(__FILE__), QString::fromLatin1(function), line);
}

// Empty for a null application or one without identifier, so two such applications give equal text
// here; used for logs and fixed-identifier checks only.
QString identifierText(const RunningApplicationRef& app)
{
    return app ? app->bundleIdentifier().value_or(QString()) : QString();
}

// Both present and equal.
bool sameIdentifier(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && *a == *b;
}

// Keeps absence apart from an empty text, so sameIdentifier can refuse two missing identifiers.
std::optional<QString> identifierOf(const RunningApplicationRef& app)
{
    return app ? app->bundleIdentifier() : std::nullopt;
}

// The keys of delayed shows. A model is kept alive by its waiting show, so its address stays its own.
QString modelKey(const ApplicationModel& model)
{
    // A model at address 0x1a2b gives "model 1a2b"; the prefixes keep model keys and Dock item
    // keys from ever colliding.
    return QStringLiteral("model ") + QString::number(quintptr(&model), 16);
}

QString dockItemKey(const QString& title)
{
    return QStringLiteral("item ") + title;
}

} // namespace

DisplayManager& DisplayManager::shared()
{
    if (!installed()) {
        installed() = std::make_unique<DisplayManager>();
        // It goes with the application object, while the monitors and services it leaves are still there;
        // left to the exit handlers it would outlive them.
        pz::releaseWithApplication<DisplayManager, installed>();
    }
    return *installed();
}

// Unlike shared(), registers no release with the application object for the manager it installs.
void DisplayManager::setShared(std::unique_ptr<DisplayManager> manager)
{
    // The one before goes first: its monitors and observers end with it.
    installed().reset();
    installed() = std::move(manager);
}

// The system-wide element serves every hit test; its messaging timeout is set later, in start().
DisplayManager::DisplayManager()
    : systemWideUIElementRef_(platform::Accessibility::shared().createSystemWide())
{
}

DisplayManager::~DisplayManager()
{
    // Each waiting show captured this, so all are cancelled before the manager goes; then the
    // workspace signal, monitors and observers owned by it are removed.
    for (const auto& [key, show] : pendingShows_)
        show->cancel();
    disconnect(&platform::Workspace::shared(), nullptr, this, nullptr);
    pz::removeAllEventMonitors(this);
    pz::removeAllNotificationObservers(this);
    pz::removeAllWorkspaceNotificationObservers(this);
}

DisplayManager* DisplayManager::existing()
{
    return installed().get();
}

DockWindowController& DisplayManager::dockWc()
{
    // Made on first use; its window and view controller are read through it and may still be null.
    if (!dockWc_)
        dockWc_ = std::make_unique<DockWindowController>();
    return *dockWc_;
}

const std::function<void()>& DisplayManager::hideDockHandler()
{
    // Built once and kept, so every caller calls the same debounced handler with hideDelay.
    if (!hideDockHandler_) {
        // The check may fall due after this manager was replaced: it holds the manager weakly.
        QPointer<DisplayManager> self(this);
        hideDockHandler_ = pz::Async::debounce(hideDelay, [self] {
            if (self)
                self->hidePanelIfMouseLeft();
        });
    }
    return hideDockHandler_;
}

void DisplayManager::start()
{
    // A second call does nothing, so models and monitors are never added twice.
    if (started_)
        return;
    started_ = true;
    // The hit test gives up quickly on an application that does not answer.
    platform::Accessibility::shared().setMessagingTimeout(systemWideUIElementRef_, hitTestTimeout);

    // Models for what already runs exist before the pointer monitor can ask for them.
    for (const auto& app : platform::Workspace::shared().runningApplications())
        addRunningApp(app);
    connect(&platform::Workspace::shared(), &platform::Workspace::runningApplicationsChanged, this,
        &DisplayManager::runningApplicationsChanged);
    addNotifications();
    addMouseMonitors();
    startOnboarding();
}

void DisplayManager::addNotifications()
{
    // Both observers check the guarded pointer, so a late notification after the manager is gone
    // does nothing.
    QPointer<DisplayManager> self(this);
    pz::observeWorkspaceNotification(this, QString::fromLatin1(platform::WorkspaceNotification::ActiveSpaceDidChange),
        [self](const platform::Notification& notification) {
            if (self)
                self->activeSpaceDidChange(notification);
        });
    pz::observeNotification(
        this, NotificationNames::quitIOSAppSuccess, [self](const platform::Notification& notification) {
            if (self)
                self->quitIOSAppSucceeded(notification);
        });
}

void DisplayManager::addMouseMonitors()
{
    // Captures this without a guard; the destructor removes every monitor registered for this
    // manager. Each path of handleMouseMoved hands the event back.
    pz::addEventMonitor(this, platform::EventMasks::mouseMoved,
        [this](const platform::Event& event) { return handleMouseMoved(event); });
}

QString DisplayManager::tutorialLink()
{
    // The host is a setting of the bundle; the page is the help page about permissions.
    const auto bundle = platform::Bundle::main();
    // An empty or missing bundle setting falls back to the built-in host.
    QString host = bundle ? bundle->objectForInfoDictionaryKey(QStringLiteral("VelmoHelpHost")).toString() : QString();
    if (host.isEmpty())
        host = QStringLiteral("https://www.zerbast71.cn");
    // Trailing slashes are cut so the host and the page path join with exactly one slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/h-col-106.html");
}

void DisplayManager::startOnboarding()
{
    auto& permissions = pz::PZPermissionManager::shared();
    permissions.setTutorialLink(tutorialLink());
    QPointer<DisplayManager> self(this);
    permissions.setQuitHandler([self] {
        if (self)
            self->notifyToolExited();
    });
    // Onboarding asks for accessibility and screen capture; its quit handler posts
    // toolAppHasExited through the distributed centre.
    permissions.startMonitor({ pz::PZPermissionModel::make(pz::PZPermissionAuthType::accessibility,
                                   pz::localized(QStringLiteral("Accessibility permission usage instructions"))),
                                 pz::PZPermissionModel::make(pz::PZPermissionAuthType::screenCapture,
                                     pz::localized(QStringLiteral("Screen recording permission usage instructions"))) },
        8);
}

void DisplayManager::notifyToolExited()
{
    pz::PZCFNotificationCenter::shared().post(NotificationNames::toolAppHasExited);
}

bool DisplayManager::roadOpen() const
{
    // Read on every mouse move: previews work only while onboarding is not skipped and
    // accessibility is trusted.
    return !pz::PZPermissionManager::isSkipped() && pz::PZPermissionManager::shared().accessibilityIsTrusted();
}

bool DisplayManager::isDockProcess(qint64 pid)
{
    // The cached Dock process id is read again only when the asked pid differs from it or is not
    // positive. Cache 301: asking 301 answers true with no lookup; asking 512 looks up, keeps 301
    // and answers false. With no Dock running the cache stays 0 and every answer is false.
    if (pid != dockPid_ || pid <= 0) {
        dockPid_ = 0;
        for (const auto& app :
            platform::Workspace::shared().runningApplicationsWithBundleIdentifier(dockBundleIdentifier))
            dockPid_ = app->processIdentifier();
    }
    return pid > 0 && pid == dockPid_;
}

bool DisplayManager::isPanelVisible() const
{
    // Creates neither the controller nor the window; false until they exist.
    auto* window = dockWc_ ? dockWc_->window() : nullptr;
    return window && window->isVisible();
}

bool DisplayManager::sameApplication(const RunningApplicationRef& a, const RunningApplicationRef& b)
{
    if (!a || !b)
        return false;
    const auto idA = a->bundleIdentifier();
    const auto idB = b->bundleIdentifier();
    // When either has an identifier the identifiers decide, so one present and one missing never
    // match.
    if (idA || idB)
        return sameIdentifier(idA, idB);
    // Without identifiers only the process tells applications apart.
    return a->processIdentifier() == b->processIdentifier();
}

ApplicationModel::WindowList DisplayManager::windows(const RunningApplicationRef& runningApp)
{
    // Applications without identifier match no model and get an empty list; a null runningApp
    // never reaches the dereference, since a match needs an identifier.
    const auto identifier = identifierOf(runningApp);
    for (const auto& model : appArr_) {
        if (!sameIdentifier(identifierOf(model->runningApp()), identifier))
            continue;
        // The model's process has quit and another of the application runs: the model follows it now (its
        // windows' last events may come before the workspace tells of the quit).
        if (model->runningApp()->isTerminated() && !runningApp->isTerminated())
            model->replaceRunningApp(runningApp);
        else
            model->getWindows();
        return model->windows();
    }
    return {};
}

bool DisplayManager::addRunningApp(const RunningApplicationRef& runningApp)
{
    if (!runningApp)
        return false;
    const QString identifier = identifierText(runningApp);
    const QString own = pz::appBundleIdentifier();
    // Skips this tool, the visual-support agent, WebKit helper processes, applications prohibited
    // from activating and terminated ones.
    if ((!own.isEmpty() && identifier == own)
        || identifier == QStringLiteral("com.apple.accessibility.AXVisualSupportAgent")
        || identifier.startsWith(QStringLiteral("com.apple.WebKit"))
        || runningApp->activationPolicy() == platform::ActivationPolicy::Prohibited || runningApp->isTerminated())
        return false;
    // Returns true only when a new model is added; a known application just refreshes its windows.
    for (const auto& model : appArr_) {
        // An application without identifier is known by its process: one model each, however often it is
        // reported.
        if (sameIdentifier(identifierOf(model->runningApp()), runningApp->bundleIdentifier())
            || (!runningApp->bundleIdentifier() && sameApplication(model->runningApp(), runningApp))) {
            model->getWindows();
            return false;
        }
    }

    auto model = ApplicationModel::create(runningApp);
    QPointer<DisplayManager> self(this);
    model->setNotificationHandler(
        [self](const std::shared_ptr<ApplicationModel>& model, ApplicationNotificationType type) {
            if (self)
                self->handleApplicationEvent(model, type);
        });
    appArr_.append(model);
    log("addRunningApp(_:)", __LINE__, QStringLiteral("添加 app ") + model->description());

    // The launched application carries the title of the stored Dock item: that item is shown again
    // after launchShowDelay, keyed by title so repeated launches keep one show.
    if (dockElement_ && dockElement_->title() && *dockElement_->title() == runningApp->localizedName())
        scheduleShow(dockItemKey(*dockElement_->title()), launchShowDelay, [this] { showStoredDockItem(); });
    return true;
}

bool DisplayManager::removeRunningApp(const RunningApplicationRef& runningApp)
{
    bool removed = false;
    // Iterates a copy because removeOne changes appArr_; every matching model is removed and
    // refreshed, which may schedule a show that keeps the removed model alive until it runs.
    const AppList models = appArr_;
    for (const auto& model : models) {
        if (!sameApplication(model->runningApp(), runningApp))
            continue;
        appArr_.removeOne(model);
        log("removeRunningApp(_:)", __LINE__, QStringLiteral("移除app ") + identifierText(runningApp));
        refreshPanel(model);
        removed = true;
    }
    return removed;
}

void DisplayManager::runningApplicationsChanged(
    const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed)
{
    // The whole list of models is checked against what runs now, not only the removed entries.
    if (!removed.isEmpty()) {
        const auto running = platform::Workspace::shared().runningApplications();
        const AppList models = appArr_;
        for (const auto& model : models) {
            RunningApplicationRef found;
            for (const auto& app : running) {
                if (app && app->activationPolicy() != platform::ActivationPolicy::Prohibited
                    && sameApplication(app, model->runningApp())) {
                    found = app;
                    break;
                }
            }
            // Another process of the application still runs while the model's own has quit: the model
            // follows the one that runs, in place, so that a panel showing the application stays up.
            if (found && model->runningApp()->isTerminated()) {
                model->replaceRunningApp(found);
                refreshPanel(model);
                continue;
            }
            if (found)
                continue;
            const auto& app = model->runningApp();
            log("observeValue(forKeyPath:of:change:context:)", __LINE__,
                QStringLiteral("关闭了 ") + (app ? app->localizedName() : QString()) + QStringLiteral(" App -> ")
                    + identifierText(app));
            removeRunningApp(app);
        }
    }
    for (const auto& app : inserted) {
        if (!app)
            continue;
        log("observeValue(forKeyPath:of:change:context:)", __LINE__,
            QStringLiteral("打开了 ") + app->localizedName() + QStringLiteral(" App -> ") + identifierText(app));
        addRunningApp(app);
        // A web-content process starting makes the model whose identifier is
        // safariBundleIdentifier read its windows again, at most one such model.
        if (identifierText(app) != webContentBundleIdentifier)
            continue;
        for (const auto& model : appArr_) {
            if (identifierText(model->runningApp()) == safariBundleIdentifier) {
                model->getWindows();
                break;
            }
        }
    }
}

void DisplayManager::activeSpaceDidChange(const platform::Notification&)
{
    log("activeSpaceDidChange(_:)", __LINE__, QStringLiteral("Space 切换"));
    // Window lists depend on the active Space, so each model reads its windows again.
    const AppList models = appArr_;
    for (const auto& model : models)
        model->getWindows();
}

void DisplayManager::quitIOSAppSucceeded(const platform::Notification& notification)
{
    log("quitIOSAppSucceeded(_:)", __LINE__,
        QStringLiteral("通过代码退出 iOS app：")
            + pz::PZLogDescription(notification.userInfo.value(QStringLiteral("app"))));
    // The same reset as leaveDock, plus an immediate hide instead of waiting for the debounce; the
    // controller may be null.
    mouseOnDock_ = false;
    elementWrapper_.reset();
    dockElement_.reset();
    pz::callStored(hideDockHandler());
    if (auto* controller = dockWc().dockVc())
        controller->hidePanel();
}

void DisplayManager::leaveDock()
{
    // Clearing the stored item makes the debounced check hide the panel, unless the pointer is
    // then inside the panel.
    mouseOnDock_ = false;
    elementWrapper_.reset();
    dockElement_.reset();
    pz::callStored(hideDockHandler());
}

std::optional<platform::Event> DisplayManager::handleMouseMoved(const platform::Event& event)
{
    if (!roadOpen()) {
        // The road stopped (trust revoked, onboarding skipped): a panel still up would never hide.
        if (mouseOnDock_ || elementWrapper_ || isPanelVisible()) {
            mouseOnDock_ = false;
            elementWrapper_.reset();
            dockElement_.reset();
            if (isPanelVisible())
                dockWc().dockVc()->hidePanel();
        }
        return event;
    }

    // Any window of this tool under the pointer means the pointer is not on the Dock.
    const QPointF location = platform::EventMonitor::mouseLocation();
    // Over the tool's own windows there is no Dock item to find.
    if (platform::Application::shared().windowAtPoint(location)) {
        leaveDock();
        return event;
    }

    // The flipped point is the one the accessibility hit test takes.
    const QPointF point = PZTool::flip(location);
    platform::AXUIElement element;
    const platform::AXError error = platform::Accessibility::shared().copyElementAtPosition(
        systemWideUIElementRef_, float(point.x()), float(point.y()), &element);
    if (error != platform::AXError::Success || element.isNull()) {
        log("handleMouseMoved(_:)", __LINE__,
            QStringLiteral("获取鼠标处的元素失败: ") + QString::number(platform::toInt(error)));
        leaveDock();
        return event;
    }

    // Still the item of the last show: its title is the stored one, so the same-title rule holds without
    // reading anything.
    if (elementWrapper_ && elementWrapper_->element() == element) {
        mouseOnDock_ = true;
        return event;
    }

    // Only the Dock's own elements are Dock items: anything else is left without asking it.
    if (!isDockProcess(element.pid())) {
        leaveDock();
        return event;
    }
    AXElementWrapper wrapper(element);
    // Any subrole other than applicationDockItem, a missing one included, leaves the Dock.
    if (wrapper.stringValue(platform::ax::Subrole).value_or(QString()) != applicationDockItem) {
        leaveDock();
        return event;
    }

    auto record = std::make_shared<DockElementWrapper>();
    record->setTitle(wrapper.stringValue(platform::ax::Title).value_or(QString()));
    record->setUrl(wrapper.url());
    record->setSize(wrapper.size());
    record->setPosition(wrapper.position());
    record->setDockPosition(PZTool::dockPosition());

    // Another element with the title already shown keeps the current show without calling show
    // again.
    if (elementWrapper_
        && elementWrapper_->stringValue(platform::ax::Title).value_or(QString())
            == record->title().value_or(QString())) {
        mouseOnDock_ = true;
        return event;
    }

    // Stored before the show so later scheduled shows and showIfStillHovered use this record.
    dockElement_ = record;
    elementWrapper_ = wrapper;
    log("handleMouseMoved(_:)", __LINE__, QStringLiteral("开始显示dock栏窗口: ") + record->title().value_or(QString()));
    if (auto* controller = dockWc().dockVc())
        controller->show(record);
    mouseOnDock_ = true;
    return event;
}

void DisplayManager::hidePanelIfMouseLeft()
{
    // Runs from the debounced handler: the panel stays while the pointer is on the Dock or inside
    // the panel; dockWc_ exists here because the panel is visible.
    if (mouseOnDock_ || !isPanelVisible())
        return;
    auto* controller = dockWc_->dockVc();
    if (controller && !controller->isMouseEnter())
        controller->hidePanel();
}

void DisplayManager::handleApplicationEvent(
    const std::shared_ptr<ApplicationModel>& model, ApplicationNotificationType type)
{
    // Only window creation, removal and main-window changes touch the panel; other events are
    // ignored.
    switch (type) {
    case ApplicationNotificationType::windowCreated:
    case ApplicationNotificationType::mainWindowChanged:
    case ApplicationNotificationType::windowRemoved:
        refreshPanel(model);
        break;
    default:
        break;
    }
}

void DisplayManager::refreshPanel(const std::shared_ptr<ApplicationModel>& model)
{
    if (!model)
        return;
    // The controller is dereferenced before the window check, so it must exist once a window does.
    auto& controller = *dockWc().dockVc();
    auto* window = dockWc().window();
    if (!window)
        return;
    // A visible panel is rebuilt only when it shows this model's application; another
    // application's panel is left alone.
    if (window->isVisible()) {
        const auto shown = controller.dockElement();
        const auto identifier = identifierOf(model->runningApp());
        if (shown && identifier && shown->bundleIdentifier() == *identifier)
            controller.show(shown);
        return;
    }
    // The closure holds the model, keeping its address and so its key its own until the show runs.
    scheduleShow(modelKey(*model), windowEventShowDelay, [this, model] { showIfStillHovered(model); });
}

void DisplayManager::scheduleShow(const QString& key, double seconds, std::function<void()> show)
{
    // Several events in a row of one application give one show: the newest. Another application's events
    // leave it waiting.
    auto& pending = pendingShows_[key];
    if (pending)
        pending->cancel();
    // Shared so the closure can compare itself with the current entry and erase only when it is
    // still the newest.
    auto item = std::make_shared<platform::WorkItemRef>();
    *item = pz::Async::mainAfter(seconds, [this, key, item, show = std::move(show)] {
        const auto found = pendingShows_.find(key);
        if (found != pendingShows_.end() && found->second == *item)
            pendingShows_.erase(found);
        show();
    });
    pending = *item;
}

void DisplayManager::showStoredDockItem()
{
    // leaveDock clears dockElement_, so nothing shows once the pointer has left the Dock.
    if (dockElement_)
        dockWc().dockVc()->show(dockElement_);
}

void DisplayManager::showIfStillHovered(const std::shared_ptr<ApplicationModel>& model)
{
    const auto identifier = identifierOf(model->runningApp());
    // Shows only while the pointer is still on a Dock item whose bundle identifier is this
    // model's.
    if (mouseOnDock_ && dockElement_ && identifier && *identifier == dockElement_->bundleIdentifier())
        dockWc().dockVc()->show(dockElement_);
}
