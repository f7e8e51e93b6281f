#pragma once

// An input event with the platform's fields (NSEvent): type numbers, masks and modifier bits as the platform
// defines them. Locations are in screen coordinates (bottom-left origin) unless a window is given, then in
// that window's base coordinates.

#include <QMetaType>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

class TrackingArea;
class Window;

enum class EventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
};

// Event masks: 1 << type.
using EventMask = std::uint64_t;
namespace EventMasks {
constexpr EventMask leftMouseDown = 1ull << 1;
constexpr EventMask leftMouseUp = 1ull << 2;
constexpr EventMask rightMouseDown = 1ull << 3;
constexpr EventMask rightMouseUp = 1ull << 4;
constexpr EventMask mouseMoved = 1ull << 5; // 0x20
constexpr EventMask leftMouseDragged = 1ull << 6; // 0x40
constexpr EventMask rightMouseDragged = 1ull << 7;
constexpr EventMask mouseEntered = 1ull << 8;
constexpr EventMask mouseExited = 1ull << 9;
constexpr EventMask keyDown = 1ull << 10;
constexpr EventMask keyUp = 1ull << 11;
constexpr EventMask flagsChanged = 1ull << 12;
constexpr EventMask scrollWheel = 1ull << 22;
constexpr EventMask otherMouseDown = 1ull << 25;
constexpr EventMask otherMouseUp = 1ull << 26;
constexpr EventMask otherMouseDragged = 1ull << 27;
constexpr EventMask any = ~0ull;
} // namespace EventMasks

constexpr EventMask maskForType(EventType type)
{
    return 1ull << int(type);
}

// Modifier flags (NSEvent.ModifierFlags).
using ModifierFlags = std::uint64_t;
namespace Modifiers {
constexpr ModifierFlags capsLock = 1ull << 16;
constexpr ModifierFlags shift = 1ull << 17;
constexpr ModifierFlags control = 1ull << 18;
constexpr ModifierFlags option = 1ull << 19;
constexpr ModifierFlags command = 1ull << 20;
constexpr ModifierFlags numericPad = 1ull << 21;
constexpr ModifierFlags help = 1ull << 22;
constexpr ModifierFlags function = 1ull << 23;
constexpr ModifierFlags deviceIndependentMask = 0xffff0000ull;
} // namespace Modifiers

struct Event {
    EventType type = EventType::MouseMoved;
    QPointF locationInWindow; // in the window's base coordinates, or screen coordinates without a window
    Window* window = nullptr;
    ModifierFlags modifierFlags = 0;
    double timestamp = 0; // seconds on the run loop's clock
    // Keys
    quint16 keyCode = 0;
    QString characters;
    QString charactersIgnoringModifiers;
    bool isARepeat = false;
    // Mouse
    int clickCount = 0;
    int buttonNumber = 0;
    double deltaX = 0;
    double deltaY = 0;
    // Scroll wheel
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    // Tracking-area events carry the area and its number.
    int trackingNumber = 0;
    std::shared_ptr<TrackingArea> trackingArea;

    EventMask mask() const { return maskForType(type); }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Event)
