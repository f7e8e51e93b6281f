#include "PZKit/Views/PZHudStyle.h"

#include "Platform/AppKit/Application.h"

namespace pz {

std::optional<PZHudStyle> PZHudStyleFromRawValue(quint8 raw)
{
    if (raw > quint8(PZHudStyle::light))
        return std::nullopt;
    return PZHudStyle(raw);
}

PZHudStyle resolvedStyle(PZHudStyle style)
{
    if (style != PZHudStyle::automatic)
        return style;
    const QString match = platform::Application::shared().effectiveAppearance().bestMatch(
        { platform::AppearanceNames::darkAqua, platform::AppearanceNames::aqua });
    return match == platform::AppearanceNames::darkAqua ? PZHudStyle::light : PZHudStyle::dark;
}

} // namespace pz
