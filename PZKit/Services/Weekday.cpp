#include "PZKit/Services/Weekday.h"

#include <array>

namespace pz {

namespace {

constexpr std::array<const char*, 7> names { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
    "Sunday" };

} // namespace

QString rawValue(Weekday day)
{
    return QString::fromLatin1(names[size_t(day)]);
}

std::optional<Weekday> weekdayFromRawValue(const QString& raw)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (raw == QLatin1String(names[i])) {
            return Weekday(i);
        }
    }
    return std::nullopt;
}

} // namespace pz
