#include "Platform/Foundation/UserAccounts.h"

#include <QHash>

#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

struct Overrides {
    std::mutex mutex;
    QHash<quint32, QString> homes;
};

Overrides& overrides()
{
    static Overrides* made = new Overrides();
    return *made;
}

} // namespace

std::optional<QString> UserAccounts::homeDirectoryForUserID(quint32 uid)
{
    {
        Overrides& set = overrides();
        std::lock_guard lock(set.mutex);
        if (const auto found = set.homes.constFind(uid); found != set.homes.cend()) {
            return *found;
        }
    }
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

quint32 UserAccounts::realUserID()
{
    return quint32(::getuid());
}

void UserAccounts::setHomeDirectoryForUserID(quint32 uid, const std::optional<QString>& path)
{
    Overrides& set = overrides();
    std::lock_guard lock(set.mutex);
    if (path) {
        set.homes.insert(uid, *path);
    } else {
        set.homes.remove(uid);
    }
}

} // namespace platform
