// Date texts and their patterns, as the update feed's expiry day and the kit's callers give them: the first
// byte picks the time zone, the first line is the pattern, the rest the text. Reading never crashes; a date
// read keeps to the calendar functions' promises, and in the feed's own pattern writes back as the same day.

#include "FuzzEnvironment.h"

#include "PZKit/Services/DateFunctions.h"

#include <cstring>

using pz::DateFunctions;

namespace {

// The calendar functions on a date read: the day formats and parses back as the same day, a month's bounds
// and a week's dates lie around the date, and the periods agree with each other.
void exerciseCalendar(const QDateTime& date)
{
    const platform::DateComponents components = DateFunctions::dateComponents(date);
    (void)DateFunctions::weekOfYear(date);
    (void)DateFunctions::weekday(date);
    (void)DateFunctions::daysInYear(date);
    // At the edges of the calendar's range the operations give the date unchanged.
    if (!components.year || *components.year < 2 || *components.year > 9998) {
        (void)DateFunctions::weekDates(date);
        (void)DateFunctions::startOfMonth(date);
        (void)DateFunctions::endOfMonth(date);
        (void)DateFunctions::nextMonth(date);
        (void)DateFunctions::previousMonth(date);
        return;
    }
    const QString day = QStringLiteral("yyyy-MM-dd");
    const auto parsed = DateFunctions::date(DateFunctions::string(date, day), day, false);
    FUZZ_CHECK(parsed && DateFunctions::isSameDay(*parsed, date));
    const platform::DateComponents read = DateFunctions::dateComponents(*parsed);
    FUZZ_CHECK(read.year == components.year && read.month == components.month && read.day == components.day);

    const QDateTime start = DateFunctions::startOfMonth(date);
    const QDateTime end = DateFunctions::endOfMonth(date);
    FUZZ_CHECK(DateFunctions::isSameMonth(start, date) && DateFunctions::day(start) == 1);
    FUZZ_CHECK(DateFunctions::isSameMonth(end, date) && DateFunctions::day(end) == DateFunctions::daysInMonth(date));
    FUZZ_CHECK(DateFunctions::month(DateFunctions::nextMonth(date)) % 12 == (*components.month + 1) % 12);
    FUZZ_CHECK(DateFunctions::month(DateFunctions::previousMonth(date)) % 12 == (*components.month + 11) % 12);

    const QList<QDateTime> week = DateFunctions::weekDates(date);
    FUZZ_CHECK(week.size() == 7);
    bool holdsTheDay = false;
    for (qsizetype i = 0; i < week.size(); ++i) {
        holdsTheDay = holdsTheDay || DateFunctions::isSameDay(week[i], date);
        if (i > 0) {
            FUZZ_CHECK(DateFunctions::isSameDay(DateFunctions::addingDays(week[i - 1], 1), week[i]));
        }
    }
    // In a Sunday-first calendar a Sunday opens the following week, Monday to Sunday.
    if (components.weekday == 1 && platform::Calendar::current().firstWeekday() == 1) {
        FUZZ_CHECK(!holdsTheDay && DateFunctions::isSameDay(DateFunctions::addingDays(date, 1), week.first()));
    } else {
        FUZZ_CHECK(holdsTheDay);
    }
    FUZZ_CHECK(DateFunctions::isSameWeek(date, date) && DateFunctions::isSameDay(date, date));
    FUZZ_CHECK(!DateFunctions::isSameDay(date, DateFunctions::yesterday(date)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool inShanghaiTime = (data[0] & 1) != 0;
    const QString input = QString::fromUtf8(fuzz::FuzzEnvironment::bytes(data + 1, size - 1));
    const qsizetype newline = input.indexOf(u'\n');
    const QString format = newline < 0 ? QStringLiteral("yyyy-MM-dd") : input.left(newline);
    const QString text = newline < 0 ? input : input.mid(newline + 1);

    if (const auto date = DateFunctions::date(text, format, inShanghaiTime)) {
        FUZZ_CHECK(date->isValid());
        (void)DateFunctions::string(*date, format);
        exerciseCalendar(*date);
    }
    // The feed's day, in the current time zone: what reads as a day writes as one that reads the same.
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Years outside 1 to 9999 have no place in a four-digit year without an era.
    if (const auto date = DateFunctions::date(text, day, false);
        date && date->date().year() >= 1 && date->date().year() <= 9999) {
        const QString written = DateFunctions::string(*date, day);
        const auto again = DateFunctions::date(written, day, false);
        FUZZ_CHECK(again && *again == *date);
    }
    // Seconds since 1970 from the text's first eight bytes.
    if (size >= 9) {
        double seconds = 0;
        std::memcpy(&seconds, data + 1, sizeof seconds);
        (void)DateFunctions::string(seconds, format);
    }
    return 0;
}
