#include "Platform/Simulated/SimulatedConsoleUser.h"

#include "Platform/Desktop/LoginManagerConsoleUser.h"

#include "Platform/Simulated/SimulatedDesktop.h"

namespace platform::sim {

std::optional<ConsoleUserInfo> SimulatedConsoleUser::copyConsoleUser()
{
    desktop_.count(QStringLiteral("SCDynamicStoreCopyConsoleUser"));
    const std::optional<QString> name = desktop_.scene().consoleUser;
    if (!name) {
        return LoginManagerConsoleUser().copyConsoleUser();
    }
    if (name->isEmpty()) {
        return std::nullopt;
    }
    return ConsoleUserInfo { *name, desktop_.scene().consoleUid, 20 };
}

} // namespace platform::sim
