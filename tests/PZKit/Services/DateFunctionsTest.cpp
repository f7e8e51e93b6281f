#include "PZKit/Services/DateFunctions.h"

#include "ManualClock.h"
#include "Platform/Foundation/DateContext.h"

#include <gtest/gtest.h>

using pz::DateFunctions;
using pz::Weekday;
using testsupport::DateContext;
using testsupport::local;
using testsupport::utc;

namespace {

constexpr const char* newYork = "America/New_York";
constexpr const char* shanghai = "Asia/Shanghai";

// The two contexts the tables run in: a Sunday-first week with one minimal day, and the ISO week.
struct Context {
    const char* locale;
    const char* zone;
};
constexpr Context american { "en_US", newYork };
constexpr Context german { "de_DE", shanghai };

struct WeekNumberCase {
    Context context;
    int year;
    int month;
    int day;
    qint64 expected;
};

class WeekOfYearTest : public ::testing::TestWithParam<WeekNumberCase> { };

TEST_P(WeekOfYearTest, WeeksBeginOnMonday)
{
    const WeekNumberCase& c = GetParam();
    DateContext context(c.context.locale, c.context.zone);
    EXPECT_EQ(DateFunctions::weekOfYear(local(c.context.zone, c.year, c.month, c.day, 12)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeekOfYearTest,
    ::testing::Values(
        // 1 January is week 1 whatever its weekday; 2 January takes the calendar's week of the first.
        WeekNumberCase { american, 2022, 1, 1, 1 }, WeekNumberCase { american, 2022, 1, 2, 1 },
        WeekNumberCase { german, 2022, 1, 1, 1 }, WeekNumberCase { german, 2022, 1, 2, 52 },
        WeekNumberCase { american, 2023, 1, 1, 1 }, WeekNumberCase { american, 2023, 1, 2, 1 },
        WeekNumberCase { german, 2023, 1, 1, 1 }, WeekNumberCase { german, 2023, 1, 2, 52 },
        WeekNumberCase { german, 2024, 1, 2, 1 },
        // In the US the Sunday 7 January 2024 still counts to the week of Monday 1 January.
        WeekNumberCase { american, 2024, 1, 7, 1 }, WeekNumberCase { american, 2024, 1, 8, 2 }));

struct WeekDatesCase {
    Context context;
    int day; // in May 2024: the 15th is a Wednesday, the 19th a Sunday
    int firstDay;
    Weekday firstWeekday;
};

class WeekDatesTest : public ::testing::TestWithParam<WeekDatesCase> { };

TEST_P(WeekDatesTest, ListsSevenDaysAtTheSameTime)
{
    const WeekDatesCase& c = GetParam();
    DateContext context(c.context.locale, c.context.zone);
    const QList<QDateTime> dates = DateFunctions::weekDates(local(c.context.zone, 2024, 5, c.day, 9, 30));
    ASSERT_EQ(dates.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dates[i], local(c.context.zone, 2024, 5, c.firstDay + i, 9, 30)) << i;
    }
    EXPECT_EQ(DateFunctions::weekday(dates.first()), c.firstWeekday);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeekDatesTest,
    ::testing::Values(WeekDatesCase { american, 15, 13, Weekday::monday },
        WeekDatesCase { american, 19, 20, Weekday::monday }, WeekDatesCase { german, 15, 12, Weekday::sunday },
        WeekDatesCase { german, 19, 19, Weekday::sunday }));

TEST(DateFunctionsTest, SamePeriodTestsChainThroughTheLargerPeriods)
{
    DateContext context(american.locale, american.zone);
    // Monday 31 March and Tuesday 1 April 2025 share a calendar week but not a month.
    const QDateTime monday = local(newYork, 2025, 3, 31, 10);
    const QDateTime tuesday = local(newYork, 2025, 4, 1, 10);
    EXPECT_EQ(DateFunctions::weekOfYear(monday), DateFunctions::weekOfYear(tuesday));
    EXPECT_FALSE(DateFunctions::isSameWeek(monday, tuesday));
    EXPECT_TRUE(DateFunctions::isSameWeek(tuesday, local(newYork, 2025, 4, 6, 23, 59)));
    EXPECT_FALSE(DateFunctions::isSameWeek(tuesday, local(newYork, 2025, 4, 7)));

    const QDateTime lastMinute = local(newYork, 2024, 12, 31, 23, 59);
    const QDateTime newYear = local(newYork, 2025, 1, 1);
    for (auto same : { &DateFunctions::isSameYear, &DateFunctions::isSameMonth, &DateFunctions::isSameDay,
             &DateFunctions::isSameHour, &DateFunctions::isSameMinute }) {
        EXPECT_FALSE(same(lastMinute, newYear));
        EXPECT_FALSE(same(newYear, lastMinute));
    }
    const QDateTime a = local(newYork, 2024, 6, 3, 14, 7, 1);
    const QDateTime b = local(newYork, 2024, 6, 3, 14, 7, 59);
    EXPECT_TRUE(DateFunctions::isSameMinute(a, b));
    EXPECT_FALSE(DateFunctions::isSameMinute(a, b.addSecs(1)));
    EXPECT_TRUE(DateFunctions::isSameHour(a, b.addSecs(1)));
    // Same hour needs the same day, not only the same hour number.
    EXPECT_FALSE(DateFunctions::isSameHour(a, a.addDays(1)));
}

TEST(DateFunctionsTest, ComponentsInTheCurrentCalendar)
{
    DateContext context(german.locale, german.zone);
    const QDateTime moment = utc(2024, 5, 18, 23, 30, 15); // Sunday 19 May, 07:30:15 in Shanghai
    const platform::DateComponents parts = DateFunctions::dateComponents(moment);
    EXPECT_EQ(parts.weekday, 1);
    EXPECT_EQ(parts.weekOfYear, 20);
    EXPECT_TRUE(parts.weekOfMonth.has_value());
    EXPECT_FALSE(parts.era.has_value());
    EXPECT_EQ(DateFunctions::year(moment), 2024);
    EXPECT_EQ(DateFunctions::month(moment), 5);
    EXPECT_EQ(DateFunctions::day(moment), 19);
    EXPECT_EQ(DateFunctions::hour(moment), 7);
    EXPECT_EQ(DateFunctions::minute(moment), 30);
    EXPECT_EQ(DateFunctions::second(moment), 15);
    EXPECT_EQ(DateFunctions::weekOfMonth(moment), 3);
    // The name comes from the English POSIX locale whatever the user's language.
    EXPECT_EQ(DateFunctions::weekday(moment), Weekday::sunday);
}

TEST(DateFunctionsTest, MonthBoundsAndDayCounts)
{
    DateContext context(american.locale, american.zone);
    for (const QDateTime& inFebruary :
        { local(newYork, 2024, 2, 1), local(newYork, 2024, 2, 14, 15, 20), local(newYork, 2024, 2, 29, 23, 59, 59) }) {
        EXPECT_EQ(DateFunctions::startOfMonth(inFebruary), local(newYork, 2024, 2, 1));
        EXPECT_EQ(DateFunctions::endOfMonth(inFebruary), local(newYork, 2024, 2, 29));
        EXPECT_EQ(DateFunctions::daysInMonth(inFebruary), 29);
    }
    // March holds the spring change: its end is still midnight.
    EXPECT_EQ(DateFunctions::endOfMonth(local(newYork, 2024, 3, 5)), local(newYork, 2024, 3, 31));
    EXPECT_EQ(DateFunctions::daysInMonth(local(newYork, 2023, 2, 10)), 28);
    EXPECT_EQ(DateFunctions::daysInYear(local(newYork, 2024, 7, 1)), 366);
    for (auto [year, days] :
        { std::pair(2024, 366), std::pair(2000, 366), std::pair(2023, 365), std::pair(1900, 365) }) {
        EXPECT_EQ(DateFunctions::daysInYear(qint64(year)), days) << year;
    }
}

class CurrentMonthTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override
    {
        loop().setManualDate(utc(2026, 1, 1));
        ManualClockTest::TearDown();
    }
};

TEST_F(CurrentMonthTest, FollowsTheRunLoopDate)
{
    DateContext context(german.locale, german.zone);
    loop().setManualDate(utc(2024, 2, 29, 20)); // 1 March, 04:00 in Shanghai
    EXPECT_EQ(DateFunctions::startOfCurrentMonth(), local(shanghai, 2024, 3, 1));
    EXPECT_EQ(DateFunctions::endOfCurrentMonth(), local(shanghai, 2024, 3, 31));
}

TEST(DateFunctionsTest, ArithmeticInTheCurrentCalendar)
{
    DateContext context(american.locale, american.zone);
    const QDateTime january31 = local(newYork, 2024, 1, 31, 8);
    EXPECT_EQ(DateFunctions::nextMonth(january31), local(newYork, 2024, 2, 29, 8));
    EXPECT_EQ(DateFunctions::previousMonth(local(newYork, 2024, 3, 31, 8)), local(newYork, 2024, 2, 29, 8));
    EXPECT_EQ(DateFunctions::yesterday(local(newYork, 2024, 1, 1, 8)), local(newYork, 2023, 12, 31, 8));
    EXPECT_EQ(DateFunctions::adding(january31, platform::CalendarUnit::Hour, 40), local(newYork, 2024, 2, 2));
    EXPECT_EQ(DateFunctions::addingDays(january31, -366), local(newYork, 2023, 1, 30, 8));
    // Across the spring change a day keeps midnight and lasts 23 hours.
    const QDateTime springDay = local(newYork, 2024, 3, 10);
    EXPECT_EQ(DateFunctions::addingDays(springDay, 1), local(newYork, 2024, 3, 11));
    EXPECT_EQ(springDay.secsTo(DateFunctions::addingDays(springDay, 1)), 23 * 3600);
    // A date the calendar cannot move stays as it is.
    EXPECT_EQ(DateFunctions::addingDays(january31, qint64(1) << 40), january31);
}

struct TextCase {
    const char* text;
    const char* format;
    bool inShanghai;
    std::optional<QDateTime> expected;
};

class DateFromTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(DateFromTextTest, ReadsInPosixLocale)
{
    DateContext context(german.locale, newYork);
    EXPECT_EQ(DateFunctions::date(
                  QString::fromUtf8(GetParam().text), QString::fromLatin1(GetParam().format), GetParam().inShanghai),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFromTextTest,
    ::testing::Values(TextCase { "2024-05-01 08:00:00", "yyyy-MM-dd HH:mm:ss", true, utc(2024, 5, 1) },
        TextCase { "2024-05-01 08:00:00", "yyyy-MM-dd HH:mm:ss", false, utc(2024, 5, 1, 12) },
        TextCase { "2024-06-01", "yyyy-MM-dd", true, utc(2024, 5, 31, 16) },
        TextCase { "01/05/2024", "yyyy-MM-dd", true, std::nullopt },
        TextCase { "2024/06/01", "yyyy-MM-dd", true, std::nullopt },
        TextCase { "2024-06-01 junk", "yyyy-MM-dd", true, std::nullopt },
        TextCase { "Wednesday 2024-05-15", "EEEE yyyy-MM-dd", true, utc(2024, 5, 14, 16) },
        TextCase { "Mittwoch 2024-05-15", "EEEE yyyy-MM-dd", true, std::nullopt }));

TEST(DateFunctionsTest, TextsAreWrittenInPosixLocaleAndTheCurrentZone)
{
    DateContext context(german.locale, shanghai);
    EXPECT_EQ(DateFunctions::string(utc(2024, 5, 15, 20), QStringLiteral("EEEE, d MMMM yyyy HH:mm")),
        "Thursday, 16 May 2024 04:00");
    EXPECT_EQ(DateFunctions::string(0.0, QStringLiteral("yyyy-MM-dd HH:mm:ss")), "1970-01-01 08:00:00");
    EXPECT_EQ(DateFunctions::string(1.5, QStringLiteral("ss.SSS")), "01.500");
}

TEST(WeekdayTest, MadeOnlyFromTheExactName)
{
    const QStringList names { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
    for (int i = 0; i < 7; ++i) {
        const std::optional<Weekday> day = pz::weekdayFromRawValue(names[i]);
        ASSERT_TRUE(day.has_value());
        EXPECT_EQ(int(*day), i);
        EXPECT_EQ(pz::rawValue(*day), names[i]);
        EXPECT_EQ(pz::qHash(*day), qHash(names[i]));
    }
    for (const char* other : { "monday", "MONDAY", "Mon", " Monday", "" }) {
        EXPECT_FALSE(pz::weekdayFromRawValue(QString::fromLatin1(other)).has_value()) << other;
    }
}

} // namespace
