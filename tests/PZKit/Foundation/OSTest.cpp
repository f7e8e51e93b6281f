#include "PZKit/Foundation/OS.h"

#include <gtest/gtest.h>

#include <vector>

using platform::OperatingSystemVersion;
using pz::OS;

namespace {

class OSTest : public ::testing::Test {
protected:
    void SetUp() override { saved = platform::ProcessInfo::shared().operatingSystemVersion(); }
    void TearDown() override
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion(saved);
        OS::resetCachesForTesting();
    }
    static void run(OperatingSystemVersion version)
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion(version);
    }
    OperatingSystemVersion saved;
};

TEST_F(OSTest, ParseVersion)
{
    struct Case {
        QString text;
        std::optional<OperatingSystemVersion> expected;
    };
    const std::vector<Case> cases {
        { "14", OperatingSystemVersion { 14, 0, 0 } },
        { "10.15.7.1", OperatingSystemVersion { 10, 15, 7 } },
        { "1.x.3", OperatingSystemVersion { 1, 3, 0 } },
        { "..3..", OperatingSystemVersion { 3, 0, 0 } },
        { "+3.-1", OperatingSystemVersion { 3, -1, 0 } },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { " 14", std::nullopt },
        { "14 .2", OperatingSystemVersion { 2, 0, 0 } },
        { "12.99999999999999999999.4", OperatingSystemVersion { 12, 4, 0 } }, // 20 digits: past 64 bits
        { "9223372036854775807.1", OperatingSystemVersion { 9223372036854775807LL, 1, 0 } },
        { "0x10.2", OperatingSystemVersion { 2, 0, 0 } },
        { "1e3", std::nullopt },
        { "١٤", std::nullopt }, // digits of another script
        { "13.6.1", OperatingSystemVersion { 13, 6, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = OS::parseVersion(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected);
        }
    }
}

TEST_F(OSTest, AtLeastAndBetween)
{
    run({ 13, 6, 1 });
    EXPECT_TRUE(OS::isVersionBetween("13.0", "14.0"));
    EXPECT_TRUE(OS::isVersionAtLeast("13.6.1"));
    EXPECT_TRUE(OS::isVersionAtLeast("13"));
    EXPECT_FALSE(OS::isVersionAtLeast("13.6.2"));
    EXPECT_FALSE(OS::isVersionAtLeast("abc"));
    EXPECT_FALSE(OS::isVersionBetween("abc", "14.0"));
    EXPECT_FALSE(OS::isVersionBetween("13.0", ""));
    run({ 14, 0, 0 });
    EXPECT_FALSE(OS::isVersionBetween("13.0", "14.0")) << "the upper bound is excluded";
    EXPECT_TRUE(OS::isVersionBetween("14.0", "14.0.1")) << "the lower one is not";
    EXPECT_TRUE(OS::isVersionAtLeast("14"));

    // Ordered by major, then minor, then patch.
    EXPECT_LT((OperatingSystemVersion { 13, 9, 9 }), (OperatingSystemVersion { 14, 0, 0 }));
    EXPECT_LT((OperatingSystemVersion { 14, 0, 9 }), (OperatingSystemVersion { 14, 1, 0 }));
    EXPECT_GE((OperatingSystemVersion { 14, 1, 0 }), (OperatingSystemVersion { 14, 1, 0 }));
}

TEST_F(OSTest, CachedOnFirstUse)
{
    run({ 26, 0, 0 });
    OS::resetCachesForTesting();
    EXPECT_TRUE(OS::isMacOS26OrLater());
    EXPECT_EQ(OS::systemVersionString(), "26.0.0");
    run({ 15, 7, 3 });
    EXPECT_TRUE(OS::isMacOS26OrLater()) << "kept for the process";
    EXPECT_EQ(OS::systemVersionString(), "26.0.0");
    OS::resetCachesForTesting();
    EXPECT_FALSE(OS::isMacOS26OrLater());
    EXPECT_EQ(OS::systemVersionString(), "15.7.3");
}

} // namespace
