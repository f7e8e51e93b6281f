#pragma once

// The system alert volume: remembers the user's volume, turns it down to nearly silent and back, sets and
// reads it, calls a handler whenever the system sounds the alert, and re-reads the remembered volume (through
// "defaults", debounced by 0.5 s) when the user changes it elsewhere. One shared instance; tests may make their
// own. Main thread only; the re-read blocks it until "defaults" ends.

#include "Platform/Foundation/DistributedCenter.h"

#include <functional>
#include <memory>

namespace pz {

class PZSystemBeep {
public:
    static PZSystemBeep& shared();
    PZSystemBeep();
    virtual ~PZSystemBeep();
    PZSystemBeep(const PZSystemBeep&) = delete;
    PZSystemBeep& operator=(const PZSystemBeep&) = delete;

    // The volume restoreAlertVolume puts back; read at construction.
    float beepVolumeValue = 0;
    std::function<void()> receivedBeepHandler;
    const quint32 kAudioServicesPropertySystemAlertVolume;
    // Requests a re-read of beepVolumeValue: of a burst of calls less than 0.5 s apart only the last runs it.
    std::function<void()> refreshSystemBeepVolume;

    // 0.001, not 0.
    virtual void muteAlertVolume();
    virtual void restoreAlertVolume();
    // NaN (and a line on standard output) when the volume cannot be read.
    virtual float currentAlertVolume();
    virtual void setAlertVolume(float volume);

    void systemBeepNotification();
    void alertVolumeChanged();

private:
    void refreshNow();

    platform::DistributedCenter::ObserverId beepObserver_ = 0;
    platform::DistributedCenter::ObserverId volumeObserver_ = 0;
    // A refresh still due reaches the instance only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace pz
