/*
 * Builds appearances only from a fixed list of known names and decides lightness from the name
 * alone.
 */
#include "Platform/AppKit/Appearance.h"

namespace platform {

namespace {
const QStringList& knownNames()
{
    static const QStringList names { AppearanceNames::aqua, AppearanceNames::darkAqua, AppearanceNames::vibrantLight,
        AppearanceNames::vibrantDark, AppearanceNames::accessibilityHighContrastAqua,
        AppearanceNames::accessibilityHighContrastDarkAqua };
    return names;
}
bool nameIsDark(const QString& name)
{
    // A substring test, so the vibrant dark and high-contrast dark names count as dark too.
    return name.contains(QLatin1String("Dark"));
}
} // namespace

Appearance Appearance::named(const QString& name)
{
    return knownNames().contains(name) ? Appearance(name) : Appearance();
}

bool Appearance::isDark() const
{
    return nameIsDark(name_);
}

QString Appearance::bestMatch(const QStringList& names) const
{
    if (isNull()) {
        return {};
    }
    // An exact match wins over any candidate earlier in the list.
    if (names.contains(name_)) {
        return name_;
    }
    for (const QString& candidate : names) {
        // Unknown candidates are passed over, so the first known name of equal lightness is
        // returned. For darkAqua, a list of aqua then vibrantDark yields vibrantDark.
        if (knownNames().contains(candidate) && nameIsDark(candidate) == isDark()) {
            return candidate;
        }
    }
    return {};
}

} // namespace platform
