/*
 * Keeps the global appearance setting in step with the scene and tells this process's distributed
 * observers about a change. The setting is written before the notification is delivered, so an
 * observer that reads it while handling the notification sees the new value.
 */
#include "Platform/Simulated/SimulatedSystem.h"

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/UserAccounts.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SceneModel.h"

namespace platform::sim {

void SimulatedSystem::writeAppearanceSetting()
{
    const QString domain = QString::fromLatin1(UserDefaults::globalDomainName);
    QVariantMap global = UserDefaults::persistentDomainForName(domain);
    const QString key = QStringLiteral("AppleInterfaceStyle");
    const bool dark = scene_.scene().darkAppearance;
    // A missing or non-"Dark" value counts as light, so a dark scene with "Dark" stored, or a
    // light scene with no key, writes nothing.
    if (dark == (global.value(key) == QLatin1String("Dark"))) {
        return;
    }
    if (dark) {
        global.insert(key, QStringLiteral("Dark"));
    } else {
        global.remove(key);
    }
    UserDefaults::setPersistentDomain(global, domain);
}

void SimulatedSystem::announceAppearanceChange()
{
    writeAppearanceSetting();
    DistributedNotification announcement;
    announcement.name = QStringLiteral("AppleInterfaceThemeChangedNotification");
    announcement.senderUid = UserAccounts::realUserID();
    // The announcement gives the Dock's pid as its sender, not this process's.
    announcement.senderPid = scene_.dockPid();
    DistributedCenter::shared().deliverFromSystem(announcement);
}

} // namespace platform::sim
