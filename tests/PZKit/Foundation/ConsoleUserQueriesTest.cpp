#include "PZKit/Foundation/ConsoleUserQueries.h"

#include "Platform/Desktop/ConsoleUser.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

class FakeConsoleUser final : public platform::ConsoleUser {
public:
    std::optional<platform::ConsoleUserInfo> answer;
    std::optional<platform::ConsoleUserInfo> copyConsoleUser() override { return answer; }
};

TEST(ConsoleUserQueriesTest, NameAndHomeFolder)
{
    FakeConsoleUser console;
    platform::ConsoleUser::install(&console);
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me);
    const QString myHomeName = QString::fromLocal8Bit(me->pw_dir).split('/').last();
    const struct {
        std::optional<platform::ConsoleUserInfo> answer;
        std::optional<QString> name;
        std::optional<QString> homeFolderName;
    } cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { platform::ConsoleUserInfo { "loginwindow", 0, 0 }, std::nullopt, std::nullopt },
        { platform::ConsoleUserInfo { "LoginWindow", 0, 0 }, std::nullopt, std::nullopt },
        { platform::ConsoleUserInfo { "me", quint32(::getuid()), 0 }, "me", myHomeName },
        { platform::ConsoleUserInfo { "ghost", 3999999999u, 0 }, "ghost", std::nullopt },
    };
    for (const auto& c : cases) {
        console.answer = c.answer;
        EXPECT_EQ(pz::consoleUserName(), c.name);
        EXPECT_EQ(pz::consoleUserHomeFolderName(), c.homeFolderName);
    }
    platform::ConsoleUser::install(nullptr);
}

} // namespace
