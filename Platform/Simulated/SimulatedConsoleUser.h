#pragma once

// The console user of the simulated desktop: the scene's name and user id (or "loginwindow", or nobody), and
// the real machine's login manager when the scene names no one.

#include "Platform/Desktop/ConsoleUser.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedConsoleUser final : public ConsoleUser {
public:
    explicit SimulatedConsoleUser(SimulatedDesktop& desktop)
        : desktop_(desktop)
    {
    }
    std::optional<ConsoleUserInfo> copyConsoleUser() override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
