#include "PZKit/Services/LanguageType.h"

namespace pz {

std::optional<LanguageType> languageTypeFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue >= languageTypeCount) {
        return std::nullopt;
    }
    return static_cast<LanguageType>(rawValue);
}

} // namespace pz
