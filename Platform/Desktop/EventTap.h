#pragma once

// Quartz event services: the current pointer location and modifier flags as a fresh event reports them, and
// posting synthetic mouse events at the HID event tap. The simulation records posted events and never
// injects them into the real system.

#include "Platform/Desktop/Event.h"

#include <QPointF>

#include <optional>

namespace platform {

// CGEventType values used with synthetic mouse events.
namespace CGEventType {
inline constexpr int LeftMouseDown = 1;
inline constexpr int LeftMouseUp = 2;
inline constexpr int MouseMoved = 5;
} // namespace CGEventType

struct SyntheticMouseEvent {
    int type = CGEventType::LeftMouseUp;
    QPointF location; // top-left-origin points
    int button = 0; // kCGMouseButtonLeft
};

class EventTap {
public:
    virtual ~EventTap() = default;

    static EventTap& shared();
    static void install(EventTap* tap);

    // CGEventCreate(NULL) then CGEventGetLocation: none when no event can be made.
    virtual std::optional<QPointF> currentPointerLocation() = 0;
    // CGEventGetFlags of a fresh event.
    virtual ModifierFlags currentModifierFlags() = 0;
    // CGEventPost(kCGHIDEventTap, ...); false when the event cannot be made.
    virtual bool postMouseEvent(const SyntheticMouseEvent& event) = 0;
};

} // namespace platform
