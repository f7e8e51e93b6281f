#pragma once

// Who sits at the console: the user's name and the last component of that account's home folder; none while
// no one is logged in or the login window is shown.

#include <QString>

#include <optional>

namespace pz {

std::optional<QString> consoleUserName();
std::optional<QString> consoleUserHomeFolderName();

} // namespace pz
