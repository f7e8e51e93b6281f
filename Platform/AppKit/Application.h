#pragma once

// The application (NSApplication): the process entry that runs the main loop with a delegate, and the shared
// object that knows the application's windows, key window, activation and appearance, and takes the input the
// desktop delivers. Its appearance follows the desktop's, since Qt has no colour-scheme query here.

#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/OnScreenWindow.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/Desktop/Event.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace platform {

class ApplicationDelegate;
class DesktopEnvironment;
class Window;

namespace ApplicationNotifications {
inline const QString willFinishLaunching = QStringLiteral("NSApplicationWillFinishLaunchingNotification");
inline const QString didFinishLaunching = QStringLiteral("NSApplicationDidFinishLaunchingNotification");
inline const QString willTerminate = QStringLiteral("NSApplicationWillTerminateNotification");
inline const QString didBecomeActive = QStringLiteral("NSApplicationDidBecomeActiveNotification");
inline const QString didResignActive = QStringLiteral("NSApplicationDidResignActiveNotification");
inline const QString didChangeScreenParameters = QStringLiteral("NSApplicationDidChangeScreenParametersNotification");
} // namespace ApplicationNotifications

class Application : public QObject, public Responder {
    Q_OBJECT
    // Observable by key path: the effective appearance's name.
    Q_PROPERTY(QString effectiveAppearance READ effectiveAppearanceName NOTIFY effectiveAppearanceChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    // Makes the QApplication when there is none, readies the desktop, tells the delegate the application has
    // finished launching, runs the main loop until terminate, tells the delegate it will terminate, and
    // returns the loop's exit code. The delegate is not owned.
    static int main(int argc, char** argv, ApplicationDelegate* delegate);

    static Application& shared();

    QObject* responderObject() override { return this; }
    Responder* nextResponder() const override { return nullptr; }

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    qint64 processIdentifier() const;

    // Activation
    void activate(bool ignoringOtherApps);
    void activate() { activate(false); }
    void deactivate();
    bool isActive() const { return active_; }
    // Whether the last activation asked to ignore other applications.
    bool lastActivationIgnoredOtherApps() const { return lastIgnoring_; }

    // Ends the process the platform's way: through the hook when one is set (tests), else by quitting the loop.
    Q_INVOKABLE void terminate(QObject* sender = nullptr);
    using TerminateHook = std::function<void()>;
    static void setTerminateHook(TerminateHook hook);

    // Windows, in the order they were made; ordered front to back (visible only): higher effective levels
    // first, a child window directly above its parent (and moving with it), otherwise the last ordered front
    // first.
    QList<Window*> windows() const;
    QList<Window*> orderedWindows() const;
    Window* windowWithWindowNumber(int number) const;
    Window* keyWindow() const;
    Window* mainWindow() const;
    // The front-most on-screen window at a point of the screen that takes the pointer, when it is one of the
    // application's windows; null when none is, or another of the process's windows lies on top there.
    Window* windowAtPoint(const QPointF& screenPoint) const;

    // Everything of this process the desktop shows, front to back: the ordered windows, then by level any
    // other visible top-level widget (Qt's own alerts and panels); the desktop's own surfaces (widgets with
    // the property "velmoDesktopViewer") are left out. Levels are effective levels.
    QList<OnScreenWindow> onScreenWindows() const;
    // The one rule for what lies over the process's windows: the front-most on-screen window at the point that
    // takes the pointer (neither ignoring mouse events nor fully transparent).
    std::optional<OnScreenWindow> onScreenWindowAtPoint(const QPointF& screenPoint) const;
    // The content version of one of those windows, counting a redraw asked for just now; none while the window
    // has not been exposed yet (its first drawing is still to come), when no picture of it may be kept.
    std::optional<quint64> contentVersion(QWidget* widget);

    // Appearance: the application's own when set, else the desktop's light or dark.
    Appearance appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);
    Appearance effectiveAppearance() const;
    QString effectiveAppearanceName() const { return effectiveAppearance().name(); }

    // Input the desktop delivers inside the application's windows. The event's location is in screen
    // coordinates unless its window is set. Local monitors see it first and may swallow it; pointer movement
    // updates the tracking areas of every window; then the window under the pointer (the key window for keys)
    // routes it.
    void sendEvent(const Event& event);
    // Input anywhere on the desktop, in screen coordinates, by the one rule for what lies over the process's
    // windows (onScreenWindowAtPoint): pointer input there, drags and releases of a press that began there,
    // and keys while the application is active go to sendEvent; the rest (drags and releases of a press made
    // outside included) goes to the global monitors and the tracking areas. True when the process took it.
    bool routeDesktopEvent(const Event& event);
    // Sends an action to the target, or with none up the responder chain of the key window, then the main
    // window, then the application. False when nobody took it.
    bool sendAction(const char* action, QObject* target, QObject* sender);

    // Kept up to date by the windows.
    void registerWindow(Window* window);
    void unregisterWindow(Window* window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);
    quint64 nextOrderStamp() { return ++orderStamp_; }
    void windowOrderDidChange();

    // Recomputes which tracking areas hold the pointer and tells their owners (also for pointer movement
    // outside the application's windows).
    void updateTrackingAreas(const QPointF& screenPoint, const Event* cause = nullptr);

signals:
    void effectiveAppearanceChanged();
    void activeChanged(bool active);
    // The window list or its order changed (the desktop redraws the application's windows).
    void windowsChanged();
    // One window's frame, title, alpha or level changed.
    void windowChanged(platform::Window* window);

private:
    Application();
    void connectDesktop();
    quint64 watchedVersion(QWidget* widget) const;
    void desktopAppearanceChanged();
    void globalEvent(const Event& event);
    void finishLaunching();
    void willTerminate();

    ApplicationDelegate* delegate_ = nullptr;
    bool active_ = false;
    bool lastIgnoring_ = false;
    Appearance appearance_;
    Appearance lastEffective_;
    QList<QPointer<Window>> windows_;
    QPointer<Window> key_;
    QPointer<Window> main_;
    QPointer<Window> pressWindow_;
    // Where the desktop's last press went, until its release.
    enum class PressPlace { None, Inside, Outside };
    PressPlace pressPlace_ = PressPlace::None;
    quint64 orderStamp_ = 0;
    // Content versions of the on-screen windows, kept by an event filter on each.
    QObject* contentWatcher_ = nullptr;
    QPointer<DesktopEnvironment> desktop_;
    bool running_ = false;
};

} // namespace platform
