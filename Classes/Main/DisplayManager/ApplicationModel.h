#pragma once

// One running application seen through Accessibility: its element, an observer for seven application events,
// and the list of its windows worth a preview. Shared ownership: held as std::shared_ptr (by the coordinator
// and by pending delayed refreshes); its window models hold it weakly. A QObject so that notifications can
// carry it and it can follow the running application's finishedLaunching. Main thread only.

#include "App/AXElementWrapper.h"
#include "Main/DisplayManager/ApplicationNotificationType.h"

#include "Platform/Desktop/AXObserver.h"
#include "Platform/Desktop/RunningApplication.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ApplicationWindowModel;

class ApplicationModel : public QObject, public std::enable_shared_from_this<ApplicationModel> {
    Q_OBJECT
public:
    using NotificationHandler
        = std::function<void(const std::shared_ptr<ApplicationModel>&, ApplicationNotificationType)>;
    using WindowList = QList<std::shared_ptr<ApplicationWindowModel>>;

    // The model of one running application: follows its launch, installs the observer, reads the windows.
    static std::shared_ptr<ApplicationModel> create(platform::RunningApplicationRef runningApp);
    ~ApplicationModel() override;

    const platform::RunningApplicationRef& runningApp() const { return runningApp_; }
    const std::optional<AXElementWrapper>& elementWrapper() const { return elementWrapper_; }
    const WindowList& windows() const { return windows_; }
    const NotificationHandler& notificationHandler() const { return notificationHandler_; }
    void setNotificationHandler(NotificationHandler handler) { notificationHandler_ = std::move(handler); }
    const platform::AXObserverRef& observer() const { return observer_; }
    // The application element; null when there is none.
    const platform::AXUIElement& element() const { return element_; }

    // Brings the list up to date from "AXWindows": adds new windows taller than 40 points that have a
    // window-server id; keeps those already listed; empties the list when "AXWindows" cannot be read.
    void getWindows();
    // Appends the window unless it is untitled and at most 37 points high, or its window-server id is listed.
    bool addWindow(const std::shared_ptr<ApplicationWindowModel>& window);
    // Removes that very window model and reports windowRemoved; nothing when it is not listed.
    void removeWindow(const std::shared_ptr<ApplicationWindowModel>& window);

    void addObserver();
    void removeObserver();
    // Takes another process of the same application in place of the one it follows (which has quit): its
    // element, observer and windows. The windows of the process that quit go.
    void replaceRunningApp(platform::RunningApplicationRef runningApp);

    // The model in log lines: its address, the application's name, bundle identifier and process id.
    QString description() const;

private:
    explicit ApplicationModel(platform::RunningApplicationRef runningApp);
    // Element, wrapper and launch-following of the current running application.
    void attach();
    static void applicationCallback(platform::AXObserver& observer, const platform::AXUIElement& element,
        const QString& notification, void* refcon);
    void finishedLaunchingChanged();
    void notify(ApplicationNotificationType type);
    // After 0.5 s and one more turn of the main queue, holding the model: getWindows(), then `then`.
    void refreshLater(std::function<void(ApplicationModel&)> then);
    void logEvent(const QString& what) const;
    // Whether a window of the list has that window-server id.
    bool isListed(quint32 windowID) const;
    QString name() const;

    platform::RunningApplicationRef runningApp_;
    std::optional<AXElementWrapper> elementWrapper_;
    WindowList windows_;
    NotificationHandler notificationHandler_;
    platform::AXObserverRef observer_;
    platform::AXUIElement element_;
};

Q_DECLARE_METATYPE(std::shared_ptr<ApplicationModel>)
