#pragma once

// The simulated pointer and keyboard. Every event goes through the application layer's one rule
// (Application::routeDesktopEvent): over the tool's windows to them, elsewhere to global monitors. Outside the
// tool a press and release also act as the user's would: a press raises another application's window and
// activates that application; a release on the element the press went to presses it when it is a Dock item or
// a title-bar button. A press, moves with the button down and a release make a drag.

#include "Platform/Desktop/AXUIElement.h"
#include "Platform/Desktop/Event.h"

#include <QPointF>

namespace platform::sim {

class SceneModel;
class SimulatedAccessibility;

class InputRouter {
public:
    InputRouter(SceneModel& scene, SimulatedAccessibility& accessibility)
        : scene_(scene)
        , accessibility_(accessibility)
    {
    }

    // Screen coordinates (bottom-left origin); with the button down a move is a drag.
    void movePointer(const QPointF& screenPoint);
    void movePointerTopLeft(const QPointF& point);
    // Moves to the top-left-origin point, then presses the left button there.
    void pressTopLeft(const QPointF& point);
    // Releases the left button where the pointer is.
    void release();
    void clickTopLeft(const QPointF& point);
    bool isButtonDown() const { return buttonDown_; }

    void keyDown(quint16 keyCode, const QString& characters, ModifierFlags modifiers);
    void flagsChanged(ModifierFlags modifiers);
    ModifierFlags modifiers() const { return modifiers_; }

private:
    Event pointerEvent(EventType type) const;
    QPointF topLeft(const QPointF& screenPoint) const;

    SceneModel& scene_;
    SimulatedAccessibility& accessibility_;
    ModifierFlags modifiers_ = 0;
    bool buttonDown_ = false;
    bool pressOutside_ = false;
    AXUIElement pressed_; // the scene's element under an outside press
};

} // namespace platform::sim
