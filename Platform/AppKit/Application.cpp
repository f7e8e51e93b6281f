#include "Platform/AppKit/Application.h"

#include "Platform/AppKit/AnimationClock.h"
#include "Platform/AppKit/ApplicationDelegate.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/AppKit/Selector.h"
#include "Platform/AppKit/TrackingArea.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/DesktopEnvironment.h"
#include "Platform/Desktop/DesktopLaunch.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QApplication>

#include <algorithm>
#include <memory>

namespace platform {

namespace {
Application::TerminateHook& terminateHook()
{
    static Application::TerminateHook hook;
    return hook;
}

bool isPointerEvent(EventType type)
{
    switch (type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged: return false;
    default: return true;
    }
}

bool isMoveEvent(EventType type)
{
    return type == EventType::MouseMoved || type == EventType::LeftMouseDragged
        || type == EventType::RightMouseDragged || type == EventType::OtherMouseDragged;
}

// Drags and releases belong to the window that took the press.
bool continuesPress(EventType type)
{
    return type == EventType::LeftMouseDragged || type == EventType::LeftMouseUp || type == EventType::RightMouseDragged
        || type == EventType::RightMouseUp || type == EventType::OtherMouseDragged || type == EventType::OtherMouseUp;
}

int effectiveLevel(const Window* window)
{
    int level = window->level();
    for (const Window* parent = window->parentWindow(); parent; parent = parent->parentWindow()) {
        level = std::max(level, parent->level());
    }
    return level;
}
} // namespace

Application::Application() : QObject(nullptr) { }

Application& Application::shared()
{
    static Application* application = new Application();
    application->connectDesktop();
    return *application;
}

int Application::main(int argc, char** argv, ApplicationDelegate* delegate)
{
    static int storedArgc = argc;
    std::unique_ptr<QApplication> owned;
    if (!QCoreApplication::instance()) {
        owned = std::make_unique<QApplication>(storedArgc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QtInputBridge::install();
    AnimationClock::shared(); // Qt's animations run on the run loop's clock from the start
    prepareDesktopForLaunch();
    Application& app = shared();
    app.setDelegate(delegate);
    app.finishLaunching();
    app.running_ = true;
    const int code = QCoreApplication::exec();
    app.running_ = false;
    app.willTerminate();
    return code;
}

void Application::finishLaunching()
{
    Notification willFinish { ApplicationNotifications::willFinishLaunching, this, {} };
    if (delegate_) {
        delegate_->applicationWillFinishLaunching(willFinish);
    }
    NotificationCenter::defaultCenter().post(willFinish);
    Notification didFinish { ApplicationNotifications::didFinishLaunching, this, {} };
    if (delegate_) {
        delegate_->applicationSupportsSecureRestorableState();
        delegate_->applicationDidFinishLaunching(didFinish);
    }
    NotificationCenter::defaultCenter().post(didFinish);
}

void Application::willTerminate()
{
    Notification notification { ApplicationNotifications::willTerminate, this, {} };
    if (delegate_) {
        delegate_->applicationWillTerminate(notification);
    }
    NotificationCenter::defaultCenter().post(notification);
}

qint64 Application::processIdentifier() const { return QCoreApplication::applicationPid(); }

void Application::activate(bool ignoringOtherApps)
{
    lastIgnoring_ = ignoringOtherApps;
    if (active_) {
        return;
    }
    active_ = true;
    Notification notification { ApplicationNotifications::didBecomeActive, this, {} };
    if (delegate_) {
        delegate_->applicationDidBecomeActive(notification);
    }
    NotificationCenter::defaultCenter().post(notification);
    emit activeChanged(true);
}

void Application::deactivate()
{
    if (!active_) {
        return;
    }
    active_ = false;
    Notification notification { ApplicationNotifications::didResignActive, this, {} };
    if (delegate_) {
        delegate_->applicationDidResignActive(notification);
    }
    NotificationCenter::defaultCenter().post(notification);
    emit activeChanged(false);
}

void Application::terminate(QObject*)
{
    if (terminateHook()) {
        TerminateHook hook = terminateHook();
        hook();
        return;
    }
    if (running_) {
        QCoreApplication::exit(0);
    } else {
        // Asked before the loop runs: quit as soon as it does.
        RunLoop::main().post([] { QCoreApplication::exit(0); });
    }
}

void Application::setTerminateHook(TerminateHook hook) { terminateHook() = std::move(hook); }

// Windows ----------------------------------------------------------------------------------------------------

void Application::registerWindow(Window* window)
{
    windows_.append(window);
    emit windowsChanged();
}

void Application::unregisterWindow(Window* window)
{
    windows_.removeAll(window);
    windows_.removeAll(nullptr);
    emit windowsChanged();
}

QList<Window*> Application::windows() const
{
    QList<Window*> result;
    for (const auto& window : windows_) {
        if (window) {
            result.append(window.data());
        }
    }
    return result;
}

QList<Window*> Application::orderedWindows() const
{
    QList<Window*> result;
    for (Window* window : windows()) {
        if (window->isVisible()) {
            result.append(window);
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const Window* a, const Window* b) {
        const int la = effectiveLevel(a);
        const int lb = effectiveLevel(b);
        if (la != lb) {
            return la > lb;
        }
        return a->orderStamp_ > b->orderStamp_;
    });
    return result;
}

Window* Application::windowWithWindowNumber(int number) const
{
    for (Window* window : windows()) {
        if (window->windowNumber() == number) {
            return window;
        }
    }
    return nullptr;
}

Window* Application::windowAtPoint(const QPointF& point) const
{
    for (Window* window : orderedWindows()) {
        const QRectF frame = window->frame();
        // Fully transparent windows let the pointer through, as on the platform.
        if (!window->ignoresMouseEvents() && window->alphaValue() > 0 && point.x() >= frame.left() && point.x() < frame.right()
            && point.y() >= frame.top() && point.y() < frame.bottom()) {
            return window;
        }
    }
    return nullptr;
}

Window* Application::keyWindow() const { return key_.data(); }
Window* Application::mainWindow() const { return main_.data(); }

void Application::setKeyWindow(Window* window)
{
    if (key_ == window) {
        return;
    }
    QPointer<Window> old = key_;
    key_ = window;
    if (old) {
        old->resignKeyWindow();
    }
    if (window && key_ == window) {
        window->becomeKeyWindow();
    }
}

void Application::setMainWindow(Window* window) { main_ = window; }

void Application::windowOrderDidChange() { emit windowsChanged(); }

// Appearance -------------------------------------------------------------------------------------------------

void Application::connectDesktop()
{
    DesktopEnvironment* desktop = &DesktopEnvironment::current();
    if (desktop_ == desktop) {
        return;
    }
    if (desktop_) {
        disconnect(desktop_, nullptr, this, nullptr);
    }
    desktop_ = desktop;
    connect(desktop, &DesktopEnvironment::appearanceChanged, this, &Application::desktopAppearanceChanged);
    connect(desktop, &DesktopEnvironment::globalEvent, this, &Application::globalEvent);
    connect(desktop, &DesktopEnvironment::screensChanged, this, [] {
        NotificationCenter::defaultCenter().post(ApplicationNotifications::didChangeScreenParameters);
    });
    lastEffective_ = effectiveAppearance();
}

void Application::setAppearance(const Appearance& appearance)
{
    appearance_ = appearance;
    desktopAppearanceChanged();
}

Appearance Application::effectiveAppearance() const
{
    if (!appearance_.isNull()) {
        return appearance_;
    }
    return Appearance::forDark(DesktopEnvironment::current().isDarkAppearance());
}

void Application::desktopAppearanceChanged()
{
    const Appearance now = effectiveAppearance();
    if (now == lastEffective_) {
        return;
    }
    lastEffective_ = now;
    for (Window* window : windows()) {
        if (window->appearance().isNull()) {
            window->effectiveAppearanceDidChange();
        }
    }
    emit effectiveAppearanceChanged();
}

// Events -----------------------------------------------------------------------------------------------------

void Application::sendEvent(const Event& incoming)
{
    connectDesktop();
    Event event = incoming;
    const bool pointer = isPointerEvent(event.type);
    if (event.type == EventType::FlagsChanged) {
        EventMonitor::noteModifierFlags(event.modifierFlags);
    }
    QPointF screenPoint;
    if (pointer) {
        screenPoint = event.window ? event.window->convertPointToScreen(event.locationInWindow) : event.locationInWindow;
        DesktopEnvironment::current().setMouseLocation(screenPoint);
        if (!event.window) {
            Window* target = continuesPress(event.type) && pressWindow_ ? pressWindow_.data() : windowAtPoint(screenPoint);
            if (target) {
                event.window = target;
                event.locationInWindow = target->convertPointFromScreen(screenPoint);
            }
        }
        if (event.type == EventType::LeftMouseDown || event.type == EventType::RightMouseDown
            || event.type == EventType::OtherMouseDown) {
            pressWindow_ = event.window;
        }
    } else if (!event.window) {
        event.window = keyWindow();
    }
    const std::optional<Event> passed = EventMonitor::runLocalMonitors(event);
    if (!passed) {
        return;
    }
    event = *passed;
    if (pointer && isMoveEvent(event.type)) {
        updateTrackingAreas(screenPoint, &event);
    }
    if (event.window) {
        QPointer<Window> window(event.window);
        window->sendEvent(event);
    }
}

void Application::routeDesktopEvent(const Event& event)
{
    connectDesktop();
    bool inside;
    if (!isPointerEvent(event.type)) {
        inside = active_;
    } else if (event.window) {
        inside = true;
    } else {
        inside = (continuesPress(event.type) && pressWindow_) || windowAtPoint(event.locationInWindow);
    }
    if (inside) {
        sendEvent(event);
        return;
    }
    if (isPointerEvent(event.type)) {
        DesktopEnvironment::current().setMouseLocation(event.locationInWindow);
    }
    globalEvent(event);
}

void Application::globalEvent(const Event& event)
{
    if (event.type == EventType::FlagsChanged) {
        EventMonitor::noteModifierFlags(event.modifierFlags);
    }
    EventMonitor::runGlobalMonitors(event);
    if (isMoveEvent(event.type)) {
        updateTrackingAreas(event.locationInWindow, &event);
    }
}

void Application::updateTrackingAreas(const QPointF& screenPoint, const Event* cause)
{
    struct Change {
        std::shared_ptr<TrackingArea> area;
        QPointer<Window> window;
        EventType type;
    };
    QList<Change> exits;
    QList<Change> enters;
    QList<Change> moves;
    Window* top = windowAtPoint(screenPoint);
    std::function<void(View*, Window*, bool)> visit = [&](View* view, Window* window, bool shown) {
        shown = shown && !view->isHidden();
        for (const auto& area : view->trackingAreas()) {
            const unsigned options = area->options();
            bool active = (options & TrackingOptions::activeAlways)
                || ((options & TrackingOptions::activeInActiveApp) && active_)
                || ((options & TrackingOptions::activeInKeyWindow) && window->isKeyWindow())
                || ((options & TrackingOptions::activeWhenFirstResponder) && window->firstResponder() == view);
            bool inside = false;
            if (active && shown && window == top) {
                const QRectF rect = (options & TrackingOptions::inVisibleRect) ? view->visibleRect()
                                                                                : area->rect().intersected(view->visibleRect());
                const QPointF local = view->convertFrom(window->convertPointFromScreen(screenPoint), nullptr);
                inside = local.x() >= rect.left() && local.x() < rect.right() && local.y() >= rect.top()
                    && local.y() < rect.bottom();
            }
            if (inside != area->inside_) {
                area->inside_ = inside;
                if (options & TrackingOptions::mouseEnteredAndExited) {
                    (inside ? enters : exits).append({ area, window, inside ? EventType::MouseEntered : EventType::MouseExited });
                }
            } else if (inside && (options & TrackingOptions::mouseMoved) && cause) {
                moves.append({ area, window, cause->type });
            }
        }
        for (View* subview : view->subviews()) {
            visit(subview, window, shown);
        }
    };
    for (Window* window : windows()) {
        if (View* content = window->contentView()) {
            visit(content, window, window->isVisible());
        }
    }
    auto deliver = [&](const QList<Change>& changes) {
        for (const Change& change : changes) {
            Responder* owner = change.area->owner();
            if (!owner || !change.window) {
                continue;
            }
            Event event;
            event.type = change.type;
            event.window = change.window.data();
            event.locationInWindow = change.window->convertPointFromScreen(screenPoint);
            event.modifierFlags = cause ? cause->modifierFlags : 0;
            event.timestamp = cause ? cause->timestamp : RunLoop::main().now();
            event.trackingArea = change.area;
            event.trackingNumber = int(reinterpret_cast<quintptr>(change.area.get()) & 0x7fffffff);
            if (change.type == EventType::MouseMoved || change.type == EventType::LeftMouseDragged) {
                owner->mouseMoved(event);
            } else {
                owner->dispatchEvent(event);
            }
        }
    };
    deliver(exits);
    deliver(enters);
    deliver(moves);
}

bool Application::sendAction(const char* action, QObject* target, QObject* sender)
{
    if (!action) {
        return false;
    }
    if (target) {
        return Selector::invoke(target, action, sender);
    }
    if (Window* key = keyWindow()) {
        if (key->firstResponder()->tryToPerform(action, sender)) {
            return true;
        }
    }
    if (Window* mainWin = mainWindow(); mainWin && mainWin != keyWindow()) {
        if (mainWin->firstResponder()->tryToPerform(action, sender)) {
            return true;
        }
    }
    return tryToPerform(action, sender);
}

} // namespace platform
