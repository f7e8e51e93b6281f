#pragma once

// A date formatter (NSDateFormatter) on ICU with a fixed pattern. It starts with the current locale and time
// zone; a pattern uses the Unicode date-field symbols ("yyyy-MM-dd HH:mm:ss"). Parsing, as on the platform,
// is not lenient and must consume the whole text; fields the pattern lacks take 1 January 2000 00:00 in the
// formatter's zone. A date whose wall time a clock change skips reads as the first moment after the change.
// Not shared between threads; make one where needed.

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

class DateFormatter {
public:
    DateFormatter();

    Locale locale() const { return locale_; }
    void setLocale(const Locale& locale) { locale_ = locale; }
    QString dateFormat() const { return format_; }
    void setDateFormat(const QString& format) { format_ = format; }
    TimeZone timeZone() const { return timeZone_; }
    void setTimeZone(const TimeZone& zone) { timeZone_ = zone; }
    // Lenient parsing guesses at texts that do not match the pattern ("2024/06/01" for "yyyy-MM-dd").
    bool isLenient() const { return lenient_; }
    void setLenient(bool lenient) { lenient_ = lenient; }

    // Empty for an invalid date or pattern.
    QString stringFromDate(const QDateTime& date) const;
    // None when the text does not match the pattern to its end.
    std::optional<QDateTime> dateFromString(const QString& text) const;

private:
    Locale locale_;
    TimeZone timeZone_;
    QString format_;
    bool lenient_ = false;
};

} // namespace platform
