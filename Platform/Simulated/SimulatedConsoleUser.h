#pragma once

// The console user of the simulated desktop: the scene's name and user id (or "loginwindow", or nobody), and
// the real machine's login manager when the scene names no one.

#include "Platform/Desktop/ConsoleUser.h"

namespace platform::sim {

class FaultInjector;
class SceneModel;

class SimulatedConsoleUser final : public ConsoleUser {
public:
    SimulatedConsoleUser(const SceneModel& scene, FaultInjector& faults)
        : scene_(scene)
        , faults_(faults)
    {
    }
    std::optional<ConsoleUserInfo> copyConsoleUser() override;

private:
    const SceneModel& scene_;
    FaultInjector& faults_;
};

} // namespace platform::sim
