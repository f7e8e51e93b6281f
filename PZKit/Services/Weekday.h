#pragma once

// The seven days of the week by their English names, Monday first. A value is made only from an exact,
// case-sensitive name; equality and hashing go by the name.

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>

namespace pz {

enum class Weekday { monday, tuesday, wednesday, thursday, friday, saturday, sunday };

// "Monday" ... "Sunday".
QString rawValue(Weekday day);
// None for any text that is not one of the seven names ("monday" included).
std::optional<Weekday> weekdayFromRawValue(const QString& raw);

inline size_t qHash(Weekday day, size_t seed = 0)
{
    return ::qHash(rawValue(day), seed);
}

} // namespace pz

template <> struct std::hash<pz::Weekday> {
    size_t operator()(pz::Weekday day) const noexcept { return pz::qHash(day); }
};
