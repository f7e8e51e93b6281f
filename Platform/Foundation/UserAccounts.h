#pragma once

// The user account database: an account's home folder by its number, and the account this process runs as.
// Tests may give an account a home folder of their own (a scratch folder) instead of the database's.

#include <QString>

#include <optional>

namespace platform {

class UserAccounts {
public:
    // None when there is no such account or it names no home folder.
    static std::optional<QString> homeDirectoryForUserID(quint32 uid);
    // The real user id of this process (getuid).
    static quint32 realUserID();
    // The home folder of the account this process runs as: outside any sandbox container.
    static std::optional<QString> realUserHomeDirectory() { return homeDirectoryForUserID(realUserID()); }

    // Tests: the account's home folder reads as `path` until reset with none.
    static void setHomeDirectoryForUserID(quint32 uid, const std::optional<QString>& path);
};

} // namespace platform
