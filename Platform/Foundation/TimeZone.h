#pragma once

// A time zone (NSTimeZone) by its identifier ("Asia/Shanghai", "America/New_York", "GMT"). Only zones the
// system's database knows can be made. The current zone is read at each call: the one tests set, else $TZ
// when it names a known zone, else the host's zone. A value type, safe to use from any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

class TimeZone {
public:
    // The named zone; none for an identifier the database does not know.
    static std::optional<TimeZone> named(const QString& identifier);
    static TimeZone gmt();

    static TimeZone current();
    // Tests: the current zone from now on (an unknown name is ignored); none returns to the environment's.
    static void setCurrent(const std::optional<QString>& identifier);

    QString identifier() const { return identifier_; }
    // The zone's offset from GMT at that moment, daylight saving included.
    int secondsFromGMT(const QDateTime& date) const;
    bool isDaylightSavingTime(const QDateTime& date) const;

    bool operator==(const TimeZone& other) const { return identifier_ == other.identifier_; }

private:
    explicit TimeZone(const QString& identifier)
        : identifier_(identifier)
    {
    }
    QString identifier_;
};

} // namespace platform
