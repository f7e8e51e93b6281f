#pragma once

// What the simulated system itself announces. Its appearance: "AppleInterfaceStyle" in the global domain as
// the scene has it, and "AppleInterfaceThemeChangedNotification" to this process's distributed observers as an
// arrival from the system. Nothing goes out on the session bus, which test processes side by side share.

namespace platform::sim {

class SceneModel;

class SimulatedSystem {
public:
    explicit SimulatedSystem(const SceneModel& scene)
        : scene_(scene)
    {
    }

    // Writes "AppleInterfaceStyle" when it differs from the scene's appearance (dark: "Dark"; light: none).
    void writeAppearanceSetting();
    // After the scene's appearance changed: the setting, then the announcement.
    void announceAppearanceChange();

private:
    const SceneModel& scene_;
};

} // namespace platform::sim
