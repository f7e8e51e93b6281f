#pragma once

// Quartz event taps (CGEventTapCreate): a tap is a port with a callback that sees each event of its mask
// before the application does, and may change or swallow it. A tap takes events only while it is enabled
// and its run-loop source is on a run loop. None is made without Accessibility trust. Without an installed
// backend no tap is made.

#include "Platform/Desktop/Event.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

namespace CGEventTaps {
inline constexpr int kCGHIDEventTap = 0;
inline constexpr int kCGSessionEventTap = 1;
inline constexpr int kCGHeadInsertEventTap = 0;
inline constexpr int kCGTailAppendEventTap = 1;
inline constexpr int kCGEventTapOptionDefault = 0;
inline constexpr int kCGEventTapOptionListenOnly = 1;
inline constexpr quint32 kCGEventKeyDown = 10;
inline constexpr quint32 kCGEventKeyUp = 11;
inline constexpr quint32 kCGEventFlagsChanged = 12;
inline constexpr quint32 kCGEventTapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr quint32 kCGEventTapDisabledByUserInput = 0xFFFFFFFF;
} // namespace CGEventTaps

// An event as a tap sees it (CGEventRef): its flags and the keyboard fields.
struct QuartzEvent {
    quint32 type = 0;
    ModifierFlags flags = 0;
    qint64 keycode = 0; // kCGKeyboardEventKeycode
    QString characters;
};

// Returns the event to pass it on (changed or not), none to swallow it.
using CGEventTapCallBack
    = std::function<std::optional<QuartzEvent>(quint32 type, const QuartzEvent& event, void* userInfo)>;

class EventTapPort;

// The run-loop source of a tap's port (CFMachPortCreateRunLoopSource).
class EventTapRunLoopSource {
public:
    explicit EventTapRunLoopSource(std::weak_ptr<EventTapPort> port)
        : port_(std::move(port))
    {
    }
    // CFRunLoopAddSource / CFRunLoopRemoveSource on the current (main) run loop, default mode.
    void addToCurrentRunLoop() { scheduled_ = true; }
    void removeFromCurrentRunLoop() { scheduled_ = false; }
    bool isScheduled() const { return scheduled_; }
    std::shared_ptr<EventTapPort> port() const { return port_.lock(); }

private:
    std::weak_ptr<EventTapPort> port_;
    bool scheduled_ = false;
};

// A tap's port (CFMachPortRef). It ends when the last reference goes.
class EventTapPort : public std::enable_shared_from_this<EventTapPort> {
public:
    EventTapPort(int location, int placement, int options, EventMask mask, CGEventTapCallBack callback, void* userInfo);

    // CGEventTapEnable / CGEventTapIsEnabled; a new tap is enabled.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // CFMachPortCreateRunLoopSource (order is kept, not used).
    std::shared_ptr<EventTapRunLoopSource> createRunLoopSource(int order);

    int location() const { return location_; }
    int placement() const { return placement_; }
    int options() const { return options_; }
    EventMask mask() const { return mask_; }
    // Whether events reach the tap: enabled, with a source on a run loop.
    bool isListening() const;
    // Hands an event to the callback.
    std::optional<QuartzEvent> call(quint32 type, const QuartzEvent& event) const;

private:
    int location_;
    int placement_;
    int options_;
    EventMask mask_;
    CGEventTapCallBack callback_;
    void* userInfo_;
    bool enabled_ = true;
    std::weak_ptr<EventTapRunLoopSource> source_;
};

class EventTaps {
public:
    virtual ~EventTaps() = default;

    static EventTaps& shared();
    static void install(EventTaps* taps);

    // CGEventTapCreate: null when the process may not tap (no Accessibility trust) or the tap cannot be made.
    virtual std::shared_ptr<EventTapPort> createTap(
        int location, int placement, int options, EventMask mask, CGEventTapCallBack callback, void* userInfo)
        = 0;
};

} // namespace platform
