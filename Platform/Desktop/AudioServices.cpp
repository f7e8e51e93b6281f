/*
 * Keeps the audio-services backend in a service slot. While none is installed, a fallback answers
 * every property call with the unspecified-sound status and beeps silently.
 */
#include "Platform/Desktop/AudioServices.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class NoAudioServices final : public AudioServices {
public:
    OSStatus getPropertyData(quint32, quint32, const void*, quint32*, void*) override
    {
        return AudioServicesStatus::systemSoundUnspecified;
    }
    OSStatus setPropertyData(quint32, quint32, const void*, quint32, const void*) override
    {
        return AudioServicesStatus::systemSoundUnspecified;
    }
    void beep() override { }
};
} // namespace

AudioServices& AudioServices::shared()
{
    if (auto* services = ServiceSlot<AudioServices>::get())
        return *services;
    // The fallback is a function-local static, made on first use and shared by all callers while
    // no backend is installed.
    static NoAudioServices fallback;
    return fallback;
}

void AudioServices::install(AudioServices* services)
{
    ServiceSlot<AudioServices>::set(services);
}

} // namespace platform
