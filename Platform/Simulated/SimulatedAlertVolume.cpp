#include "Platform/Simulated/SimulatedAlertVolume.h"

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserAccounts.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstring>

namespace platform::sim {

namespace {
void announce(const QString& name)
{
    DistributedNotification announcement;
    announcement.name = name;
    announcement.senderUid = UserAccounts::realUserID();
    announcement.senderPid = 0;
    DistributedCenter::shared().deliverFromSystem(announcement);
}
} // namespace

OSStatus SimulatedAlertVolume::getPropertyData(
    quint32 propertyID, quint32 specifierSize, const void*, quint32* ioDataSize, void* outData)
{
    if (propertyID != kAudioServicesPropertySystemAlertVolume)
        return AudioServicesStatus::unsupportedProperty;
    if (specifierSize != 0)
        return AudioServicesStatus::badSpecifierSize;
    if (readFailure_)
        return *readFailure_;
    if (!ioDataSize || !outData || *ioDataSize < sizeof(float))
        return AudioServicesStatus::badPropertySize;
    std::memcpy(outData, &volume_, sizeof(float));
    *ioDataSize = sizeof(float);
    return AudioServicesStatus::noError;
}

OSStatus SimulatedAlertVolume::setPropertyData(
    quint32 propertyID, quint32 specifierSize, const void*, quint32 dataSize, const void* data)
{
    if (propertyID != kAudioServicesPropertySystemAlertVolume)
        return AudioServicesStatus::unsupportedProperty;
    if (specifierSize != 0)
        return AudioServicesStatus::badSpecifierSize;
    if (!data || dataSize != sizeof(float))
        return AudioServicesStatus::badPropertySize;
    std::memcpy(&volume_, data, sizeof(float));
    ++sets_;
    return AudioServicesStatus::noError;
}

void SimulatedAlertVolume::beep()
{
    ++beeps_;
    announce(QStringLiteral("com.apple.systemBeep"));
}

void SimulatedAlertVolume::userSetsAlertVolume(float volume)
{
    volume_ = volume;
    UserDefaults& global = UserDefaults::global();
    global.setFloat(volume, QStringLiteral("com.apple.sound.beep.volume"));
    global.synchronize();
    announce(QStringLiteral("com.apple.sound.alertVolumeChanged"));
}

void SimulatedAlertVolume::systemSoundsAlert()
{
    announce(QStringLiteral("com.apple.systemBeep"));
}

} // namespace platform::sim
