#pragma once

// The simulated desktop's scene and everything that changes it: screens, the Dock and its items, applications
// launching, hiding, activating and quitting, their windows opening, moving and closing, permissions, appearance
// and the pointer. Each change is reported once, after it happened (changed()); the services turn changes into
// the platform's notifications. Frames of windows and Dock items are top-left-origin points. Main thread only.

#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Simulated/BundleFolders.h"
#include "Platform/Simulated/Scene.h"
#include "Platform/Simulated/SceneChange.h"

#include <QMap>
#include <QObject>
#include <QSizeF>

#include <memory>

namespace platform::sim {

class SimulatedRunningApplication;

class SceneModel : public QObject {
    Q_OBJECT
public:
    // Builds the scene (bundle folders are written at once); the initial scene is reported as no change.
    explicit SceneModel(const Scene& scene, QObject* parent = nullptr);
    ~SceneModel() override;

    const Scene& scene() const { return scene_; }
    QString rootFolder() const { return bundles_.root(); }
    qint64 dockPid() const { return dockPid_; }
    qint64 finderPid() const;
    qint64 ownPid() const;

    // --- building ---------------------------------------------------------------------------------------
    // Adds an application (its bundle is written at once); a running one appears in the workspace.
    qint64 addApplication(SceneApplication application);
    void addDockItem(SceneDockItem item);
    void setDockOrientation(int orientation);
    void setDockMinimizesToApplication(bool into);
    void setScreens(const QList<ScreenDescription>& screens);
    // Opens a window of a running application, frontmost; its number, or 0.
    quint32 openWindow(qint64 pid, SceneWindow window);
    // Opens a window behind every other, as an application does that opens one without coming forward: its
    // main window stays (the new one becomes main only when it is the application's only window); its
    // number, or 0.
    quint32 openWindowBehind(qint64 pid, SceneWindow window);

    // --- applications -----------------------------------------------------------------------------------
    qint64 launchApplication(const QString& bundleIdentifier, bool finishLaunching = true);
    // As a launch from the Dock or the workspace: the process appears at once and finishes launching half a
    // second later. Its pid, or 0 when the scene has no such application.
    qint64 launchApplicationTakingAMoment(const QString& bundleIdentifier);
    void finishLaunching(qint64 pid);
    void hideApplication(qint64 pid);
    void unhideApplication(qint64 pid);
    void activateApplication(qint64 pid);
    void quitApplication(qint64 pid);
    void setTerminateRefused(qint64 pid, bool refused);
    void setForceTerminateRefused(qint64 pid, bool refused);

    // --- windows ----------------------------------------------------------------------------------------
    void closeWindow(quint32 windowNumber);
    void moveWindow(quint32 windowNumber, const QPointF& topLeft);
    void resizeWindow(quint32 windowNumber, const QSizeF& size);
    void retitleWindow(quint32 windowNumber, const QString& title);
    void minimizeWindow(quint32 windowNumber, bool minimized);
    void setWindowFullScreen(quint32 windowNumber, bool fullScreen);
    void raiseWindow(quint32 windowNumber);
    // The window stays on screen and in the window list, but "AXWindows" no longer reports it.
    void dropWindowFromAXWindows(quint32 windowNumber);
    // What a menu item's shortcut does (quit, close, minimise, hide, new window, full screen); false for a
    // disabled item or one with a submenu.
    bool performMenuItem(qint64 pid, const SceneMenuItem& item);

    // --- the rest of the scene --------------------------------------------------------------------------
    void setAccessibilityTrusted(bool trusted);
    void setScreenRecordingGranted(bool granted);
    void setDarkAppearance(bool dark);
    // An empty name: nobody at the console. useMachineConsoleUser: the real login manager answers again.
    void setConsoleUser(const QString& name, quint32 uid = 501);
    void useMachineConsoleUser();
    // Screen coordinates (bottom-left origin).
    void setMouseLocation(const QPointF& point);

    // --- queries ----------------------------------------------------------------------------------------
    const SceneApplication* application(qint64 pid) const;
    const SceneApplication* applicationByBundleIdentifier(const QString& bundleIdentifier) const;
    const SceneWindow* window(quint32 windowNumber) const;
    qint64 windowOwner(quint32 windowNumber) const;
    // Application windows front to back, the minimised and hidden ones included.
    QList<quint32> windowOrder() const { return zOrder_; }
    bool isWindowOnScreen(quint32 windowNumber) const;
    // The front-most window of the application that is on screen; 0 when none.
    quint32 mainWindowOf(qint64 pid) const;
    // A menu item anywhere in the scene's menus, with its application's pid.
    const SceneMenuItem* menuItem(quint64 id, qint64* ownerPid = nullptr) const;
    RunningApplicationRef runningApplication(qint64 pid) const;
    // The scene's running applications (the Dock among them) in launch order; this process is not one.
    QList<RunningApplicationRef> runningApplications() const;
    // This process.
    RunningApplicationRef currentApplication() const;
    QRectF dockBandRect() const; // top-left-origin points
    QRectF dockWindowFrame() const;
    // A full-screen window in front hides the Dock and the menu bar, as on the platform.
    bool dockHidden() const;
    QRectF primaryScreenFrameTopLeft() const;
    double backingScaleForRect(const QRectF& topLeftRect) const;
    // The same for a copy of the screens, on any thread.
    static double backingScaleForRect(
        const QList<ScreenDescription>& screens, double primaryHeight, const QRectF& topLeftRect);

signals:
    void changed(const platform::sim::SceneChange& change);

private:
    SceneApplication* app(qint64 pid);
    SceneWindow* win(quint32 windowNumber);
    void prepareApplication(SceneApplication& application);
    void assignMenuIds(QList<SceneMenuItem>& items);
    void startDock();
    void layoutDock();
    void placeMinimizedWindowTiles();
    void startRunning(SceneApplication& application, bool finished);
    void setApplicationHidden(SceneApplication& application, bool hidden);
    void setApplicationActive(SceneApplication& application, bool active);
    void bringApplicationWindowsToFront(qint64 pid);
    // Lists a new window of a running application, in front of or behind all others; its number, or 0.
    quint32 addWindow(qint64 pid, SceneWindow window, bool front);
    void report(SceneChange::Kind kind, qint64 pid = 0, quint32 window = 0, RunningApplicationRef application = {});

    Scene scene_;
    BundleFolders bundles_;
    qint64 nextPid_ = 9000001;
    // Far above the numbers the application layer gives its own windows, so that the two never meet.
    quint32 nextWindowNumber_ = 1000100;
    quint64 nextItemId_ = 1;
    qint64 dockPid_ = 0;
    QList<quint32> zOrder_;
    QMap<qint64, std::shared_ptr<SimulatedRunningApplication>> running_;
    QList<qint64> launchOrder_;
    mutable RunningApplicationRef self_;
    bool building_ = true; // the initial scene: applications in the scene's order, nothing reported
};

} // namespace platform::sim
