#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserAccounts.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using platform::OperatingSystemVersion;
using platform::ProcessInfo;
using platform::UserAccounts;
using platform::UserDefaults;

namespace {

// Sets an environment variable for one test and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(ProcessInfoTest, SystemVersionIsASettingThatStartsAt14_5_0)
{
    auto& info = ProcessInfo::shared();
    const OperatingSystemVersion saved = info.operatingSystemVersion();
    EXPECT_EQ(saved, (OperatingSystemVersion { 14, 5, 0 }));
    EXPECT_TRUE(info.isOperatingSystemAtLeast({ 14, 0, 0 }));
    EXPECT_FALSE(info.isOperatingSystemAtLeast({ 14, 5, 1 }));

    info.setOperatingSystemVersion({ 11, 7, 2 });
    EXPECT_FALSE(info.isOperatingSystemAtLeast({ 12, 0, 0 }));
    EXPECT_EQ(info.operatingSystemVersionString(), "Version 11.7.2");
    info.setOperatingSystemVersion(saved);
}

TEST(ProcessInfoTest, SandboxFlagIsThePresenceOfTheVariable)
{
    {
        ScopedEnv env("APP_SANDBOX_CONTAINER_ID", nullptr);
        EXPECT_FALSE(ProcessInfo::shared().isSandboxed());
    }
    {
        ScopedEnv env("APP_SANDBOX_CONTAINER_ID", "");
        EXPECT_TRUE(ProcessInfo::shared().isSandboxed());
    }
}

TEST(ProcessInfoTest, EnvironmentHomeAndProcess)
{
    auto& info = ProcessInfo::shared();
    EXPECT_EQ(info.processIdentifier(), qint64(::getpid()));
    EXPECT_EQ(info.processName(), "PlatformTests");
    {
        ScopedEnv env("VELMO_PROBE", "");
        EXPECT_EQ(info.environmentValue("VELMO_PROBE"), QString());
        EXPECT_TRUE(info.environment().contains("VELMO_PROBE"));
    }
    EXPECT_EQ(info.environmentValue("VELMO_PROBE"), std::nullopt);

    EXPECT_EQ(info.homeDirectory(), qEnvironmentVariable("VELMO_HOME"));
    ScopedEnv noOverride("VELMO_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(info.homeDirectory(), "/home/someone");
}

TEST(ProcessInfoTest, SandboxedHomeIsTheContainerUnderTheUsersHome)
{
    const QString user = qEnvironmentVariable("VELMO_HOME");
    const struct {
        const char* container; // APP_SANDBOX_CONTAINER_ID; null: not sandboxed
        QString home;
    } cases[] = {
        { nullptr, user },
        { "com.example.Sandboxed", user + "/Library/Containers/com.example.Sandboxed/Data" },
        // The main bundle of the test program has no identifier: an unusable container name gives the
        // process name.
        { "", user + "/Library/Containers/PlatformTests/Data" },
        { "../elsewhere", user + "/Library/Containers/PlatformTests/Data" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container ? c.container : "not sandboxed");
        ScopedEnv env("APP_SANDBOX_CONTAINER_ID", c.container);
        EXPECT_EQ(ProcessInfo::shared().homeDirectory(), c.home);
        EXPECT_EQ(ProcessInfo::shared().userHomeDirectory(), user);
        // The process's own domain moves into the container; the global domain and the group containers
        // stay where every other process finds them.
        EXPECT_EQ(
            UserDefaults::filePathForDomain("PlatformTests"), c.home + "/Library/Preferences/PlatformTests.plist");
        EXPECT_EQ(
            UserDefaults::filePathForDomain("NSGlobalDomain"), user + "/Library/Preferences/.GlobalPreferences.plist");
        EXPECT_EQ(UserDefaults::filePathForDomain("group.example.shared"),
            user + "/Library/Group Containers/group.example.shared/Library/Preferences/group.example.shared.plist");
    }
}

TEST(ProcessInfoTest, AccountHomeComesFromTheAccountsOrAScratchFolder)
{
    const quint32 me = UserAccounts::realUserID();
    EXPECT_EQ(me, quint32(::getuid()));
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry);
    EXPECT_EQ(UserAccounts::realUserHomeDirectory(), QString::fromLocal8Bit(entry->pw_dir));

    QTemporaryDir scratch;
    UserAccounts::setHomeDirectoryForUserID(me, scratch.path());
    EXPECT_EQ(UserAccounts::realUserHomeDirectory(), scratch.path());
    EXPECT_EQ(UserAccounts::homeDirectoryForUserID(me), scratch.path());
    {
        // Sandboxed, the account's home stays the account's: the container is only the process's home.
        ScopedEnv env("APP_SANDBOX_CONTAINER_ID", "com.example.Sandboxed");
        EXPECT_EQ(UserAccounts::realUserHomeDirectory(), scratch.path());
        EXPECT_NE(ProcessInfo::shared().homeDirectory(), scratch.path());
    }
    UserAccounts::setHomeDirectoryForUserID(me, std::nullopt);
    EXPECT_EQ(UserAccounts::realUserHomeDirectory(), QString::fromLocal8Bit(entry->pw_dir));
    EXPECT_EQ(UserAccounts::homeDirectoryForUserID(3999999999u), std::nullopt);
}

} // namespace
