#pragma once

// Conversions between Qt's values and ICU's: UTF-16 text both ways, dates as ICU's milliseconds since 1970,
// and zones.
// Used only inside Platform/Foundation.

#include <QDateTime>
#include <QString>

#include "Platform/Foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cmath>
#include <memory>
#include <optional>

namespace platform {

struct IcuBridge {
    static icu::UnicodeString unicode(const QString& text)
    {
        return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    }
    static QString text(const icu::UnicodeString& text)
    {
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }
    // A new ICU zone of the zone's identifier, for calendars and formatters.
    static std::unique_ptr<icu::TimeZone> zone(const TimeZone& zone)
    {
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(zone.identifier())));
    }
    static UDate udate(const QDateTime& date) { return UDate(date.toMSecsSinceEpoch()); }
    // None for a value no QDateTime holds.
    static std::optional<QDateTime> date(UDate milliseconds)
    {
        if (!std::isfinite(milliseconds)) {
            return std::nullopt;
        }
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(milliseconds)), Qt::UTC);
        if (!date.isValid()) {
            return std::nullopt;
        }
        return date;
    }
};

} // namespace platform
