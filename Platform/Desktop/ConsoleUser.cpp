/*
 * Hands out the installed console-user backend, or else one that asks the login manager.
 */
#include "Platform/Desktop/ConsoleUser.h"

#include "Platform/Desktop/LoginManagerConsoleUser.h"
#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

ConsoleUser& ConsoleUser::shared()
{
    if (auto* consoleUser = ServiceSlot<ConsoleUser>::get()) {
        return *consoleUser;
    }
    // Built once, on the first call that finds no backend.
    static LoginManagerConsoleUser fallback;
    return fallback;
}

void ConsoleUser::install(ConsoleUser* consoleUser)
{
    ServiceSlot<ConsoleUser>::set(consoleUser);
}

} // namespace platform
