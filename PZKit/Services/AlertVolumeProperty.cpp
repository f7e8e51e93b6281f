#include "PZKit/Services/AlertVolumeProperty.h"

#include "PZKit/Services/ConsoleLine.h"
#include "PZKit/Services/FourCharCode.h"

#include "Platform/Desktop/AudioServices.h"

#include <cmath>
#include <limits>

namespace pz {

quint32 alertVolumePropertyID()
{
    static const quint32 id = fourCharCode(QStringLiteral("ssvl"));
    return id;
}

float readAlertVolume()
{
    float volume = 0;
    quint32 size = sizeof volume;
    const platform::OSStatus status
        = platform::AudioServices::shared().getPropertyData(alertVolumePropertyID(), 0, nullptr, &size, &volume);
    if (status != platform::AudioServicesStatus::noError) {
        printConsoleLine(QStringLiteral("Error getting alert volume: %1").arg(status));
        return std::numeric_limits<float>::quiet_NaN();
    }
    return volume;
}

void writeAlertVolume(float volume)
{
    // A failed read leaves NaN behind; writing it would leave the system's alerts in an undefined state.
    if (!std::isfinite(volume))
        return;
    platform::AudioServices::shared().setPropertyData(alertVolumePropertyID(), 0, nullptr, sizeof volume, &volume);
}

} // namespace pz
