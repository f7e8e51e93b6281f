#pragma once

// The audio services' properties (AudioServicesGetPropertyData / SetPropertyData) as far as the system alert
// volume ('ssvl', a 32-bit float) goes, and the system beep (NSBeep). Without an installed backend reads fail
// and the beep does nothing.

#include "Platform/Desktop/CarbonTypes.h"

namespace platform {

namespace AudioServicesStatus {
inline constexpr OSStatus noError = 0;
inline constexpr OSStatus unsupportedProperty = OSStatus(fourCC("pty?"));
inline constexpr OSStatus badPropertySize = OSStatus(fourCC("!siz"));
inline constexpr OSStatus badSpecifierSize = OSStatus(fourCC("!spc"));
inline constexpr OSStatus systemSoundUnspecified = -1500;
} // namespace AudioServicesStatus

inline constexpr quint32 kAudioServicesPropertySystemAlertVolume = fourCC("ssvl");

class AudioServices {
public:
    virtual ~AudioServices() = default;

    static AudioServices& shared();
    static void install(AudioServices* services);

    // ioDataSize holds the buffer's size and receives the size written.
    virtual OSStatus getPropertyData(
        quint32 propertyID, quint32 specifierSize, const void* specifier, quint32* ioDataSize, void* outData)
        = 0;
    virtual OSStatus setPropertyData(
        quint32 propertyID, quint32 specifierSize, const void* specifier, quint32 dataSize, const void* data)
        = 0;
    // NSBeep: the alert sound at the alert volume.
    virtual void beep() = 0;
};

} // namespace platform
