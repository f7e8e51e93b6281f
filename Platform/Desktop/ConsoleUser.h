#pragma once

// Who is logged in at the console (SCDynamicStoreCopyConsoleUser): a user name with its user and group ids,
// or the login window's pseudo-user "loginwindow". The default backend asks the login manager for the active
// session on seat0; the simulated desktop installs its own answer.

#include <QString>

#include <optional>

namespace platform {

struct ConsoleUserInfo {
    QString name;
    quint32 uid = 0;
    quint32 gid = 0;
};

class ConsoleUser {
public:
    virtual ~ConsoleUser() = default;

    static ConsoleUser& shared();
    static void install(ConsoleUser* consoleUser);

    // None when no one is at the console.
    virtual std::optional<ConsoleUserInfo> copyConsoleUser() = 0;
};

} // namespace platform
