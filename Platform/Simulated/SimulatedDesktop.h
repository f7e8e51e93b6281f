#pragma once

// The simulated desktop: a scene of screens, the Dock and other applications with their windows and menus,
// installed behind every Desktop interface (Accessibility, window server, Dock, workspace, event tap, console
// user) and behind the application layer's DesktopEnvironment. Actions change the scene and the platform's
// notifications follow a turn of the main run loop later. Tests drive it through the controls below.

#include "Platform/Desktop/AXError.h"
#include "Platform/Desktop/AXObserver.h"
#include "Platform/Desktop/AXUIElement.h"
#include "Platform/Desktop/DesktopEnvironment.h"
#include "Platform/Desktop/EventTap.h"
#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Simulated/Scene.h"
#include "Platform/Simulated/ToolWindow.h"

#include <QHash>
#include <QMap>
#include <QSizeF>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class SessionBusApplications;
}

namespace platform::sim {

class SimulatedAccessibility;
class SimulatedWindowServer;
class SimulatedDock;
class SimulatedWorkspace;
class SimulatedEventTap;
class SimulatedConsoleUser;
class SimulatedRunningApplication;
class InputRouter;
class SimulatedStoreReview;
class SimulatedHotKeys;
class SimulatedEventTaps;
class SimulatedKeyPath;
class SimulatedAlertVolume;
class SimulatedKeyboardLayouts;

class SimulatedDesktop : public DesktopEnvironment {
    Q_OBJECT
public:

    // Builds the scene (bundle folders are written to a private temporary folder). Nothing is installed yet.
    explicit SimulatedDesktop(const Scene& scene = {}, QObject* parent = nullptr);
    ~SimulatedDesktop() override;

    // Installs this desktop behind every interface; the destructor uninstalls it.
    void install();
    // The installed simulated desktop, or null.
    static SimulatedDesktop* current();

    // Session-bus applications join the workspace's list (on by default when a session bus exists).
    void setSessionBusApplicationsEnabled(bool enabled);

    const Scene& scene() const { return scene_; }
    QString rootFolder() const;
    qint64 dockPid() const { return dockPid_; }
    qint64 finderPid() const;
    qint64 ownPid() const;

    // --- building the scene --------------------------------------------------------------------------
    // Adds an application (its bundle is written at once); a running one appears in the workspace.
    qint64 addApplication(SceneApplication application);
    void addDockItem(SceneDockItem item);
    void setDockOrientation(int orientation);
    void setScreens(const QList<ScreenDescription>& screens);
    // Opens a window of a running application, frontmost; its number is returned.
    quint32 openWindow(qint64 pid, SceneWindow window);

    // --- test controls -------------------------------------------------------------------------------
    qint64 launchApplication(const QString& bundleIdentifier, bool finishLaunching = true);
    void finishLaunching(qint64 pid);
    void hideApplication(qint64 pid);
    void unhideApplication(qint64 pid);
    void activateApplication(qint64 pid);
    void quitApplication(qint64 pid);
    void setTerminateRefused(qint64 pid, bool refused);
    void setForceTerminateRefused(qint64 pid, bool refused);

    void closeWindow(quint32 windowNumber);
    void moveWindow(quint32 windowNumber, const QPointF& topLeft);
    void resizeWindow(quint32 windowNumber, const QSizeF& size);
    void retitleWindow(quint32 windowNumber, const QString& title);
    void minimizeWindow(quint32 windowNumber, bool minimized);
    void setWindowFullScreen(quint32 windowNumber, bool fullScreen);
    void raiseWindow(quint32 windowNumber);
    // The window stays on screen and in the window list, but "AXWindows" no longer reports it.
    void dropWindowFromAXWindows(quint32 windowNumber);

    void setAccessibilityTrusted(bool trusted);
    void setScreenRecordingGranted(bool granted);
    // Writes "AppleInterfaceStyle" in the global domain (as install() does for the scene's appearance) and
    // announces "AppleInterfaceThemeChangedNotification" to this process's distributed observers, as the
    // system does; nothing goes out on the session bus.
    void setDarkAppearance(bool dark);
    // An empty name: nobody at the console. useMachineConsoleUser: the real login manager answers again.
    void setConsoleUser(const QString& name, quint32 uid = 501);
    void useMachineConsoleUser() { scene_.consoleUser.reset(); }
    // Posts NSWorkspaceActiveSpaceDidChangeNotification on the workspace's center.
    void switchSpace();

    // The pointer and keyboard.
    InputRouter& input() { return *input_; }

    // Accessibility faults: the call on that element (null: any) for that attribute or action (empty: any)
    // answers `error`; `times` < 0 for good, else that many calls.
    void injectError(const AXUIElement& element, const QString& attribute, AXError error, int times = -1);
    // The hit test answers `error`.
    void injectHitTestError(AXError error, int times = -1);
    // The call takes `seconds`: beyond the messaging timeout it fails with CannotComplete; otherwise the
    // time is added to blockedSeconds() (manual clock) or really waited (system clock).
    void injectDelay(const AXUIElement& element, const QString& attribute, double seconds);
    void clearInjections();
    double blockedSeconds() const { return blockedSeconds_; }

    // Calls per operation, by platform function name (for example "AXUIElementCopyAttributeValue",
    // "AXUIElementCopyAttributeValue:AXWindows", "CGWindowListCopyWindowInfo", "CGWindowListCreateImageFromArray").
    int callCount(const QString& operation) const { return counters_.value(operation); }
    // The Accessibility observers that still exist.
    QList<AXObserverRef> liveObservers() const;
    void resetCounters() { counters_.clear(); }

    // What the tool asked of the outside world.
    const QList<QUrl>& openedURLs() const { return openedURLs_; }
    // The last System Settings page opened ("com.apple.preference.security?Privacy_Accessibility"), if any.
    std::optional<QString> settingsPage() const { return settingsPage_; }
    const QList<QUrl>& revealedURLs() const { return revealedURLs_; }
    const QList<SyntheticMouseEvent>& postedMouseEvents() const { return postedMouseEvents_; }
    const QStringList& launchedApplicationNames() const { return launchedNames_; }
    bool trustPromptShown() const { return trustPrompted_; }

    // The tool's own windows front to back, as the application layer orders them.
    QList<ToolWindow> toolWindows() const;

    // A folder's file URL, with the trailing slash the platform gives folders.
    static QUrl folderURL(const QString& path);

    // --- queries ---------------------------------------------------------------------------------------
    const SceneApplication* application(qint64 pid) const;
    const SceneApplication* applicationByBundleIdentifier(const QString& bundleIdentifier) const;
    const SceneWindow* window(quint32 windowNumber) const;
    qint64 windowOwner(quint32 windowNumber) const;
    // Application windows front to back, the minimised and hidden ones included.
    QList<quint32> windowOrder() const { return zOrder_; }
    bool isWindowOnScreen(quint32 windowNumber) const;
    RunningApplicationRef runningApplication(qint64 pid) const;
    QList<RunningApplicationRef> runningApplications() const;
    RunningApplicationRef currentApplication() const;
    QRectF dockBandRect() const; // top-left-origin points
    QRectF dockWindowFrame() const;
    QRectF primaryScreenFrameTopLeft() const;
    double backingScaleForRect(const QRectF& topLeftRect) const;

    // Elements
    AXUIElement systemWideElement() const;
    AXUIElement applicationElement(qint64 pid) const;
    AXUIElement windowElement(quint32 windowNumber) const;
    AXUIElement dockItemElement(int index) const;
    SimulatedAccessibility& accessibilityService() { return *accessibility_; }
    SimulatedWindowServer& windowServerService() { return *windowServer_; }
    SimulatedHotKeys& hotKeys() { return *hotKeys_; }
    SimulatedEventTaps& eventTaps() { return *eventTaps_; }
    SimulatedAlertVolume& alertVolume() { return *alertVolume_; }
    SimulatedKeyboardLayouts& keyboardLayouts() { return *keyboardLayouts_; }

    // DesktopEnvironment
    QList<ScreenDescription> screens() const override { return scene_.screens; }
    bool isDarkAppearance() const override { return scene_.darkAppearance; }
    QPointF mouseLocation() const override { return scene_.mouseLocation; }
    // The application layer records where its own input put the pointer; nothing is delivered.
    void setMouseLocation(const QPointF& point) override;

signals:
    // The scene changed (for the viewer).
    void sceneChanged();
    // A System Settings page was opened ("com.apple.preference.security?Privacy_ScreenCapture").
    void settingsPageOpened(const QString& page);

private:
    friend class SimulatedAccessibility;
    friend class SimulatedWindowServer;
    friend class SimulatedDock;
    friend class SimulatedWorkspace;
    friend class SimulatedEventTap;
    friend class SimulatedConsoleUser;
    friend class SimulatedRunningApplication;
    friend class SimulatedStoreReview;

    struct Injection {
        AXUIElement element;
        QString attribute;
        AXError error = AXError::Success;
        double delay = 0;
        int times = -1;
    };

    SceneApplication* app(qint64 pid);
    SceneWindow* win(quint32 windowNumber);
    SceneMenuItem* menuItem(quint64 id, qint64* ownerPid = nullptr);
    void prepareApplication(SceneApplication& application);
    void assignMenuIds(QList<SceneMenuItem>& items);
    void writeBundle(SceneApplication& application);
    void writeDockBundle();
    void layoutDock();
    void startRunning(SceneApplication& application, bool finished);
    void count(const QString& operation) { ++counters_[operation]; }
    // Accessibility fault for this call, if any; Success otherwise.
    AXError faultFor(const AXUIElement& element, const QString& attribute, float timeout);

    // Notifications to observers of the owning process; application-wide ones also reach registrations on
    // the application element.
    void notify(const AXUIElement& subject, const QString& notification, bool applicationWide);
    void notifyApplication(qint64 pid, const QString& notification);
    // An application's hidden or active state, in the scene and the workspace, with the notification for it.
    void setApplicationHidden(SceneApplication& application, bool hidden);
    void setApplicationActive(SceneApplication& application, bool active);
    void notifyWindow(quint32 windowNumber, const QString& notification, bool applicationWide = false);
    void registerObserver(const AXObserverRef& observer);
    void workspaceChanged(const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed);
    void bringApplicationWindowsToFront(qint64 pid);
    quint32 mainWindowOf(qint64 pid) const;
    void changed();
    // "AppleInterfaceStyle" in the global domain as the scene's appearance has it.
    void writeAppearanceSetting();
    bool pressMenuItem(qint64 pid, const SceneMenuItem& item);
    bool pressDockItem(const SceneDockItem& item);

    Scene scene_;
    QTemporaryDir root_;
    qint64 nextPid_ = 9000001;
    // Far above the numbers the application layer gives its own windows, so that the two never meet.
    quint32 nextWindowNumber_ = 1000100;
    quint64 nextItemId_ = 1;
    qint64 dockPid_ = 0;
    QList<quint32> zOrder_;
    QMap<qint64, std::shared_ptr<SimulatedRunningApplication>> running_;
    QList<qint64> launchOrder_;
    mutable RunningApplicationRef self_;
    QList<std::weak_ptr<AXObserver>> observers_;
    QList<Injection> injections_;
    std::optional<AXError> hitTestError_;
    int hitTestErrorTimes_ = 0;
    double blockedSeconds_ = 0;
    QHash<QString, int> counters_;
    QList<QUrl> openedURLs_;
    std::optional<QString> settingsPage_;
    QList<QUrl> revealedURLs_;
    QList<SyntheticMouseEvent> postedMouseEvents_;
    QStringList launchedNames_;
    bool trustPrompted_ = false;

    std::unique_ptr<SimulatedAccessibility> accessibility_;
    std::unique_ptr<SimulatedWindowServer> windowServer_;
    std::unique_ptr<SimulatedDock> dock_;
    std::unique_ptr<SimulatedWorkspace> workspace_;
    std::unique_ptr<SimulatedEventTap> eventTap_;
    std::unique_ptr<SimulatedConsoleUser> consoleUser_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<SimulatedStoreReview> storeReview_;
    std::unique_ptr<SimulatedHotKeys> hotKeys_;
    std::unique_ptr<SimulatedEventTaps> eventTaps_;
    std::unique_ptr<SimulatedKeyPath> keyPath_;
    std::unique_ptr<SimulatedAlertVolume> alertVolume_;
    std::unique_ptr<SimulatedKeyboardLayouts> keyboardLayouts_;
    bool installed_ = false;
    bool building_ = true; // the initial scene is no change of the running applications
};

} // namespace platform::sim
