#include "Platform/Simulated/SimulatedHotKeys.h"

#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform::sim {

OSStatus SimulatedHotKeys::installEventHandler(
    const QList<EventTypeSpec>& types, EventHandlerProc handler, void* userData, EventHandlerRef* out)
{
    if (installFailure_)
        return *installFailure_;
    if (!handler || types.isEmpty())
        return CarbonStatus::paramErr;
    const EventHandlerRef ref = nextRef_++;
    handlers_.prepend({ ref, types, std::move(handler), userData });
    if (out)
        *out = ref;
    return CarbonStatus::noErr;
}

OSStatus SimulatedHotKeys::removeEventHandler(EventHandlerRef handler)
{
    for (qsizetype i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].ref == handler) {
            handlers_.removeAt(i);
            return CarbonStatus::noErr;
        }
    }
    return CarbonStatus::paramErr;
}

OSStatus SimulatedHotKeys::registerEventHotKey(
    quint32 keyCode, quint32 modifiers, EventHotKeyID id, quint32, EventHotKeyRef* out)
{
    if (registrationFailure_)
        return *registrationFailure_;
    if (isRegistered(keyCode, modifiers))
        return CarbonStatus::eventHotKeyExistsErr;
    const ProcessInfo& info = ProcessInfo::shared();
    const quint32 keyModifiers = modifiers
        & (CarbonModifiers::cmdKey | CarbonModifiers::shiftKey | CarbonModifiers::optionKey
            | CarbonModifiers::controlKey);
    const bool optionAlone = keyModifiers == CarbonModifiers::optionKey
        || keyModifiers == (CarbonModifiers::optionKey | CarbonModifiers::shiftKey);
    // Those systems refuse option (and option-shift) hot keys on keys that type a character; Space and the keys
    // that carry the function flag (F keys, arrows, navigation keys) still register.
    const bool typesCharacter = keyCode != 49 && !(KeyEventFlags::flagsForKey(quint16(keyCode)) & Modifiers::function);
    if (optionAlone && typesCharacter && info.isOperatingSystemAtLeast({ 15, 0, 0 })
        && !info.isOperatingSystemAtLeast({ 15, 3, 0 }))
        return CarbonStatus::eventInternalErr;
    const EventHotKeyRef ref = nextRef_++;
    registrations_.append({ ref, keyCode, keyModifiers, id });
    if (out)
        *out = ref;
    return CarbonStatus::noErr;
}

OSStatus SimulatedHotKeys::unregisterEventHotKey(EventHotKeyRef hotKey)
{
    for (qsizetype i = 0; i < registrations_.size(); ++i) {
        if (registrations_[i].ref == hotKey) {
            registrations_.removeAt(i);
            return CarbonStatus::noErr;
        }
    }
    return CarbonStatus::eventHotKeyInvalidErr;
}

OSStatus SimulatedHotKeys::copySymbolicHotKeys(QVariantList* out)
{
    if (symbolicFailure_)
        return *symbolicFailure_;
    if (!out)
        return CarbonStatus::paramErr;
    *out = symbolic_;
    return CarbonStatus::noErr;
}

quint32 SimulatedHotKeys::carbonModifiers(quint64 flags)
{
    quint32 modifiers = 0;
    if (flags & Modifiers::command)
        modifiers |= CarbonModifiers::cmdKey;
    if (flags & Modifiers::shift)
        modifiers |= CarbonModifiers::shiftKey;
    if (flags & Modifiers::option)
        modifiers |= CarbonModifiers::optionKey;
    if (flags & Modifiers::control)
        modifiers |= CarbonModifiers::controlKey;
    return modifiers;
}

bool SimulatedHotKeys::isRegistered(quint32 keyCode, quint32 modifiers) const
{
    for (const Registration& registration : registrations_) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return true;
    }
    return false;
}

bool SimulatedHotKeys::pressKey(quint16 keyCode, quint64 modifierFlags)
{
    const quint32 modifiers = carbonModifiers(modifierFlags);
    for (const Registration& registration : registrations_) {
        if (registration.keyCode != keyCode || registration.modifiers != modifiers)
            continue;
        const CarbonEvent event = CarbonEvent::hotKeyPressed(registration.id);
        RunLoop::main().post([this, alive = std::weak_ptr<int>(alive_), event] {
            if (alive.lock())
                dispatch(event);
        });
        return true;
    }
    return false;
}

OSStatus SimulatedHotKeys::dispatch(const CarbonEvent& event)
{
    // A handler may remove itself or others while it runs.
    const QList<Handler> handlers = handlers_;
    for (const Handler& handler : handlers) {
        bool wanted = false;
        for (const EventTypeSpec& type : handler.types)
            wanted = wanted || (type.eventClass == event.eventClass && type.eventKind == event.eventKind);
        if (!wanted)
            continue;
        bool stillInstalled = false;
        for (const Handler& current : handlers_)
            stillInstalled = stillInstalled || current.ref == handler.ref;
        if (!stillInstalled)
            continue;
        const OSStatus status = handler.proc(&event, handler.userData);
        if (status != CarbonStatus::eventNotHandledErr)
            return status;
    }
    return CarbonStatus::eventNotHandledErr;
}

} // namespace platform::sim
