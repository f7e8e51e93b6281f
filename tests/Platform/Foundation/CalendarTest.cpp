#include "Platform/Foundation/Calendar.h"

#include "DateContext.h"

#include <gtest/gtest.h>

using platform::Calendar;
using platform::CalendarUnit;
using platform::DateComponents;
using testsupport::DateContext;
using testsupport::local;
using testsupport::utc;

namespace {

struct LocaleWeek {
    const char* locale;
    const char* identifier;
    int firstWeekday;
    int minimumDays;
};

class CalendarLocaleTest : public ::testing::TestWithParam<LocaleWeek> { };

TEST_P(CalendarLocaleTest, TakesKindAndWeekFromTheLocale)
{
    DateContext context(GetParam().locale, "America/New_York");
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(calendar.identifier(), GetParam().identifier);
    EXPECT_EQ(calendar.firstWeekday(), GetParam().firstWeekday);
    EXPECT_EQ(calendar.minimumDaysInFirstWeek(), GetParam().minimumDays);
    EXPECT_EQ(calendar.timeZone().identifier(), "America/New_York");
}

INSTANTIATE_TEST_SUITE_P(Locales, CalendarLocaleTest,
    ::testing::Values(LocaleWeek { "en_US", "gregorian", 1, 1 }, LocaleWeek { "de_DE", "gregorian", 2, 4 },
        LocaleWeek { "th_TH", "buddhist", 1, 1 }, LocaleWeek { "en_US@calendar=japanese", "japanese", 1, 1 }));

TEST(CalendarTest, PreferencesOverrideTheLocale)
{
    DateContext context("en_US", "UTC", { QStringLiteral("iso8601"), 3, 2 });
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(calendar.identifier(), "iso8601");
    EXPECT_EQ(calendar.firstWeekday(), 3);
    EXPECT_EQ(calendar.minimumDaysInFirstWeek(), 2);
}

TEST(CalendarTest, UnknownKindIsRefused)
{
    EXPECT_FALSE(Calendar::withIdentifier(QStringLiteral("mayan")).has_value());
    EXPECT_EQ(Calendar::withIdentifier(QStringLiteral("republic-of-china"))->identifier(), "republic-of-china");
}

TEST(CalendarTest, ComponentsCountMonthsFromOneAndWeekdaysFromSunday)
{
    DateContext context("de_DE", "Asia/Shanghai");
    // 2024-05-19 is a Sunday; 23:30 UTC on the 18th is 07:30 on the 19th in Shanghai.
    const DateComponents parts = Calendar::current().components(
        { CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::Day, CalendarUnit::Weekday, CalendarUnit::Hour },
        utc(2024, 5, 18, 23, 30));
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 5);
    EXPECT_EQ(parts.day, 19);
    EXPECT_EQ(parts.weekday, 1);
    EXPECT_EQ(parts.hour, 7);
    EXPECT_FALSE(parts.minute.has_value());
}

TEST(CalendarTest, WeekOfYearFollowsFirstWeekdayAndMinimalDays)
{
    // 1 January 2022 is a Saturday: week 1 in the US, ISO week 52 of 2021 in Germany.
    {
        DateContext context("en_US", "UTC");
        EXPECT_EQ(Calendar::current().component(CalendarUnit::WeekOfYear, utc(2022, 1, 1)), 1);
    }
    DateContext context("de_DE", "UTC");
    EXPECT_EQ(Calendar::current().component(CalendarUnit::WeekOfYear, utc(2022, 1, 1)), 52);
}

TEST(CalendarTest, AddingCarriesAndClampsToTheMonth)
{
    DateContext context("en_US", "America/New_York");
    const Calendar calendar = Calendar::current();
    const QDateTime january31 = local("America/New_York", 2024, 1, 31, 9);
    EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Month, 1, january31), local("America/New_York", 2024, 2, 29, 9));
    EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Day, 1, january31), local("America/New_York", 2024, 2, 1, 9));
    EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Day, -31, january31), local("America/New_York", 2023, 12, 31, 9));
    // Wrapping keeps the month.
    EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Day, 1, january31, true), local("America/New_York", 2024, 1, 1, 9));
}

TEST(CalendarTest, AddingADayAcrossTheSpringChangeKeepsTheWallTime)
{
    DateContext context("en_US", "America/New_York");
    const QDateTime before = local("America/New_York", 2024, 3, 10);
    const std::optional<QDateTime> after = Calendar::current().dateByAdding(CalendarUnit::Day, 1, before);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, utc(2024, 3, 11, 4));
    EXPECT_EQ(before.secsTo(*after), 23 * 3600);
}

TEST(CalendarTest, MonthIntervalAndDayRange)
{
    DateContext context("en_US", "America/New_York");
    const Calendar calendar = Calendar::current();
    const QDateTime inFebruary = local("America/New_York", 2024, 2, 15, 13, 45);
    const std::optional<platform::DateInterval> month = calendar.dateInterval(CalendarUnit::Month, inFebruary);
    ASSERT_TRUE(month.has_value());
    EXPECT_EQ(month->start, local("America/New_York", 2024, 2, 1));
    EXPECT_EQ(month->end(), local("America/New_York", 2024, 3, 1));
    EXPECT_EQ(calendar.range(CalendarUnit::Day, CalendarUnit::Month, inFebruary), std::pair(qint64(1), qint64(29)));
    EXPECT_EQ(calendar.range(CalendarUnit::Day, CalendarUnit::Year, inFebruary), std::pair(qint64(1), qint64(366)));
    EXPECT_FALSE(calendar.range(CalendarUnit::Year, CalendarUnit::Day, inFebruary).has_value());
    // The week of a Thursday begins on the Sunday before in the US.
    EXPECT_EQ(
        calendar.dateInterval(CalendarUnit::WeekOfYear, inFebruary)->start, local("America/New_York", 2024, 2, 11));
}

TEST(CalendarTest, ADayWithoutMidnightStartsAtItsFirstMoment)
{
    // Brazil moved its clocks from 00:00 to 01:00 on 4 November 2018.
    DateContext context("pt_BR", "America/Sao_Paulo");
    const Calendar calendar = Calendar::current();
    const QDateTime noon = local("America/Sao_Paulo", 2018, 11, 4, 12);
    EXPECT_EQ(calendar.startOfDay(noon), utc(2018, 11, 4, 3));
    EXPECT_EQ(calendar.dateInterval(CalendarUnit::Day, noon)->duration, 23 * 3600.0);
}

TEST(CalendarTest, DateFromComponentsAndDifferences)
{
    DateContext context("en_US", "Asia/Shanghai");
    const Calendar calendar = Calendar::current();
    DateComponents year;
    year.year = 2024;
    const std::optional<QDateTime> start = calendar.dateFromComponents(year);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, utc(2023, 12, 31, 16));
    year.year = 2025;
    const DateComponents difference
        = calendar.components({ CalendarUnit::Day }, *start, *calendar.dateFromComponents(year));
    EXPECT_EQ(difference.day, 366);
    const DateComponents mixed
        = calendar.components({ CalendarUnit::Month, CalendarUnit::Day }, utc(2024, 1, 31), utc(2024, 3, 2));
    EXPECT_EQ(mixed.month, 1);
    EXPECT_EQ(mixed.day, 2);
}

} // namespace
