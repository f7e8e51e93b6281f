#include "Platform/Foundation/DateFormatter.h"

#include "DateContext.h"

#include <gtest/gtest.h>

using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;
using testsupport::DateContext;
using testsupport::utc;

namespace {

DateFormatter posix(const char* format, const char* zone)
{
    DateFormatter formatter;
    formatter.setLocale(Locale(QStringLiteral("en_US_POSIX")));
    formatter.setDateFormat(QString::fromLatin1(format));
    formatter.setTimeZone(*TimeZone::named(QString::fromLatin1(zone)));
    return formatter;
}

struct ParseCase {
    const char* text;
    const char* format;
    std::optional<QDateTime> expected;
};

class DateFormatterParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(DateFormatterParseTest, ReadsOnlyTextsThatMatchThePatternWhole)
{
    EXPECT_EQ(posix(GetParam().format, "Asia/Shanghai").dateFromString(QString::fromUtf8(GetParam().text)),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFormatterParseTest,
    ::testing::Values(ParseCase { "2024-05-01 08:00:00", "yyyy-MM-dd HH:mm:ss", utc(2024, 5, 1) },
        ParseCase { "2024-06-01", "yyyy-MM-dd", utc(2024, 5, 31, 16) },
        ParseCase { "2024/06/01", "yyyy-MM-dd", std::nullopt },
        ParseCase { "2024-06-01 junk", "yyyy-MM-dd", std::nullopt },
        ParseCase { "01/05/2024", "yyyy-MM-dd", std::nullopt }, ParseCase { "2024-02-30", "yyyy-MM-dd", std::nullopt },
        ParseCase { "", "yyyy-MM-dd", std::nullopt },
        // Fields the pattern lacks come from 1 January 2000.
        ParseCase { "10:30", "HH:mm", utc(2000, 1, 1, 2, 30) }));

struct GapCase {
    const char* zone;
    const char* text;
    const char* format;
    std::optional<QDateTime> expected;
};

class DateFormatterGapTest : public ::testing::TestWithParam<GapCase> { };

TEST_P(DateFormatterGapTest, AWallTimeAClockChangeSkipsReadsAsTheFirstMomentAfterIt)
{
    const GapCase& c = GetParam();
    EXPECT_EQ(posix(c.format, c.zone).dateFromString(QString::fromLatin1(c.text)), c.expected)
        << c.zone << " " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFormatterGapTest,
    ::testing::Values(
        // Midnight skipped: the day begins at 01:00 on the new offset.
        GapCase { "America/Santiago", "2024-09-08", "yyyy-MM-dd", utc(2024, 9, 8, 4) },
        GapCase { "America/Havana", "2024-03-10", "yyyy-MM-dd", utc(2024, 3, 10, 5) },
        GapCase { "Asia/Beirut", "2024-03-31", "yyyy-MM-dd", utc(2024, 3, 30, 22) },
        GapCase { "America/Sao_Paulo", "2018-11-04", "yyyy-MM-dd", utc(2018, 11, 4, 3) },
        GapCase { "America/New_York", "2024-03-10 02:30:00", "yyyy-MM-dd HH:mm:ss", utc(2024, 3, 10, 7) },
        // Around the gaps everything reads as before.
        GapCase { "America/Santiago", "2024-09-07", "yyyy-MM-dd", utc(2024, 9, 7, 4) },
        GapCase { "America/Santiago", "2024-09-09", "yyyy-MM-dd", utc(2024, 9, 9, 3) },
        GapCase { "America/New_York", "2024-03-10 01:59:59", "yyyy-MM-dd HH:mm:ss", utc(2024, 3, 10, 6, 59, 59) },
        GapCase { "America/New_York", "2024-03-10 03:00:00", "yyyy-MM-dd HH:mm:ss", utc(2024, 3, 10, 7) },
        // Texts that are no date stay refused, in a gap's zone as well.
        GapCase { "America/New_York", "2024-03-10 24:30:00", "yyyy-MM-dd HH:mm:ss", std::nullopt },
        GapCase { "America/New_York", "2024-03-10 02:60:00", "yyyy-MM-dd HH:mm:ss", std::nullopt },
        GapCase { "America/New_York", "2024-03-10 02:30", "yyyy-MM-dd HH:mm:ss", std::nullopt },
        GapCase { "America/Santiago", "2024-09-31", "yyyy-MM-dd", std::nullopt },
        GapCase { "America/Santiago", "2024-13-08", "yyyy-MM-dd", std::nullopt },
        GapCase { "America/Santiago", "2024/09/08", "yyyy-MM-dd", std::nullopt },
        GapCase { "America/Santiago", "2024-09-08 ", "yyyy-MM-dd", std::nullopt },
        GapCase { "Asia/Beirut", "2024-02-30", "yyyy-MM-dd", std::nullopt }));

TEST(DateFormatterTest, LenientParsingGuessesAtOtherSeparators)
{
    DateFormatter formatter = posix("yyyy-MM-dd", "UTC");
    formatter.setLenient(true);
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2024/06/01")), utc(2024, 6, 1));
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2024-06-01 junk")).has_value());
}

TEST(DateFormatterTest, WritesInItsZoneAndLocale)
{
    const QDateTime moment = utc(2024, 5, 15, 20, 5, 9);
    EXPECT_EQ(
        posix("yyyy-MM-dd HH:mm:ss EEEE", "Asia/Shanghai").stringFromDate(moment), "2024-05-16 04:05:09 Thursday");
    EXPECT_EQ(
        posix("yyyy-MM-dd HH:mm:ss EEEE", "America/New_York").stringFromDate(moment), "2024-05-15 16:05:09 Wednesday");
    DateFormatter german = posix("EEEE", "UTC");
    german.setLocale(Locale(QStringLiteral("de_DE")));
    EXPECT_EQ(german.stringFromDate(moment), "Mittwoch");
    EXPECT_EQ(posix("yyyy", "UTC").stringFromDate(QDateTime()), "");
}

TEST(DateFormatterTest, StartsWithTheCurrentLocaleAndZone)
{
    DateContext context("de_DE", "America/New_York");
    const DateFormatter formatter;
    EXPECT_EQ(formatter.locale().identifier(), "de_DE");
    EXPECT_EQ(formatter.timeZone().identifier(), "America/New_York");
    EXPECT_FALSE(formatter.isLenient());
}

} // namespace
