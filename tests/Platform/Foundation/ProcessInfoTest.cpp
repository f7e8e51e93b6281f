#include "Platform/Foundation/ProcessInfo.h"

#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

using platform::OperatingSystemVersion;
using platform::ProcessInfo;

namespace {

// Sets an environment variable for one test and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name))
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

} // namespace
