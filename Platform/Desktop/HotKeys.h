#pragma once

// The Carbon event manager's hot keys: event handlers on the application's event dispatcher target (called
// newest first; a handler answering eventNotHandledErr passes the event on), hot-key registration with an id
// that the pressed event carries as its 'hkid' parameter, and the system's symbolic hot keys. Without an
// installed backend every call fails.

#include "Platform/Desktop/CarbonTypes.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

#include <functional>

namespace platform {

namespace CarbonEvents {
inline constexpr quint32 kEventClassKeyboard = fourCC("keyb");
inline constexpr quint32 kEventHotKeyPressed = 5;
inline constexpr quint32 kEventHotKeyReleased = 6;
inline constexpr quint32 kEventParamDirectObject = fourCC("----");
inline constexpr quint32 typeEventHotKeyID = fourCC("hkid");
} // namespace CarbonEvents

// Carbon modifier bits (Events.h).
namespace CarbonModifiers {
inline constexpr quint32 cmdKey = 0x100;
inline constexpr quint32 shiftKey = 0x200;
inline constexpr quint32 optionKey = 0x800;
inline constexpr quint32 controlKey = 0x1000;
} // namespace CarbonModifiers

struct EventTypeSpec {
    quint32 eventClass = 0;
    quint32 eventKind = 0;
};

struct EventHotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
};

// A Carbon event: class, kind and typed parameters as raw bytes.
struct CarbonEvent {
    struct Parameter {
        quint32 name = 0;
        quint32 type = 0;
        QByteArray data;
    };
    quint32 eventClass = 0;
    quint32 eventKind = 0;
    QList<Parameter> parameters;

    // The hot-key pressed event for an id.
    static CarbonEvent hotKeyPressed(EventHotKeyID id);
    // GetEventParameter: copies the parameter's bytes when its name and type match and it fits the size;
    // eventParameterNotFoundErr otherwise.
    OSStatus getParameter(quint32 name, quint32 type, void* out, qsizetype size) const;
};

// Handlers get the event (null when there is none) and their user data.
using EventHandlerProc = std::function<OSStatus(const CarbonEvent* event, void* userData)>;
// 0 is no reference.
using EventHandlerRef = quint64;
using EventHotKeyRef = quint64;

class HotKeys {
public:
    virtual ~HotKeys() = default;

    static HotKeys& shared();
    static void install(HotKeys* hotKeys);

    // InstallEventHandler(GetEventDispatcherTarget(), ...).
    virtual OSStatus installEventHandler(
        const QList<EventTypeSpec>& types, EventHandlerProc handler, void* userData, EventHandlerRef* out)
        = 0;
    virtual OSStatus removeEventHandler(EventHandlerRef handler) = 0;
    // RegisterEventHotKey(..., GetEventDispatcherTarget(), options, out).
    virtual OSStatus registerEventHotKey(
        quint32 keyCode, quint32 modifiers, EventHotKeyID id, quint32 options, EventHotKeyRef* out)
        = 0;
    virtual OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) = 0;
    // CopySymbolicHotKeys: dictionaries with "kHISymbolicHotKeyCode", "kHISymbolicHotKeyModifiers" and
    // "kHISymbolicHotKeyEnabled".
    virtual OSStatus copySymbolicHotKeys(QVariantList* out) = 0;
};

} // namespace platform
