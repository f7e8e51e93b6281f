/*
 * Builds simulated pointer and key events from the scene's pointer location and the router's
 * modifier state, and routes each one through Application::routeDesktopEvent. A press that the
 * application layer does not take counts as outside the tool. The element under the pointer is
 * then recorded and told it was pressed, and on release it gets userReleased only if the pointer
 * ends on that same element. Key events go through the key path's filter first.
 */
#include "Platform/Simulated/InputRouter.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/Desktop/KeyPath.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SceneModel.h"
#include "Platform/Simulated/SimulatedAccessibility.h"

namespace platform::sim {

QPointF InputRouter::topLeft(const QPointF& screenPoint) const
{
    // Flips y against the primary screen's height for the Accessibility hit test. On a screen 900
    // points high, screen point (100, 200) becomes (100, 700).
    return QPointF(screenPoint.x(), scene_.primaryScreenFrameTopLeft().height() - screenPoint.y());
}

Event InputRouter::pointerEvent(EventType type) const
{
    Event event;
    event.type = type;
    event.locationInWindow = scene_.scene().mouseLocation;
    event.modifierFlags = modifiers_;
    event.timestamp = RunLoop::main().now();
    return event;
}

void InputRouter::movePointerTopLeft(const QPointF& point)
{
    movePointer(QPointF(point.x(), scene_.primaryScreenFrameTopLeft().height() - point.y()));
}

void InputRouter::movePointer(const QPointF& screenPoint)
{
    const QPointF previous = scene_.scene().mouseLocation;
    scene_.setMouseLocation(screenPoint);
    // deltaY is the previous y minus the new one, so a move up the screen gives a negative value.
    // Example: moving from y 300 to y 320 gives deltaY -20.
    Event event = pointerEvent(buttonDown_ ? EventType::LeftMouseDragged : EventType::MouseMoved);
    event.deltaX = screenPoint.x() - previous.x();
    event.deltaY = previous.y() - screenPoint.y();
    Application::shared().routeDesktopEvent(event);
}

void InputRouter::pressTopLeft(const QPointF& point)
{
    // A second press without a release first ends the earlier press, so routing and the pressed
    // element never see two presses in a row.
    if (buttonDown_) {
        release();
    }
    movePointerTopLeft(point);
    buttonDown_ = true;
    Event event = pointerEvent(EventType::LeftMouseDown);
    event.clickCount = 1;
    // A false answer means no tool window took the press. Only then is the scene's element found
    // and pressed.
    pressOutside_ = !Application::shared().routeDesktopEvent(event);
    pressed_ = {};
    if (pressOutside_) {
        SimulatedAccessibility& accessibility = accessibility_;
        pressed_ = accessibility.elementAtPoint(topLeft(scene_.scene().mouseLocation));
        accessibility.userPressed(pressed_);
    }
}

void InputRouter::release()
{
    if (!buttonDown_) {
        return;
    }
    buttonDown_ = false;
    Event event = pointerEvent(EventType::LeftMouseUp);
    event.clickCount = 1;
    Application::shared().routeDesktopEvent(event);
    // pressOutside_ is cleared whatever the outcome. pressed_ is cleared only when the released
    // element matches it; otherwise it is reset by the next press.
    if (std::exchange(pressOutside_, false)) {
        SimulatedAccessibility& accessibility = accessibility_;
        const AXUIElement released = accessibility.elementAtPoint(topLeft(scene_.scene().mouseLocation));
        if (!released.isNull() && released == std::exchange(pressed_, {})) {
            accessibility.userReleased(released);
        }
    }
}

void InputRouter::clickTopLeft(const QPointF& point)
{
    pressTopLeft(point);
    release();
}

void InputRouter::keyDown(quint16 keyCode, const QString& characters, ModifierFlags modifiers)
{
    Event event;
    event.type = EventType::KeyDown;
    event.keyCode = keyCode;
    event.characters = characters;
    event.charactersIgnoringModifiers = characters;
    event.modifierFlags = modifiers | KeyEventFlags::flagsForKey(keyCode);
    event.locationInWindow = scene_.scene().mouseLocation;
    event.timestamp = RunLoop::main().now();
    // Taps and hot keys come before any application.
    if (KeyPath::shared().filterKeyEvent(event))
        return;
    Application::shared().routeDesktopEvent(event);
}

void InputRouter::flagsChanged(ModifierFlags modifiers)
{
    Event event;
    event.type = EventType::FlagsChanged;
    // The key code is derived from the old and the new flags, so modifiers_ must be overwritten
    // only after this line.
    event.keyCode = KeyEventFlags::modifierKeyCode(modifiers_, modifiers);
    modifiers_ = modifiers;
    event.modifierFlags = modifiers;
    event.locationInWindow = scene_.scene().mouseLocation;
    event.timestamp = RunLoop::main().now();
    // As in keyDown, a filtered event never reaches the application layer, but modifiers_ has
    // already taken the new flags.
    if (KeyPath::shared().filterKeyEvent(event))
        return;
    Application::shared().routeDesktopEvent(event);
}

} // namespace platform::sim
