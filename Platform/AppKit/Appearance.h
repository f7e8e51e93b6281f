#pragma once

// A named appearance (NSAppearance): light "NSAppearanceNameAqua", dark "NSAppearanceNameDarkAqua" and the
// vibrant and high-contrast variants. Values; an appearance with an empty name is "none".

#include <QString>
#include <QStringList>

namespace platform {

namespace AppearanceNames {
inline const QString aqua = QStringLiteral("NSAppearanceNameAqua");
inline const QString darkAqua = QStringLiteral("NSAppearanceNameDarkAqua");
inline const QString vibrantLight = QStringLiteral("NSAppearanceNameVibrantLight");
inline const QString vibrantDark = QStringLiteral("NSAppearanceNameVibrantDark");
inline const QString accessibilityHighContrastAqua = QStringLiteral("NSAppearanceNameAccessibilityHighContrastAqua");
inline const QString accessibilityHighContrastDarkAqua
    = QStringLiteral("NSAppearanceNameAccessibilityHighContrastDarkAqua");
} // namespace AppearanceNames

class Appearance {
public:
    Appearance() = default;
    // The appearance of that name; "none" for a name the platform does not know.
    static Appearance named(const QString& name);
    static Appearance aqua() { return named(AppearanceNames::aqua); }
    static Appearance darkAqua() { return named(AppearanceNames::darkAqua); }
    // Light or dark aqua.
    static Appearance forDark(bool dark) { return dark ? darkAqua() : aqua(); }

    bool isNull() const { return name_.isEmpty(); }
    const QString& name() const { return name_; }
    bool isDark() const;

    // The name among `names` this appearance matches best: its own name, else the first of the same
    // lightness; empty when none fits.
    QString bestMatch(const QStringList& names) const;

    bool operator==(const Appearance& other) const { return name_ == other.name_; }
    bool operator!=(const Appearance& other) const { return name_ != other.name_; }

private:
    explicit Appearance(QString name)
        : name_(std::move(name))
    {
    }
    QString name_;
};

} // namespace platform
