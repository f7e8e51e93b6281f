#include "Platform/Foundation/PropertyListDate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Milliseconds between 1970-01-01 and 2001-01-01, the property-list date origin.
constexpr qint64 referenceDateOffsetMs = 978307200000;
// Milliseconds, well inside qint64 with the 1970 offset added and inside what QDateTime holds.
constexpr double limitMs = 9.0e15;

// Registered before the first conversion can be asked for: QVariant::toDateTime() uses it.
const bool converterRegistered = QMetaType::registerConverter<PropertyListDate, QDateTime>(
    [](const PropertyListDate& date) { return date.dateTime(); });

} // namespace

PropertyListDate::PropertyListDate(double referenceSeconds)
    : seconds_(referenceSeconds)
{
    (void)converterRegistered;
}

QDateTime PropertyListDate::dateTime() const
{
    const double ms = std::isnan(seconds_) ? 0.0 : std::clamp(std::floor(seconds_ * 1000.0), -limitMs, limitMs);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms) + referenceDateOffsetMs, Qt::UTC);
}

QVariant PropertyListDate::value(double referenceSeconds)
{
    if (std::isfinite(referenceSeconds) && std::abs(referenceSeconds * 1000.0) <= limitMs) {
        const qint64 ms = std::llround(referenceSeconds * 1000.0);
        if (std::bit_cast<std::uint64_t>(double(ms) / 1000.0) == std::bit_cast<std::uint64_t>(referenceSeconds)) {
            return QDateTime::fromMSecsSinceEpoch(ms + referenceDateOffsetMs, Qt::UTC);
        }
    }
    return QVariant::fromValue(PropertyListDate(referenceSeconds));
}

std::optional<double> PropertyListDate::referenceSeconds(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<PropertyListDate>()) {
        return value.value<PropertyListDate>().referenceSeconds();
    }
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate) {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            return std::nullopt;
        }
        return double(date.toMSecsSinceEpoch() - referenceDateOffsetMs) / 1000.0;
    }
    return std::nullopt;
}

bool PropertyListDate::isDate(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<PropertyListDate>() || value.metaType().id() == QMetaType::QDateTime;
}

bool PropertyListDate::operator==(const PropertyListDate& other) const
{
    return std::bit_cast<std::uint64_t>(seconds_) == std::bit_cast<std::uint64_t>(other.seconds_)
        || (std::isnan(seconds_) && std::isnan(other.seconds_));
}

} // namespace platform
