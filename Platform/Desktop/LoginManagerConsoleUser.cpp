#include "Platform/Desktop/LoginManagerConsoleUser.h"

#include <QByteArray>

#include <systemd/sd-login.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::optional<ConsoleUserInfo> LoginManagerConsoleUser::copyConsoleUser()
{
    if (sd_seat_can_graphical("seat0") < 0) {
        return std::nullopt;
    }
    char* session = nullptr;
    uid_t uid = 0;
    if (sd_seat_get_active("seat0", &session, &uid) < 0 || !session) {
        std::free(session);
        return ConsoleUserInfo { QStringLiteral("loginwindow"), 0, 0 };
    }
    char* sessionClass = nullptr;
    const bool isUser
        = sd_session_get_class(session, &sessionClass) >= 0 && sessionClass && QByteArray(sessionClass) == "user";
    std::free(sessionClass);
    std::free(session);
    if (!isUser) {
        return ConsoleUserInfo { QStringLiteral("loginwindow"), 0, 0 };
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return ConsoleUserInfo { QString::fromLocal8Bit(found->pw_name), quint32(uid), quint32(found->pw_gid) };
}

} // namespace platform
