#pragma once

// The simulated desktop: builds its parts and installs them behind every Desktop interface (Accessibility, window
// server, Dock, workspace, event tap, console user, store review, hot keys,
// event taps, the key path, alert volume, keyboard layouts) and behind the application layer's
// DesktopEnvironment. Each part keeps its own state:
//   model()    the scene and everything that changes it, each change reported once;
//   faults()   fault injection and call counters;
//   outside()  the record of what reached the outside world (opened URLs, settings pages, posted events);
//   input()    the pointer and keyboard, through the application layer's one rule;
//   system()   what the system itself announces;
//   and one class per service (accessibilityService(), windowServerService(), workspaceService(), ...).
// A new service is a class of its own that takes the parts it needs (the model, the faults, the outside world)
// in its constructor; it is made and installed here, and nothing reaches into this class.
// The shorthands at the end are those parts' own methods, for tests.

#include "Platform/Desktop/AXObserver.h"
#include "Platform/Desktop/DesktopEnvironment.h"
#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/OutsideWorld.h"
#include "Platform/Simulated/SceneModel.h"
#include "Platform/Simulated/ToolWindow.h"

#include <memory>

namespace platform::sim {

class SimulatedAccessibility;
class SimulatedAlertVolume;
class SimulatedConsoleUser;
class SimulatedDock;
class SimulatedEventTap;
class SimulatedEventTaps;
class SimulatedHotKeys;
class SimulatedKeyPath;
class SimulatedKeyboardLayouts;
class SimulatedStoreReview;
class SimulatedSystem;
class SimulatedWindowServer;
class SimulatedWorkspace;

class SimulatedDesktop : public DesktopEnvironment {
    Q_OBJECT
public:
    // Builds the scene (bundle folders are written to a private temporary folder). Nothing is installed yet.
    explicit SimulatedDesktop(const Scene& scene = {}, QObject* parent = nullptr);
    ~SimulatedDesktop() override;

    // Installs this desktop behind every interface and writes its appearance setting; the destructor uninstalls.
    void install();
    // The installed simulated desktop, or null.
    static SimulatedDesktop* current();

    // The parts.
    SceneModel& model() { return *model_; }
    const SceneModel& model() const { return *model_; }
    FaultInjector& faults() { return faults_; }
    OutsideWorld& outside() { return outside_; }
    InputRouter& input() { return *input_; }
    SimulatedSystem& system() { return *system_; }
    SimulatedAccessibility& accessibilityService() { return *accessibility_; }
    SimulatedWindowServer& windowServerService() { return *windowServer_; }
    SimulatedWorkspace& workspaceService() { return *workspace_; }
    SimulatedHotKeys& hotKeys() { return *hotKeys_; }
    SimulatedEventTaps& eventTaps() { return *eventTaps_; }
    SimulatedAlertVolume& alertVolume() { return *alertVolume_; }
    SimulatedKeyboardLayouts& keyboardLayouts() { return *keyboardLayouts_; }

    // Session-bus applications join the workspace's list (when a session bus exists). Desktops start with the
    // process-wide default: on, except in test processes, whose neighbours on the shared bus own names too.
    void setSessionBusApplicationsEnabled(bool enabled);
    static void setSessionBusApplicationsEnabledByDefault(bool enabled);
    // The tool's own windows front to back, as the application layer orders them.
    QList<ToolWindow> toolWindows() const;

    // DesktopEnvironment
    QList<ScreenDescription> screens() const override { return model_->scene().screens; }
    bool isDarkAppearance() const override { return model_->scene().darkAppearance; }
    QPointF mouseLocation() const override { return model_->scene().mouseLocation; }
    // The application layer records where its own input put the pointer; nothing is delivered.
    void setMouseLocation(const QPointF& point) override { model_->setMouseLocation(point); }

    // --- shorthands for tests ----------------------------------------------------------------------------
    const Scene& scene() const { return model_->scene(); }
    QString rootFolder() const { return model_->rootFolder(); }
    qint64 dockPid() const { return model_->dockPid(); }
    qint64 finderPid() const { return model_->finderPid(); }
    qint64 ownPid() const { return model_->ownPid(); }
    static QUrl folderURL(const QString& path) { return BundleFolders::folderURL(path); }

    qint64 addApplication(SceneApplication application) { return model_->addApplication(std::move(application)); }
    void addDockItem(SceneDockItem item) { model_->addDockItem(std::move(item)); }
    void setDockMinimizesToApplication(bool into) { model_->setDockMinimizesToApplication(into); }
    void setDockOrientation(int orientation) { model_->setDockOrientation(orientation); }
    void setScreens(const QList<ScreenDescription>& screens) { model_->setScreens(screens); }
    quint32 openWindow(qint64 pid, SceneWindow window) { return model_->openWindow(pid, std::move(window)); }
    quint32 openWindowBehind(qint64 pid, SceneWindow window)
    {
        return model_->openWindowBehind(pid, std::move(window));
    }
    qint64 launchApplication(const QString& bundleIdentifier, bool finishLaunching = true)
    {
        return model_->launchApplication(bundleIdentifier, finishLaunching);
    }
    void finishLaunching(qint64 pid) { model_->finishLaunching(pid); }
    void hideApplication(qint64 pid) { model_->hideApplication(pid); }
    void unhideApplication(qint64 pid) { model_->unhideApplication(pid); }
    void activateApplication(qint64 pid) { model_->activateApplication(pid); }
    void quitApplication(qint64 pid) { model_->quitApplication(pid); }
    void setTerminateRefused(qint64 pid, bool refused) { model_->setTerminateRefused(pid, refused); }
    void setForceTerminateRefused(qint64 pid, bool refused) { model_->setForceTerminateRefused(pid, refused); }
    void closeWindow(quint32 number) { model_->closeWindow(number); }
    void moveWindow(quint32 number, const QPointF& topLeft) { model_->moveWindow(number, topLeft); }
    void resizeWindow(quint32 number, const QSizeF& size) { model_->resizeWindow(number, size); }
    void retitleWindow(quint32 number, const QString& title) { model_->retitleWindow(number, title); }
    void minimizeWindow(quint32 number, bool minimized) { model_->minimizeWindow(number, minimized); }
    void setWindowFullScreen(quint32 number, bool fullScreen) { model_->setWindowFullScreen(number, fullScreen); }
    void raiseWindow(quint32 number) { model_->raiseWindow(number); }
    void dropWindowFromAXWindows(quint32 number) { model_->dropWindowFromAXWindows(number); }
    void setAccessibilityTrusted(bool trusted) { model_->setAccessibilityTrusted(trusted); }
    void setScreenRecordingGranted(bool granted) { model_->setScreenRecordingGranted(granted); }
    // The global domain's "AppleInterfaceStyle" follows, and this process's distributed observers hear
    // "AppleInterfaceThemeChangedNotification" from the system; nothing goes out on the session bus.
    void setDarkAppearance(bool dark) { model_->setDarkAppearance(dark); }
    void setConsoleUser(const QString& name, quint32 uid = 501) { model_->setConsoleUser(name, uid); }
    void useMachineConsoleUser() { model_->useMachineConsoleUser(); }
    void switchSpace();

    const SceneApplication* application(qint64 pid) const { return model_->application(pid); }
    const SceneApplication* applicationByBundleIdentifier(const QString& bundleIdentifier) const
    {
        return model_->applicationByBundleIdentifier(bundleIdentifier);
    }
    const SceneWindow* window(quint32 number) const { return model_->window(number); }
    qint64 windowOwner(quint32 number) const { return model_->windowOwner(number); }
    QList<quint32> windowOrder() const { return model_->windowOrder(); }
    bool isWindowOnScreen(quint32 number) const { return model_->isWindowOnScreen(number); }
    RunningApplicationRef runningApplication(qint64 pid) const { return model_->runningApplication(pid); }
    QList<RunningApplicationRef> runningApplications() const { return model_->runningApplications(); }
    RunningApplicationRef currentApplication() const { return model_->currentApplication(); }
    QRectF dockBandRect() const { return model_->dockBandRect(); }
    QRectF dockWindowFrame() const { return model_->dockWindowFrame(); }
    QRectF primaryScreenFrameTopLeft() const { return model_->primaryScreenFrameTopLeft(); }
    double backingScaleForRect(const QRectF& rect) const { return model_->backingScaleForRect(rect); }

    AXUIElement systemWideElement() const;
    AXUIElement applicationElement(qint64 pid) const;
    AXUIElement windowElement(quint32 windowNumber) const;
    AXUIElement dockItemElement(int index) const;
    // The Accessibility observers that still exist.
    QList<AXObserverRef> liveObservers() const;

    void injectError(const AXUIElement& element, const QString& attribute, AXError error, int times = -1)
    {
        faults_.injectError(element, attribute, error, times);
    }
    void injectHitTestError(AXError error, int times = -1) { faults_.injectHitTestError(error, times); }
    void injectDelay(const AXUIElement& element, const QString& attribute, double seconds)
    {
        faults_.injectDelay(element, attribute, seconds);
    }
    void clearInjections() { faults_.clearInjections(); }
    double blockedSeconds() const { return faults_.blockedSeconds(); }
    int callCount(const QString& operation) const { return faults_.callCount(operation); }
    void resetCounters() { faults_.resetCounters(); }

    const QList<QUrl>& openedURLs() const { return outside_.openedURLs(); }
    std::optional<QString> settingsPage() const { return outside_.settingsPage(); }
    const QList<QUrl>& revealedURLs() const { return outside_.revealedURLs(); }
    const QList<SyntheticMouseEvent>& postedMouseEvents() const { return outside_.postedMouseEvents(); }
    const QStringList& launchedApplicationNames() const { return outside_.launchedApplicationNames(); }
    bool trustPromptShown() const { return outside_.trustPromptShown(); }

signals:
    // The scene changed (for the viewer).
    void sceneChanged();
    // A System Settings page was opened ("com.apple.preference.security?Privacy_ScreenCapture").
    void settingsPageOpened(const QString& page);

private:
    void modelChanged(const SceneChange& change);

    std::unique_ptr<SceneModel> model_;
    FaultInjector faults_;
    OutsideWorld outside_;
    std::unique_ptr<SimulatedSystem> system_;
    std::unique_ptr<SimulatedAccessibility> accessibility_;
    std::unique_ptr<SimulatedWindowServer> windowServer_;
    std::unique_ptr<SimulatedDock> dock_;
    std::unique_ptr<SimulatedWorkspace> workspace_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<SimulatedEventTap> eventTap_;
    std::unique_ptr<SimulatedConsoleUser> consoleUser_;
    std::unique_ptr<SimulatedStoreReview> storeReview_;
    std::unique_ptr<SimulatedHotKeys> hotKeys_;
    std::unique_ptr<SimulatedEventTaps> eventTaps_;
    std::unique_ptr<SimulatedKeyPath> keyPath_;
    std::unique_ptr<SimulatedAlertVolume> alertVolume_;
    std::unique_ptr<SimulatedKeyboardLayouts> keyboardLayouts_;
    bool installed_ = false;
};

} // namespace platform::sim
