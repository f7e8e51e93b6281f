#pragma once

// The Dock hover coordinator: keeps one ApplicationModel per running application of interest, tests every
// pointer movement against the Dock, and tells the preview panel when to show an application's windows and
// when to hide. One instance for the process, made on first use; tests may install their own. Main thread only.
// Its monitor and delayed-show closures hold it raw: its destructor removes the monitor and cancels the shows.
// The hide debounce, and the handlers it gives the models and the notification centers, hold it through QPointer.

#include "App/AXElementWrapper.h"
#include "App/DockElementWrapper.h"
#include "Main/DisplayManager/ApplicationModel.h"

#include "Platform/AppKit/Event.h"
#include "Platform/Desktop/AXUIElement.h"
#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/RunLoop.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class DockWindowController;

class DisplayManager : public QObject {
    Q_OBJECT
public:
    using AppList = QList<std::shared_ptr<ApplicationModel>>;

    static DisplayManager& shared();
    // The shared instance when one has been made, without making it.
    static DisplayManager* existing();
    // Replaces the shared instance (tests), destroying the one before; null makes a fresh one on next use.
    static void setShared(std::unique_ptr<DisplayManager> manager);

    DisplayManager();
    ~DisplayManager() override;

    const platform::AXUIElement& systemWideUIElementRef() const { return systemWideUIElementRef_; }
    const AppList& appArr() const { return appArr_; }
    const std::optional<AXElementWrapper>& elementWrapper() const { return elementWrapper_; }
    const std::shared_ptr<DockElementWrapper>& dockElement() const { return dockElement_; }
    // The preview panel, made on first use.
    DockWindowController& dockWc();
    bool hasDockWc() const { return dockWc_ != nullptr; }
    bool mouseOnDock() const { return mouseOnDock_; }
    // The debounced hide (0.1 s), made on first use.
    const std::function<void()>& hideDockHandler();

    void start();
    bool isStarted() const { return started_; }
    // The window models of the first model whose application has the same bundle identifier (both present),
    // brought up to date; empty when there is none.
    ApplicationModel::WindowList windows(const platform::RunningApplicationRef& runningApp);
    bool addRunningApp(const platform::RunningApplicationRef& runningApp);
    bool removeRunningApp(const platform::RunningApplicationRef& runningApp);
    void refreshPanel(const std::shared_ptr<ApplicationModel>& model);

    // The pointer road: the monitor's handler. The event goes on unchanged.
    std::optional<platform::Event> handleMouseMoved(const platform::Event& event);
    // The debounced hide's action.
    void hidePanelIfMouseLeft();
    void handleApplicationEvent(const std::shared_ptr<ApplicationModel>& model, ApplicationNotificationType type);
    // The key-value observation of the workspace's running applications.
    void runningApplicationsChanged(
        const QList<platform::RunningApplicationRef>& inserted, const QList<platform::RunningApplicationRef>& removed);
    void activeSpaceDidChange(const platform::Notification& notification);
    void quitIOSAppSucceeded(const platform::Notification& notification);
    void notifyToolExited();
    // The maker's help page about permissions, handed to the onboarding.
    static QString tutorialLink();

private:
    void addNotifications();
    void addMouseMonitors();
    void startOnboarding();
    void showStoredDockItem();
    void showIfStillHovered(const std::shared_ptr<ApplicationModel>& model);
    // Runs `show` after `seconds`, in place of a show still waiting under the same key (an application
    // model or a Dock item); shows under other keys go on waiting.
    void scheduleShow(const QString& key, double seconds, std::function<void()> show);
    // Forgets the stored Dock item and asks for the debounced hide.
    void leaveDock();
    // Whether the pointer may be tested: onboarding not skipped and the process trusted.
    bool roadOpen() const;
    bool isPanelVisible() const;
    // Whether the process is the Dock's (looked up again when it is not the one found last).
    bool isDockProcess(qint64 pid);
    // Whether the model stands for that running application: same bundle identifier, or for applications
    // without one, the same process.
    static bool sameApplication(const platform::RunningApplicationRef& a, const platform::RunningApplicationRef& b);

    platform::AXUIElement systemWideUIElementRef_;
    AppList appArr_;
    std::optional<AXElementWrapper> elementWrapper_;
    std::shared_ptr<DockElementWrapper> dockElement_;
    std::unique_ptr<DockWindowController> dockWc_;
    bool mouseOnDock_ = false;
    std::function<void()> hideDockHandler_;
    std::map<QString, platform::WorkItemRef> pendingShows_;
    bool started_ = false;
    qint64 dockPid_ = 0;
};
