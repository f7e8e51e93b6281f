/*
 * Translates Qt input events for the application's own windows into the platform's Event and sends
 * them through Application. install() puts a single event filter on the Qt application object.
 * eventFilter() turns mouse, wheel and key events on platform views and windows into platform
 * events and consumes them, leaving other events to Qt. A key's code comes from its XKB place when
 * the display server gives one, otherwise from Qt key tables; its characters come from its keysym
 * or the current keyboard layout. The last pointer position is kept between events to compute
 * motion deltas.
 */
#include "Platform/AppKit/QtInputBridge.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/AppKit/ScreenCoordinates.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/KeyPath.h"
#include "Platform/Desktop/KeyboardLayouts.h"
#include "Platform/Desktop/XkbKeyLayout.h"
#include "Platform/Foundation/RunLoop.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace platform {

void QtInputBridge::install()
{
    // The static pointer installs the filter only once per process; if there is no application
    // object yet, nothing is installed and a later call can try again.
    static QtInputBridge* bridge = nullptr;
    if (!bridge && QCoreApplication::instance()) {
        // Parented to the application object, which owns it from then on.
        bridge = new QtInputBridge(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(bridge);
    }
}

ModifierFlags QtInputBridge::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    ModifierFlags flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= Modifiers::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= Modifiers::command; // the primary shortcut key
    // Qt's Meta takes the platform's control role, because Qt's Control has already gone to
    // command.
    if (modifiers & Qt::MetaModifier)
        flags |= Modifiers::control;
    if (modifiers & Qt::AltModifier)
        flags |= Modifiers::option;
    // The keypad bit is kept here; for key events, keyEventFlags() replaces it with the flag that
    // follows the key code.
    if (modifiers & Qt::KeypadModifier)
        flags |= Modifiers::numericPad;
    return flags;
}

quint16 QtInputBridge::keyCode(int key)
{
    // The platform's ANSI layout positions.
    static const QHash<int, quint16> codes {
        { Qt::Key_A, 0 },
        { Qt::Key_S, 1 },
        { Qt::Key_D, 2 },
        { Qt::Key_F, 3 },
        { Qt::Key_H, 4 },
        { Qt::Key_G, 5 },
        { Qt::Key_Z, 6 },
        { Qt::Key_X, 7 },
        { Qt::Key_C, 8 },
        { Qt::Key_V, 9 },
        { Qt::Key_B, 11 },
        { Qt::Key_Q, 12 },
        { Qt::Key_W, 13 },
        { Qt::Key_E, 14 },
        { Qt::Key_R, 15 },
        { Qt::Key_Y, 16 },
        { Qt::Key_T, 17 },
        { Qt::Key_1, 18 },
        { Qt::Key_2, 19 },
        { Qt::Key_3, 20 },
        { Qt::Key_4, 21 },
        { Qt::Key_6, 22 },
        { Qt::Key_5, 23 },
        { Qt::Key_Equal, 24 },
        { Qt::Key_9, 25 },
        { Qt::Key_7, 26 },
        { Qt::Key_Minus, 27 },
        { Qt::Key_8, 28 },
        { Qt::Key_0, 29 },
        { Qt::Key_BracketRight, 30 },
        { Qt::Key_O, 31 },
        { Qt::Key_U, 32 },
        { Qt::Key_BracketLeft, 33 },
        { Qt::Key_I, 34 },
        { Qt::Key_P, 35 },
        { Qt::Key_Return, 36 },
        { Qt::Key_L, 37 },
        { Qt::Key_J, 38 },
        { Qt::Key_Apostrophe, 39 },
        { Qt::Key_K, 40 },
        { Qt::Key_Semicolon, 41 },
        { Qt::Key_Backslash, 42 },
        { Qt::Key_Comma, 43 },
        { Qt::Key_Slash, 44 },
        { Qt::Key_N, 45 },
        { Qt::Key_M, 46 },
        { Qt::Key_Period, 47 },
        { Qt::Key_Tab, 48 },
        { Qt::Key_Space, 49 },
        { Qt::Key_QuoteLeft, 50 },
        { Qt::Key_Backspace, 51 },
        { Qt::Key_Escape, 53 },
        { Qt::Key_Control, 55 },
        { Qt::Key_Shift, 56 },
        { Qt::Key_CapsLock, 57 },
        { Qt::Key_Alt, 58 },
        { Qt::Key_Meta, 59 },
        { Qt::Key_Enter, 76 },
        { Qt::Key_F5, 96 },
        { Qt::Key_F6, 97 },
        { Qt::Key_F7, 98 },
        { Qt::Key_F3, 99 },
        { Qt::Key_F8, 100 },
        { Qt::Key_F9, 101 },
        { Qt::Key_F11, 103 },
        { Qt::Key_F10, 109 },
        { Qt::Key_F12, 111 },
        { Qt::Key_Home, 115 },
        { Qt::Key_PageUp, 116 },
        { Qt::Key_Delete, 117 },
        { Qt::Key_F4, 118 },
        { Qt::Key_End, 119 },
        { Qt::Key_F2, 120 },
        { Qt::Key_PageDown, 121 },
        { Qt::Key_F1, 122 },
        { Qt::Key_Left, 123 },
        { Qt::Key_Right, 124 },
        { Qt::Key_Down, 125 },
        { Qt::Key_Up, 126 },
        { Qt::Key_F13, 105 },
        { Qt::Key_F14, 107 },
        { Qt::Key_F15, 113 },
        { Qt::Key_F16, 106 },
        { Qt::Key_F17, 64 },
        { Qt::Key_F18, 79 },
        { Qt::Key_F19, 80 },
        { Qt::Key_F20, 90 },
        { Qt::Key_Help, 114 },
        { Qt::Key_Insert, 114 },
        { Qt::Key_Clear, 71 },
    };
    // Keys missing from the table give 0xFFFF, which keyInput() treats as having no key code. Help
    // and Insert share one code.
    return codes.value(key, 0xFFFF);
}

quint16 QtInputBridge::keyCode(int key, Qt::KeyboardModifiers modifiers)
{
    // Digits and operators on the keypad have codes of their own; a keypad key missing from this
    // table falls back to the main table.
    if (modifiers & Qt::KeypadModifier) {
        static const QHash<int, quint16> keypad {
            { Qt::Key_0, 82 },
            { Qt::Key_1, 83 },
            { Qt::Key_2, 84 },
            { Qt::Key_3, 85 },
            { Qt::Key_4, 86 },
            { Qt::Key_5, 87 },
            { Qt::Key_6, 88 },
            { Qt::Key_7, 89 },
            { Qt::Key_8, 91 },
            { Qt::Key_9, 92 },
            { Qt::Key_Period, 65 },
            { Qt::Key_Comma, 65 },
            { Qt::Key_Asterisk, 67 },
            { Qt::Key_Plus, 69 },
            { Qt::Key_Slash, 75 },
            { Qt::Key_Minus, 78 },
            { Qt::Key_Equal, 81 },
            { Qt::Key_Enter, 76 },
            { Qt::Key_Clear, 71 },
            { Qt::Key_NumLock, 71 },
        };
        const auto found = keypad.constFind(key);
        if (found != keypad.constEnd())
            return *found;
    }
    return keyCode(key);
}

ModifierFlags QtInputBridge::keyEventFlags(quint16 code, Qt::KeyboardModifiers modifiers)
{
    // Qt's keypad bit says where the key sits; the platform's numeric-pad flag follows the key code.
    return (modifierFlags(modifiers) & ~Modifiers::numericPad) | KeyEventFlags::flagsForKey(code);
}

bool QtInputBridge::isModifierKey(int key)
{
    // Caps Lock counts as a modifier key, so it yields a flags-changed event instead of key down
    // or key up.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_CapsLock;
}

namespace {
bool isText(const QString& text)
{
    // Text counts only when its first character is not a control character, that is, not below
    // space and not delete.
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
}

// The key's character on the current keyboard layout, with shift when it is held.
QString layoutText(quint16 keyCode, Qt::KeyboardModifiers modifiers)
{
    const auto layout = KeyboardLayouts::shared().currentASCIICapableLayoutData();
    // Without an ASCII-capable layout there is no layout character, and the caller keeps Qt's
    // text.
    if (!layout)
        return {};
    const quint32 state = (modifiers & Qt::ShiftModifier) ? 0x02 : 0; // shiftKey >> 8
    quint32 deadKeyState = 0;
    QString text;
    // Any failure of the translation gives no text.
    if (layout->translate(keyCode, UCKey::kUCKeyActionDown, state, KeyboardLayouts::shared().keyboardType(),
            UCKey::kUCKeyTranslateNoDeadKeysMask, &deadKeyState, 4, &text)
        != CarbonStatus::noErr)
        return {};
    // A control character produced by the layout is dropped.
    return isText(text) ? text : QString();
}
} // namespace

QtInputBridge::KeyInput QtInputBridge::keyInput(const QKeyEvent& event)
{
    KeyInput input;
    // Linux's display servers give the XKB key code (the Linux key code plus 8): it names the key's place
    // whatever character the layout puts there. Modifier keys keep the roles their flags give them.
    std::optional<quint16> placed;
    // A scan code of 8 or less gives no place, and then the Qt key tables decide, as they also do
    // when the place lookup finds nothing.
    if (!isModifierKey(event.key()) && event.nativeScanCode() > 8)
        placed = XkbKeyLayout::virtualKeyCode(event.nativeScanCode() - 8);
    input.keyCode = placed ? *placed : keyCode(event.key(), event.modifiers());
    // The key's own character with shift: its keysym's, else the layout's.
    QString own = XkbKeyLayout::keysymText(event.nativeVirtualKey());
    // The layout is consulted only for a key with a known code.
    if (own.isEmpty() && input.keyCode != 0xFFFF)
        own = layoutText(input.keyCode, event.modifiers());
    const QString typed = event.text();
    // Qt's Control is the command key, which changes no character: what Qt made a control character of, or
    // dropped, is the key's own.
    const bool commandLost = (event.modifiers() & Qt::ControlModifier) && !isText(typed);
    // For example, when Qt turns command-C into a control character, characters becomes the key's
    // own "c".
    input.characters = commandLost && !own.isEmpty() ? own : typed;
    // Without the key's own character, Qt's text in lower case stands in.
    input.charactersIgnoringModifiers = own.isEmpty() ? typed.toLower() : own;
    return input;
}

namespace {
Window* platformWindowOf(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Any widget inside a platform window maps to that window through its top-level widget;
    // widgets in other windows yield null.
    return widget ? qobject_cast<Window*>(widget->window()) : nullptr;
}

bool isPlatformWidget(QObject* object)
{
    // Only platform views and windows get their mouse, wheel and key events translated; other
    // widgets inside the same window keep Qt's handling.
    return qobject_cast<View*>(object) || qobject_cast<Window*>(object);
}

EventType pressType(Qt::MouseButton button, bool down)
{
    switch (button) {
    case Qt::LeftButton:
        return down ? EventType::LeftMouseDown : EventType::LeftMouseUp;
    case Qt::RightButton:
        return down ? EventType::RightMouseDown : EventType::RightMouseUp;
    default:
        // Every button other than left and right is reported as an other-button event.
        return down ? EventType::OtherMouseDown : EventType::OtherMouseUp;
    }
}

EventType dragType(Qt::MouseButtons buttons)
{
    // With several buttons held, left wins over right, and right wins over the rest; no button at
    // all gives a plain move.
    if (buttons & Qt::LeftButton)
        return EventType::LeftMouseDragged;
    if (buttons & Qt::RightButton)
        return EventType::RightMouseDragged;
    if (buttons)
        return EventType::OtherMouseDragged;
    return EventType::MouseMoved;
}
} // namespace

bool QtInputBridge::eventFilter(QObject* watched, QEvent* qtEvent)
{
    Window* window = platformWindowOf(watched);
    // Events for widgets outside platform windows pass to Qt untouched.
    if (!window) {
        return false;
    }
    Event event;
    // Timestamps come from the main run loop's clock.
    event.timestamp = RunLoop::main().now();
    switch (qtEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        if (!isPlatformWidget(watched)) {
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(qtEvent);
        const QEvent::Type type = qtEvent->type();
        event.type = type == QEvent::MouseMove ? dragType(mouse->buttons())
                                               : pressType(mouse->button(), type != QEvent::MouseButtonRelease);
        // A Qt double-click becomes a press with click count 2; presses and releases count 1, and
        // moves count 0.
        event.clickCount = type == QEvent::MouseButtonDblClick ? 2 : (type == QEvent::MouseMove ? 0 : 1);
        // Left is button 0, right is 1 and anything else is 2; Qt reports no button for a move, so
        // moves read 2.
        event.buttonNumber = mouse->button() == Qt::RightButton ? 1 : (mouse->button() == Qt::LeftButton ? 0 : 2);
        event.modifierFlags = modifierFlags(mouse->modifiers());
        // Holds the pointer's screen position, converted from Qt's global position.
        event.locationInWindow = ScreenCoordinates::pointFromQt(mouse->globalPosition());
        if (type == QEvent::MouseMove) {
            // The platform's deltas run right and down.
            event.deltaX = event.locationInWindow.x() - lastPointer_.x();
            // For example, moving from (100, 200) to (110, 190) in y-up points gives deltaX 10 and
            // deltaY 10, with downward counting as positive.
            event.deltaY = lastPointer_.y() - event.locationInWindow.y();
        }
        // Every mouse event updates the last position, presses included, so the first move after a
        // press is measured from the press.
        lastPointer_ = event.locationInWindow;
        Application::shared().sendEvent(event);
        return true;
    }
    case QEvent::Wheel: {
        if (!isPlatformWidget(watched)) {
            return false;
        }
        auto* wheel = static_cast<QWheelEvent*>(qtEvent);
        event.type = EventType::ScrollWheel;
        event.locationInWindow = ScreenCoordinates::pointFromQt(wheel->globalPosition());
        event.modifierFlags = modifierFlags(wheel->modifiers());
        // Precise devices give pixel deltas, which are used as they are. Wheels give angle deltas
        // of 120 units per notch, so one notch scrolls by 1.
        if (!wheel->pixelDelta().isNull()) {
            event.hasPreciseScrollingDeltas = true;
            event.scrollingDeltaX = wheel->pixelDelta().x();
            event.scrollingDeltaY = wheel->pixelDelta().y();
        } else {
            event.scrollingDeltaX = wheel->angleDelta().x() / 120.0;
            event.scrollingDeltaY = wheel->angleDelta().y() / 120.0;
        }
        // The plain deltas repeat the scrolling deltas.
        event.deltaX = event.scrollingDeltaX;
        event.deltaY = event.scrollingDeltaY;
        Application::shared().sendEvent(event);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!isPlatformWidget(watched)) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(qtEvent);
        const bool modifierKey = isModifierKey(key->key());
        // A modifier key gives a flags-changed event on both press and release.
        event.type = modifierKey ? EventType::FlagsChanged
                                 : (qtEvent->type() == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp);
        // Key events name their window; mouse and wheel events here are sent without one.
        event.window = window;
        const KeyInput input = keyInput(*key);
        event.keyCode = input.keyCode;
        event.modifierFlags
            = modifierKey ? modifierFlags(key->modifiers()) : keyEventFlags(event.keyCode, key->modifiers());
        event.characters = input.characters;
        event.charactersIgnoringModifiers = input.charactersIgnoringModifiers;
        event.isARepeat = key->isAutoRepeat();
        // Keys typed into the application's own windows take the system's path first.
        if (KeyPath::shared().filterKeyEvent(event))
            return true;
        Application::shared().sendEvent(event);
        // Key events for platform widgets are always consumed, whether or not the key path took
        // them.
        return true;
    }
    case QEvent::Leave:
        // Leave events from child widgets are ignored; only the window itself being left means the
        // pointer went elsewhere.
        if (watched == window) {
            // The pointer left for another application: areas of this window lose it.
            Application::shared().updateTrackingAreas(ScreenCoordinates::pointFromQt(QCursor::pos()));
        }
        // The leave event still reaches Qt.
        return false;
    default:
        return false;
    }
}

} // namespace platform
