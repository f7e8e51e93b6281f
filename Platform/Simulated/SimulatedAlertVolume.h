#pragma once

// The system alert volume and beep on the simulated desktop. A set through the audio services changes only the
// volume; a read can be made to fail with a status. The user's change in the simulated settings also writes
// "com.apple.sound.beep.volume" in the global domain and announces "com.apple.sound.alertVolumeChanged"; the
// beep is counted and announces "com.apple.systemBeep". Announcements reach this process only.

#include "Platform/Desktop/AudioServices.h"

#include <optional>

namespace platform::sim {

class SimulatedAlertVolume final : public AudioServices {
public:
    OSStatus getPropertyData(
        quint32 propertyID, quint32 specifierSize, const void* specifier, quint32* ioDataSize, void* outData) override;
    OSStatus setPropertyData(
        quint32 propertyID, quint32 specifierSize, const void* specifier, quint32 dataSize, const void* data) override;
    void beep() override;

    // --- test controls ---
    float volume() const { return volume_; }
    // The user moves the slider in System Settings.
    void userSetsAlertVolume(float volume);
    // The system sounds the alert for some other application: announced, not counted as our beep.
    void systemSoundsAlert();
    void setReadFailure(std::optional<OSStatus> status) { readFailure_ = status; }
    int beepCount() const { return beeps_; }
    int setCount() const { return sets_; }

private:
    float volume_ = 0.75f;
    std::optional<OSStatus> readFailure_;
    int beeps_ = 0;
    int sets_ = 0;
};

} // namespace platform::sim
