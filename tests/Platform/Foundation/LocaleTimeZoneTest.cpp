/*
 * Checks Locale and TimeZone against the process environment. Locale::current reads LC_ALL,
 * LC_MESSAGES and LANG at each call, dropping encodings and modifiers, unless a test has set an
 * override. TimeZone::named makes only known zones, and TimeZone::current takes a test override
 * first and TZ next. EnvironmentGuard keeps the first value of each variable a test changes and
 * restores all of them in its destructor, so no test leaves the environment altered for the next.
 */
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include "DateContext.h"

#include <gtest/gtest.h>

using platform::Locale;
using platform::TimeZone;
using testsupport::utc;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    void set(const char* name, const char* value)
    {
        // Only the first set of a name records it, so setting TZ twice still restores the value
        // from before the test.
        if (!saved_.contains(name)) {
            // nullopt records "was unset", which differs from a variable that was set but empty.
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        }
        // A null value means the test wants the variable unset.
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~EnvironmentGuard()
    {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (it.value()) {
                qputenv(it.key().constData(), *it.value());
            } else {
                qunsetenv(it.key().constData());
            }
        }
    }

private:
    // Maps each changed name to its original value, or nullopt if it was absent.
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// A null lcAll or lang leaves that variable unset, and a nullopt code means the locale has none.
struct LocaleCase {
    const char* lcAll;
    const char* lang;
    const char* identifier;
    std::optional<QString> language;
    std::optional<QString> region;
};

class LocaleEnvironmentTest : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(LocaleEnvironmentTest, ReadsTheEnvironmentAtEachCall)
{
    EnvironmentGuard environment;
    environment.set("LC_ALL", GetParam().lcAll);
    // LC_MESSAGES is always cleared, so a value inherited from the running process cannot decide
    // any case.
    environment.set("LC_MESSAGES", nullptr);
    environment.set("LANG", GetParam().lang);
    const Locale locale = Locale::current();
    EXPECT_EQ(locale.identifier(), GetParam().identifier);
    EXPECT_EQ(locale.languageCode(), GetParam().language);
    EXPECT_EQ(locale.regionCode(), GetParam().region);
}

// LC_ALL wins over LANG, and an empty LC_ALL falls through to LANG. Encoding and "@euro" are
// dropped, while "C" or no variable gives en_US_POSIX. "zh-Hans" comes back with an underscore and
// no region.
INSTANTIATE_TEST_SUITE_P(Cases, LocaleEnvironmentTest,
    ::testing::Values(LocaleCase { nullptr, "de_DE.UTF-8", "de_DE", "de", "DE" },
        LocaleCase { "zh_CN.UTF-8", "de_DE.UTF-8", "zh_CN", "zh", "CN" },
        LocaleCase { "", "fr_FR@euro", "fr_FR", "fr", "FR" },
        LocaleCase { nullptr, "C.UTF-8", "en_US_POSIX", "en", "US" },
        LocaleCase { nullptr, "en", "en", "en", std::nullopt },
        LocaleCase { nullptr, "zh-Hans", "zh_Hans", "zh", std::nullopt },
        LocaleCase { nullptr, nullptr, "en_US_POSIX", "en", "US" }));

TEST(LocaleTest, TestsCanSetTheCurrentLocale)
{
    Locale::setCurrent(QStringLiteral("ja_JP"));
    EXPECT_EQ(Locale::current().identifier(), "ja_JP");
    // nullopt removes the override, so the environment decides again.
    Locale::setCurrent(std::nullopt);
    EXPECT_NE(Locale::current().identifier(), "ja_JP");
}

TEST(TimeZoneTest, OnlyKnownZonesAreMade)
{
    EXPECT_EQ(TimeZone::named(QStringLiteral("Asia/Shanghai"))->identifier(), "Asia/Shanghai");
    // An unknown identifier and an empty string both give no zone.
    EXPECT_FALSE(TimeZone::named(QStringLiteral("Mars/Olympus_Mons")).has_value());
    EXPECT_FALSE(TimeZone::named(QString()).has_value());
}

TEST(TimeZoneTest, OffsetsFollowDaylightSaving)
{
    const TimeZone newYork = *TimeZone::named(QStringLiteral("America/New_York"));
    // New York is five hours behind in January and four in July, while Shanghai stays eight ahead
    // with no daylight saving.
    EXPECT_EQ(newYork.secondsFromGMT(utc(2024, 1, 15)), -5 * 3600);
    EXPECT_EQ(newYork.secondsFromGMT(utc(2024, 7, 15)), -4 * 3600);
    EXPECT_TRUE(newYork.isDaylightSavingTime(utc(2024, 7, 15)));
    EXPECT_EQ(TimeZone::named(QStringLiteral("Asia/Shanghai"))->secondsFromGMT(utc(2024, 7, 15)), 8 * 3600);
}

TEST(TimeZoneTest, CurrentZoneFromTestsThenTZ)
{
    EnvironmentGuard environment;
    // The leading-colon form of TZ is accepted and the colon is dropped from the identifier.
    environment.set("TZ", ":Europe/Berlin");
    EXPECT_EQ(TimeZone::current().identifier(), "Europe/Berlin");
    TimeZone::setCurrent(QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    // An unknown name drops the earlier Tokyo override as well, so current falls back to TZ.
    TimeZone::setCurrent(QStringLiteral("Nowhere/Special"));
    EXPECT_EQ(TimeZone::current().identifier(), "Europe/Berlin");
    TimeZone::setCurrent(std::nullopt);
    // Even with an unknown TZ, current still returns a zone that named can make again.
    environment.set("TZ", "Nowhere/Special");
    EXPECT_TRUE(TimeZone::named(TimeZone::current().identifier()).has_value());
}

} // namespace
