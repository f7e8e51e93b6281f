#pragma once

// The Carbon hot keys on the simulated desktop. Handlers on the dispatcher target are called newest first;
// registration fails for a combination this process already holds (eventHotKeyExistsErr), for option or
// option-shift alone from macOS 15.0 up to 15.3 (eventInternalErr, as those systems refuse them), and with
// the status a test sets. A pressed combination that matches is consumed; its event reaches the handlers on
// the next turn of the main run loop. The symbolic hot keys are a list the test sets; copying it can fail.

#include "Platform/Desktop/HotKeys.h"

#include <QVariantList>

#include <memory>
#include <optional>

namespace platform::sim {

class SimulatedHotKeys final : public HotKeys {
public:
    OSStatus installEventHandler(
        const QList<EventTypeSpec>& types, EventHandlerProc handler, void* userData, EventHandlerRef* out) override;
    OSStatus removeEventHandler(EventHandlerRef handler) override;
    OSStatus registerEventHotKey(
        quint32 keyCode, quint32 modifiers, EventHotKeyID id, quint32 options, EventHotKeyRef* out) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;
    OSStatus copySymbolicHotKeys(QVariantList* out) override;

    // The key path: a key-down with these event flags; true when a registered hot key took it.
    bool pressKey(quint16 keyCode, quint64 modifierFlags);
    // Sends an event to the handlers now, newest first; the status of the one that took it, else
    // eventNotHandledErr.
    OSStatus dispatch(const CarbonEvent& event);
    // The Carbon modifiers of event flags (command, shift, option, control).
    static quint32 carbonModifiers(quint64 modifierFlags);

    // --- test controls ---
    void setInstallFailure(std::optional<OSStatus> status) { installFailure_ = status; }
    void setRegistrationFailure(std::optional<OSStatus> status) { registrationFailure_ = status; }
    void setSymbolicHotKeys(const QVariantList& hotKeys) { symbolic_ = hotKeys; }
    void setSymbolicHotKeysFailure(std::optional<OSStatus> status) { symbolicFailure_ = status; }
    bool isRegistered(quint32 keyCode, quint32 modifiers) const;
    int registrationCount() const { return int(registrations_.size()); }
    int handlerCount() const { return int(handlers_.size()); }

private:
    struct Handler {
        EventHandlerRef ref = 0;
        QList<EventTypeSpec> types;
        EventHandlerProc proc;
        void* userData = nullptr;
    };
    struct Registration {
        EventHotKeyRef ref = 0;
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        EventHotKeyID id;
    };

    QList<Handler> handlers_; // newest first
    QList<Registration> registrations_;
    quint64 nextRef_ = 1;
    std::optional<OSStatus> installFailure_;
    std::optional<OSStatus> registrationFailure_;
    QVariantList symbolic_;
    std::optional<OSStatus> symbolicFailure_;
    // Posted events reach the handlers only while this service lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace platform::sim
