#pragma once

// The user account database: an account's home folder by its number.

#include <QString>

#include <optional>

namespace platform {

class UserAccounts {
public:
    // None when there is no such account or it names no home folder.
    static std::optional<QString> homeDirectoryForUserID(quint32 uid);
};

} // namespace platform
