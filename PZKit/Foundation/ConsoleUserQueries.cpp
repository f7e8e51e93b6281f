#include "PZKit/Foundation/ConsoleUserQueries.h"

#include "Platform/Desktop/ConsoleUser.h"
#include "Platform/Foundation/UserAccounts.h"

#include <QStringList>

namespace pz {

namespace {

// The console user unless it is the login window's pseudo-user.
std::optional<platform::ConsoleUserInfo> loggedInUser()
{
    auto user = platform::ConsoleUser::shared().copyConsoleUser();
    if (!user || user->name.compare(QStringLiteral("loginWindow"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return user;
}

} // namespace

std::optional<QString> consoleUserName()
{
    const auto user = loggedInUser();
    return user ? std::optional<QString>(user->name) : std::nullopt;
}

std::optional<QString> consoleUserHomeFolderName()
{
    const auto user = loggedInUser();
    if (!user) {
        return std::nullopt;
    }
    const auto home = platform::UserAccounts::homeDirectoryForUserID(user->uid);
    if (!home) {
        return std::nullopt;
    }
    return home->split(u'/').last();
}

} // namespace pz
