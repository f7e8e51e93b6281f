#include "Platform/Foundation/UserAccounts.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::optional<QString> UserAccounts::homeDirectoryForUserID(quint32 uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
        || !*found->pw_dir) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace platform
