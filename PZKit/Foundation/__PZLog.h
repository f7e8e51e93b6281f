#pragma once

// The logger's hidden debug mode: for ten seconds after startKeyMonitors, Control-Option-Command-L toggles
// whether PZLog writes and Control-Option-Command-D whether lines carry their function, line and file.
// Main thread only.

#include "Platform/AppKit/EventMonitor.h"

#include <memory>

namespace pz {

class __PZLog : public std::enable_shared_from_this<__PZLog> {
public:
    // The chords: shared modifiers, one letter key each (the platform's virtual key codes of L and D).
    static constexpr platform::ModifierFlags chordModifiers
        = platform::Modifiers::control | platform::Modifiers::option | platform::Modifiers::command;
    static constexpr quint16 enableKeyCode = 0x25;
    static constexpr quint16 detailKeyCode = 0x02;
    static constexpr double listeningSeconds = 10.0;

    // Always held by a shared pointer: the scheduled stop holds on to it.
    static std::shared_ptr<__PZLog> make();
    // Made on first use; replaceable. What it gives stays valid after a replacement.
    static std::shared_ptr<__PZLog> shared();
    static void setShared(std::shared_ptr<__PZLog> log);

    // A copy would not be owned by a shared pointer, which the scheduled stop needs.
    __PZLog(const __PZLog&) = delete;
    __PZLog& operator=(const __PZLog&) = delete;

    void startKeyMonitors();
    void stopKeyMonitors();

    bool isListening() const { return localMonitor_ || globalMonitor_; }

    // Lets go of the monitors without removing them.
    ~__PZLog();

private:
    __PZLog() = default;
    static void handleKey(const platform::Event& event);

    platform::EventMonitor::Ref localMonitor_;
    platform::EventMonitor::Ref globalMonitor_;
};

} // namespace pz
