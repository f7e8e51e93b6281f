#pragma once

// The application languages the kit offers, with unsigned 8-bit raw values 0 to 9.

#include <QString>

#include <cstdint>
#include <optional>

namespace pz {

enum class LanguageType : uint8_t {
    followSystem = 0,
    simplifiedChinese = 1,
    traditionalChinese = 2,
    english = 3,
    japanese = 4,
    korean = 5,
    french = 6,
    spanish = 7,
    portuguese = 8,
    german = 9,
};

inline constexpr int languageTypeCount = 10;

// The type of a raw value; none outside 0 to 9.
std::optional<LanguageType> languageTypeFromRawValue(int rawValue);
inline uint8_t rawValue(LanguageType type)
{
    return static_cast<uint8_t>(type);
}

} // namespace pz
