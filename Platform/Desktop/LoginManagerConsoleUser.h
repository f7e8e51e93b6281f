#pragma once

#include "Platform/Desktop/ConsoleUser.h"

namespace platform {

// The real machine's answer: the active session of seat0 through libsystemd; "loginwindow" (uid 0) when the
// seat has no active user session; none without seat0.
class LoginManagerConsoleUser final : public ConsoleUser {
public:
    std::optional<ConsoleUserInfo> copyConsoleUser() override;
};

} // namespace platform
