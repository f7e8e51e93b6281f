#include "Platform/Simulated/SimulatedConsoleUser.h"

#include "Platform/Desktop/LoginManagerConsoleUser.h"

#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/SceneModel.h"

namespace platform::sim {

std::optional<ConsoleUserInfo> SimulatedConsoleUser::copyConsoleUser()
{
    faults_.count(QStringLiteral("SCDynamicStoreCopyConsoleUser"));
    const std::optional<QString> name = scene_.scene().consoleUser;
    if (!name) {
        return LoginManagerConsoleUser().copyConsoleUser();
    }
    if (name->isEmpty()) {
        return std::nullopt;
    }
    return ConsoleUserInfo { *name, scene_.scene().consoleUid, 20 };
}

} // namespace platform::sim
