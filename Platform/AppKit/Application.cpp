/*
 * Starts and runs the Qt application and keeps the registered windows. It orders them front to
 * back by effective level, parent and order stamp, and routes pointer and key events through local
 * and global monitors to windows and tracking areas. main creates QApplication if none exists,
 * installs the input bridge and the animation clock, and sends the launch notifications. It then
 * runs the Qt loop and, after the loop ends, sends termination and shuts down the global queue.
 * Key, main and press windows, the press place and the desktop connection are state that event
 * routing reads and updates. Desktop appearance changes are passed on to windows that have no
 * appearance of their own.
 */
#include "Platform/AppKit/Application.h"

#include "Platform/AppKit/AnimationClock.h"
#include "Platform/AppKit/ApplicationDelegate.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/AppKit/ScreenCoordinates.h"
#include "Platform/AppKit/Selector.h"
#include "Platform/AppKit/TrackingArea.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/DesktopEnvironment.h"
#include "Platform/Desktop/DesktopLaunch.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QWindow>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>

namespace platform {

namespace {
Application::TerminateHook& terminateHook()
{
    // An empty hook makes terminate quit the Qt loop itself.
    static Application::TerminateHook hook;
    return hook;
}

bool isPointerEvent(EventType type)
{
    // Any type not listed, including entered and exited events, counts as a pointer event.
    switch (type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged:
        return false;
    default:
        return true;
    }
}

bool isMoveEvent(EventType type)
{
    return type == EventType::MouseMoved || type == EventType::LeftMouseDragged || type == EventType::RightMouseDragged
        || type == EventType::OtherMouseDragged;
}

// Drags and releases belong to the window that took the press.
bool continuesPress(EventType type)
{
    return type == EventType::LeftMouseDragged || type == EventType::LeftMouseUp || type == EventType::RightMouseDragged
        || type == EventType::RightMouseUp || type == EventType::OtherMouseDragged || type == EventType::OtherMouseUp;
}

bool isPressEvent(EventType type)
{
    return type == EventType::LeftMouseDown || type == EventType::RightMouseDown || type == EventType::OtherMouseDown;
}

bool isReleaseEvent(EventType type)
{
    return type == EventType::LeftMouseUp || type == EventType::RightMouseUp || type == EventType::OtherMouseUp;
}

// The highest level among the window and up to 64 ancestors. A level 0 child of a level 3 window
// sorts as level 3.
int effectiveLevel(const Window* window)
{
    int level = window->level();
    // Bounded: a chain of parents that loops back must not hang the caller.
    int depth = 0;
    for (const Window* parent = window->parentWindow(); parent && depth < 64; parent = parent->parentWindow()) {
        level = std::max(level, parent->level());
        ++depth;
    }
    return level;
}

// Counts, per top-level widget, the events after which what it shows may differ. Versions come from one
// counter, so that a widget made where a destroyed one was never repeats a version.
class ContentWatcher final : public QObject {
public:
    quint64 version(QWidget* widget)
    {
        // The first query installs the filter and hands out a fresh version. The entry is dropped
        // on destruction, so a later widget at the same address gets a new counter value.
        auto found = versions_.find(widget);
        if (found == versions_.end()) {
            widget->installEventFilter(this);
            connect(widget, &QObject::destroyed, this, [this, widget] { versions_.remove(widget); });
            found = versions_.insert(widget, ++counter_);
        }
        return *found;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Only widgets already asked about are counted. Returning false lets every event still
            // reach the widget.
            if (auto found = versions_.find(watched); found != versions_.end()) {
                *found = ++counter_;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QHash<QObject*, quint64> versions_;
    quint64 counter_ = 0;
};
} // namespace

Application::Application()
    : QObject(nullptr)
{
}

Application& Application::shared()
{
    // Made once and never deleted. connectDesktop runs on every call, so a change of the current
    // desktop environment is picked up.
    static Application* application = new Application();
    application->connectDesktop();
    return *application;
}

int Application::main(int argc, char** argv, ApplicationDelegate* delegate)
{
#if defined(__GLIBC__)
    // The platform's allocator gives large blocks (a window's picture, a drawing buffer) back to the system as
    // they are freed. glibc's own threshold for that rises with the first such block freed, after which pictures
    // of a panel stay in the heaps of the threads that drew them: a process that showed a panel a few hundred times
    // kept tens of megabytes it no longer used. A fixed threshold keeps them out of the heaps.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // QApplication keeps a reference to argc, so it must outlive this call.
    static int storedArgc = argc;
    std::unique_ptr<QApplication> owned;
    // An existing application is reused. owned deletes one made here when main returns.
    if (!QCoreApplication::instance()) {
        owned = std::make_unique<QApplication>(storedArgc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QtInputBridge::install();
    AnimationClock::shared(); // Qt's animations run on the run loop's clock from the start
    DesktopLaunch::prepare();
    Application& app = shared();
    app.setDelegate(delegate);
    app.finishLaunching();
    // terminate reads this to decide between quitting now and posting the quit.
    app.running_ = true;
    const int code = QCoreApplication::exec();
    app.running_ = false;
    app.willTerminate();
    // Background work ends with the application: scripts are stopped, queued work is dropped.
    GlobalQueue::shutdown();
    return code;
}

void Application::finishLaunching()
{
    Notification willFinish { ApplicationNotifications::willFinishLaunching, this, {} };
    // For each notification, the delegate hears it before the notification center's observers.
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

qint64 Application::processIdentifier() const
{
    return QCoreApplication::applicationPid();
}

void Application::activate(bool ignoringOtherApps)
{
    // Recorded even when the application is already active.
    lastIgnoring_ = ignoringOtherApps;
    if (active_) {
        return;
    }
    active_ = true;
    // Without a key window, the frontmost window that can be key becomes it, so the next click on it acts.
    if (!keyWindow()) {
        // orderedWindows is front to back, so the first window that fits is the frontmost one.
        for (Window* window : orderedWindows()) {
            if (window->canBecomeKeyWindow() && !window->isMiniaturized()) {
                window->makeKeyWindow();
                break;
            }
        }
    }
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
        // A copy is called, so a hook that replaces itself keeps running safely to its end.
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

void Application::setTerminateHook(TerminateHook hook)
{
    terminateHook() = std::move(hook);
}

// Windows ----------------------------------------------------------------------------------------------------

void Application::registerWindow(Window* window)
{
    windows_.append(window);
    emit windowsChanged();
}

void Application::unregisterWindow(Window* window)
{
    windows_.removeAll(window);
    // windows_ holds guarded pointers, so destroyed windows have become null and are purged here
    // as well.
    windows_.removeAll(nullptr);
    emit windowsChanged();
}

QList<Window*> Application::windows() const
{
    QList<Window*> result;
    for (const auto& window : windows_) {
        // Destroyed windows are skipped, as their entries are null until the next unregister.
        if (window) {
            result.append(window.data());
        }
    }
    return result;
}

QList<Window*> Application::orderedWindows() const
{
    QList<Window*> visible;
    for (Window* window : windows()) {
        if (window->isVisible()) {
            visible.append(window);
        }
    }
    // Higher effective level first, then the higher order stamp first. The stable sort keeps
    // registration order for ties.
    std::stable_sort(visible.begin(), visible.end(), [](const Window* a, const Window* b) {
        const int la = effectiveLevel(a);
        const int lb = effectiveLevel(b);
        if (la != lb) {
            return la > lb;
        }
        return a->orderStamp_ > b->orderStamp_;
    });
    // A child window of its parent's level goes directly above the parent, or directly below it when added
    // below: the family stands where its eldest does.
    const auto inFamily = [](const Window* window) {
        const Window* parent = window->parentWindow();
        // A child only joins its parent's family while the parent is visible and of the same
        // effective level. Otherwise it is placed on its own.
        return parent && parent->isVisible() && effectiveLevel(parent) == effectiveLevel(window);
    };
    QList<Window*> result;
    QSet<const Window*> placed;
    // Places a window with its Above children before it and its Below children after it,
    // recursively. For a parent P with child A above and child B below, the order is A, P, B.
    // placed keeps each window from appearing twice.
    std::function<void(Window*)> place = [&](Window* window) {
        if (placed.contains(window)) {
            return;
        }
        placed.insert(window);
        const auto placeChildren = [&](Window::OrderingMode side) {
            for (Window* child : visible) {
                if (child->parentWindow() == window && child->orderingInParent() == side && inFamily(child)) {
                    place(child);
                }
            }
        };
        placeChildren(Window::OrderingMode::Above);
        result.append(window);
        placeChildren(Window::OrderingMode::Below);
    };
    // Family roots are taken in sorted order, and their families are pulled in with them.
    for (Window* window : visible) {
        if (!inFamily(window)) {
            place(window);
        }
    }
    for (Window* window : visible) {
        place(window); // parents that loop back to their children
    }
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
    const std::optional<OnScreenWindow> top = onScreenWindowAtPoint(point);
    // Null when the topmost window taking the pointer is a plain Qt widget rather than a Window.
    return top ? qobject_cast<Window*>(top->widget.data()) : nullptr;
}

QList<OnScreenWindow> Application::onScreenWindows() const
{
    QList<OnScreenWindow> list;
    QSet<QWidget*> seen;
    // Windows come first in front-to-back order, and each one is remembered so the widget pass
    // below skips it.
    for (Window* window : orderedWindows()) {
        OnScreenWindow entry;
        entry.windowNumber = window->windowNumber();
        entry.frame = window->frame();
        entry.level = effectiveLevel(window);
        entry.title = window->title();
        entry.alpha = window->alphaValue();
        entry.ignoresMouseEvents = window->ignoresMouseEvents();
        entry.contentVersion = watchedVersion(window);
        entry.widget = window;
        entry.hasShadow = window->hasShadow();
        list.append(entry);
        seen.insert(window);
    }
    // Qt's own top-level widgets of the process (alerts, file panels) are windows of the process as well.
    static int nextNumber = 900000;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Widgets with the viewer property set, and Window objects that are not listed, are left
        // out.
        if (seen.contains(widget) || !widget->isVisible() || widget->property("velmoDesktopViewer").toBool()
            || qobject_cast<Window*>(widget)) {
            continue;
        }
        if (!widget->property("velmoWindowNumber").isValid()) {
            widget->setProperty("velmoWindowNumber", nextNumber++);
        }
        OnScreenWindow entry;
        entry.windowNumber = widget->property("velmoWindowNumber").toInt();
        entry.frame = ScreenCoordinates::fromQt(widget->frameGeometry());
        entry.level = widget->property("velmoWindowLevel").toInt();
        entry.title = widget->windowTitle();
        entry.alpha = widget->windowOpacity();
        entry.ignoresMouseEvents = widget->testAttribute(Qt::WA_TransparentForMouseEvents);
        entry.contentVersion = watchedVersion(widget);
        entry.widget = widget;
        // Above every window of a lower level, below those of its own.
        qsizetype at = 0;
        // The list runs from high level to low. With levels [5, 0, 0], a widget of level 0 goes at
        // index 3 and one of level 3 goes at index 1.
        while (at < list.size() && list[at].level >= entry.level) {
            ++at;
        }
        list.insert(at, entry);
    }
    return list;
}

std::optional<OnScreenWindow> Application::onScreenWindowAtPoint(const QPointF& point) const
{
    // Front to back, so the first match is the topmost window taking the pointer.
    for (const OnScreenWindow& window : onScreenWindows()) {
        // Windows that ignore the mouse, and fully transparent ones, let the pointer through, as on the platform.
        if (window.takesPointer() && window.contains(point)) {
            return window;
        }
    }
    return std::nullopt;
}

quint64 Application::watchedVersion(QWidget* widget) const
{
    // Made on first use from const callers, hence the const_cast. Its versions then persist for
    // the application's life.
    if (!contentWatcher_) {
        const_cast<Application*>(this)->contentWatcher_ = new ContentWatcher();
    }
    return static_cast<ContentWatcher*>(contentWatcher_)->version(widget);
}

std::optional<quint64> Application::contentVersion(QWidget* widget)
{
    // Before its first exposure a window's redraws are only gathered, not announced.
    if (!widget || !widget->windowHandle() || !widget->windowHandle()->isExposed()) {
        return std::nullopt;
    }
    // A redraw asked for and not yet done counts now.
    QCoreApplication::sendPostedEvents(widget, QEvent::UpdateRequest);
    return watchedVersion(widget);
}

Window* Application::keyWindow() const
{
    return key_.data();
}
Window* Application::mainWindow() const
{
    return main_.data();
}

void Application::setKeyWindow(Window* window)
{
    if (key_ == window) {
        return;
    }
    QPointer<Window> old = key_;
    // key_ changes before resignKeyWindow runs, so the old window already sees that it is no
    // longer key.
    key_ = window;
    if (old) {
        old->resignKeyWindow();
    }
    // becomeKeyWindow is skipped when the resign handler changed the key window again.
    if (window && key_ == window) {
        window->becomeKeyWindow();
    }
}

void Application::setMainWindow(Window* window)
{
    main_ = window;
}

void Application::windowOrderDidChange()
{
    emit windowsChanged();
}

// Appearance -------------------------------------------------------------------------------------------------

void Application::connectDesktop()
{
    DesktopEnvironment* desktop = &DesktopEnvironment::current();
    // Reconnects only when the current environment object changed. The last effective appearance
    // is reset, so the next change compares against the new desktop.
    if (desktop_ == desktop) {
        return;
    }
    if (desktop_) {
        disconnect(desktop_, nullptr, this, nullptr);
    }
    desktop_ = desktop;
    connect(desktop, &DesktopEnvironment::appearanceChanged, this, &Application::desktopAppearanceChanged);
    connect(desktop, &DesktopEnvironment::globalEvent, this, &Application::globalEvent);
    connect(desktop, &DesktopEnvironment::screensChanged, this,
        [] { NotificationCenter::defaultCenter().post(ApplicationNotifications::didChangeScreenParameters); });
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
    // Nothing is sent unless the effective appearance really changed. A desktop switch while an
    // explicit appearance is set changes nothing.
    if (now == lastEffective_) {
        return;
    }
    lastEffective_ = now;
    for (Window* window : windows()) {
        // Windows with an appearance of their own are not affected by the application's
        // appearance.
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
        // Without a window, the location is already in screen coordinates.
        screenPoint
            = event.window ? event.window->convertPointToScreen(event.locationInWindow) : event.locationInWindow;
        DesktopEnvironment::current().setMouseLocation(screenPoint);
        if (!event.window) {
            Window* target
                = continuesPress(event.type) && pressWindow_ ? pressWindow_.data() : windowAtPoint(screenPoint);
            if (target) {
                event.window = target;
                event.locationInWindow = target->convertPointFromScreen(screenPoint);
            }
        }
        if (isPressEvent(event.type)) {
            // Set on every press, null when the press hit no window, so later drags then fall back
            // to hit testing.
            pressWindow_ = event.window;
        }
    } else if (!event.window) {
        // Key events without a window go to the key window, which may be null.
        event.window = keyWindow();
    }
    // Local monitors may swallow the event or replace it. The replacement is what gets tracked and
    // delivered.
    const std::optional<Event> passed = EventMonitor::runLocalMonitors(event);
    if (!passed) {
        return;
    }
    event = *passed;
    if (pointer && isMoveEvent(event.type)) {
        // Tracking areas use the screen point from before the monitors ran, not the location of
        // any replacement.
        updateTrackingAreas(screenPoint, &event);
    }
    if (event.window) {
        QPointer<Window> window(event.window);
        window->sendEvent(event);
    }
}

bool Application::routeDesktopEvent(const Event& event)
{
    connectDesktop();
    bool inside;
    // Decides whether the event belongs to the application. Key events count only while it is
    // active. Pointer events count when they name a window or hit one of the on-screen windows.
    if (!isPointerEvent(event.type)) {
        inside = active_;
    } else if (event.window) {
        inside = true;
    } else if (isPressEvent(event.type)) {
        inside = onScreenWindowAtPoint(event.locationInWindow).has_value();
        // The press's place is kept, so its drags and release follow it even after the pointer
        // leaves or enters a window.
        pressPlace_ = inside ? PressPlace::Inside : PressPlace::Outside;
    } else if (continuesPress(event.type) && pressPlace_ != PressPlace::None) {
        // Drags and the release belong where the press went, wherever the pointer is now.
        inside = pressPlace_ == PressPlace::Inside;
    } else {
        inside = onScreenWindowAtPoint(event.locationInWindow).has_value();
    }
    if (isReleaseEvent(event.type)) {
        // Cleared only after deciding, so the release itself still follows the press.
        pressPlace_ = PressPlace::None;
    }
    if (inside) {
        sendEvent(event);
        return true;
    }
    // Outside events still move the recorded mouse location, then go to the global monitors and
    // tracking areas.
    if (isPointerEvent(event.type)) {
        DesktopEnvironment::current().setMouseLocation(event.locationInWindow);
    }
    globalEvent(event);
    return false;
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
    // Changes are collected first and delivered after the whole tree is walked. Every area's
    // inside state is therefore up to date before any handler runs.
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
            // An area counts only when one of its activation options holds now: always, while the
            // application is active, while its window is key, or while its view is first
            // responder.
            bool active = (options & TrackingOptions::activeAlways)
                || ((options & TrackingOptions::activeInActiveApp) && active_)
                || ((options & TrackingOptions::activeInKeyWindow) && window->isKeyWindow())
                || ((options & TrackingOptions::activeWhenFirstResponder) && window->firstResponder() == view);
            bool inside = false;
            // Only areas in the topmost window under the point, on views whose whole chain is
            // shown, can be inside.
            if (active && shown && window == top) {
                const QRectF rect = (options & TrackingOptions::inVisibleRect)
                    ? view->visibleRect()
                    : area->rect().intersected(view->visibleRect());
                const QPointF local = view->convertFrom(window->convertPointFromScreen(screenPoint), nullptr);
                // Right and bottom edges are excluded. With a rect from 0 to 100, x = 100 is
                // outside.
                inside = local.x() >= rect.left() && local.x() < rect.right() && local.y() >= rect.top()
                    && local.y() < rect.bottom();
            }
            if (inside != area->inside_) {
                // Kept even for areas that do not want enter and exit events, so move events know
                // when the pointer is inside.
                area->inside_ = inside;
                if (options & TrackingOptions::mouseEnteredAndExited) {
                    (inside ? enters : exits)
                        .append({ area, window, inside ? EventType::MouseEntered : EventType::MouseExited });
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
            // Skips areas whose owner is gone, and windows destroyed by an earlier handler in this
            // delivery.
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
            // The area's address is masked to 31 bits, giving a non-negative int.
            event.trackingNumber = int(reinterpret_cast<quintptr>(change.area.get()) & 0x7fffffff);
            // Only these two types go to mouseMoved. Other drag types go through dispatchEvent.
            if (change.type == EventType::MouseMoved || change.type == EventType::LeftMouseDragged) {
                owner->mouseMoved(event);
            } else {
                owner->dispatchEvent(event);
            }
        }
    };
    // Exits come before enters, so leaving one area is delivered before entering the next.
    deliver(exits);
    deliver(enters);
    deliver(moves);
}

bool Application::sendAction(const char* action, QObject* target, QObject* sender)
{
    if (!action) {
        return false;
    }
    // An explicit target is invoked directly, and its result is final.
    if (target) {
        return Selector::invoke(target, action, sender);
    }
    if (Window* key = keyWindow()) {
        if (key->firstResponder()->tryToPerform(action, sender)) {
            return true;
        }
    }
    // The main window is tried only when it differs from the key window, so no responder chain is
    // asked twice. The application itself is tried last.
    if (Window* mainWin = mainWindow(); mainWin && mainWin != keyWindow()) {
        if (mainWin->firstResponder()->tryToPerform(action, sender)) {
            return true;
        }
    }
    return tryToPerform(action, sender);
}

} // namespace platform
