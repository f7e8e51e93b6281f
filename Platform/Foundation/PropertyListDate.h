#pragma once

// A date as a property list stores it, kept exactly: seconds since 2001-01-01 00:00:00 UTC as a double. Dates
// are QDateTime (UTC) wherever QDateTime holds them exactly (whole milliseconds, the common case); a date
// read from a binary property list that QDateTime would round (microseconds, fractions of a millisecond, or
// beyond its range) is read as this, so that it writes back as the very same double. QVariant converts it to
// QDateTime (toDateTime()), to the millisecond towards the past, pinned to QDateTime's range.

#include <QDateTime>
#include <QMetaType>
#include <QVariant>

#include <optional>

namespace platform {

class PropertyListDate {
public:
    PropertyListDate() = default;
    explicit PropertyListDate(double referenceSeconds);

    double referenceSeconds() const { return seconds_; }
    QDateTime dateTime() const;

    // The date as a value: a QDateTime when it holds the seconds exactly, otherwise a PropertyListDate.
    static QVariant value(double referenceSeconds);
    // Seconds since 2001 of a QDateTime or a PropertyListDate; none for anything else.
    static std::optional<double> referenceSeconds(const QVariant& value);
    static bool isDate(const QVariant& value);

    // The same double (a NaN equals any NaN).
    bool operator==(const PropertyListDate& other) const;

private:
    double seconds_ = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListDate)
