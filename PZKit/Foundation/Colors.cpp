#include "PZKit/Foundation/Colors.h"

#include "Platform/AppKit/Appearance.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace pz {

using platform::Color;

namespace {

double byteComponent(int value)
{
    return value / 255.0;
}

// The four components as 0-255, or none for a colour that has none.
std::optional<std::array<long, 4>> bytes(const Color& color)
{
    const QColor value = color.qColor().toRgb();
    if (!value.isValid())
        return std::nullopt;
    auto scaled = [](float component) { return std::lround(double(component) * 255.0); };
    return std::array<long, 4> { scaled(value.redF()), scaled(value.greenF()), scaled(value.blueF()),
        scaled(value.alphaF()) };
}

QString hexText(const std::array<long, 4>& components, bool withAlpha)
{
    QString text = QStringLiteral("#");
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i)
        text += QStringLiteral("%1").arg(components[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// A pair of hex digits; `fallback` when it does not parse.
double hexPair(const QString& text, int index, int fallback)
{
    bool ok = false;
    const int value = text.mid(index * 2, 2).toInt(&ok, 16);
    return byteComponent(ok ? value : fallback);
}

} // namespace

Color Colors::rgb(int red, int green, int blue, double alpha)
{
    return Color::calibratedRGB(byteComponent(red), byteComponent(green), byteComponent(blue), alpha);
}

Color Colors::gray(int value)
{
    return rgb(value, value, value);
}

Color Colors::rgbHex(quint32 value)
{
    return rgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

Color Colors::random()
{
    auto component = [] { return int(QRandomGenerator::global()->generate() % 255); };
    const int red = component();
    const int green = component();
    const int blue = component();
    return rgb(red, green, blue);
}

Color Colors::black(double alpha)
{
    return Color::white(0, alpha);
}
Color Colors::white(double alpha)
{
    return Color::white(1, alpha);
}
Color Colors::grayLevel(double white, double opacity)
{
    return Color::white(white, opacity);
}
Color Colors::withOpacity(const Color& color, double opacity)
{
    return color.withAlphaComponent(opacity);
}

Color Colors::dynamicColor(const Color& light, const std::optional<Color>& dark)
{
    if (!platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 10, 15, 0 }))
        return Color::fromCGColor(light.cgColor());
    const Color darkColor = dark.value_or(light);
    return Color::dynamic([light, darkColor](const platform::Appearance& appearance) {
        using platform::AppearanceNames::darkAqua;
        using platform::AppearanceNames::vibrantDark;
        const QString match = appearance.bestMatch({ darkAqua, vibrantDark });
        return match == darkAqua || match == vibrantDark ? darkColor : light;
    });
}

std::optional<Color> Colors::colorFromHex(const QString& text)
{
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    // \z rather than $, which also matches before a final line break.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{3,8}\\z"));
    if (digits.isEmpty() || !pattern.match(digits).hasMatch())
        return std::nullopt;
    if (digits.size() == 3 || digits.size() == 4) {
        QString expanded;
        for (QChar digit : digits)
            expanded += QString(2, digit);
        digits = expanded;
    }
    if (digits.size() == 6)
        digits += QStringLiteral("FF");
    if (digits.size() != 8)
        return std::nullopt;
    return Color::calibratedRGB(
        hexPair(digits, 0, 0), hexPair(digits, 1, 0), hexPair(digits, 2, 0), hexPair(digits, 3, 255));
}

QString Colors::hexString(const Color& color)
{
    const auto components = bytes(color);
    return components ? hexText(*components, (*components)[3] != 255) : QString();
}

QString Colors::rgbaHexString(const Color& color)
{
    const auto components = bytes(color);
    return components ? hexText(*components, true) : QString();
}

QString Colors::rgbHexString(const Color& color)
{
    const auto components = bytes(color);
    return components ? hexText(*components, false) : QString();
}

// Function-local statics: made once, on first use, safely from any thread.
const Color& Colors::whiteColor()
{
    static const Color color = Color::whiteColor();
    return color;
}
const Color& Colors::blackColor()
{
    static const Color color = Color::blackColor();
    return color;
}
const Color& Colors::clearColor()
{
    static const Color color = Color::clearColor();
    return color;
}
const Color& Colors::grayColor()
{
    static const Color color = Color::grayColor();
    return color;
}
const Color& Colors::darkGrayColor()
{
    static const Color color = Color::darkGrayColor();
    return color;
}
const Color& Colors::lightGrayColor()
{
    static const Color color = Color::lightGrayColor();
    return color;
}
const Color& Colors::redColor()
{
    static const Color color = Color::redColor();
    return color;
}
const Color& Colors::greenColor()
{
    static const Color color = Color::greenColor();
    return color;
}
const Color& Colors::orangeColor()
{
    static const Color color = Color::orangeColor();
    return color;
}
const Color& Colors::yellowColor()
{
    static const Color color = Color::yellowColor();
    return color;
}
const Color& Colors::blueColor()
{
    static const Color color = Color::blueColor();
    return color;
}
const Color& Colors::systemBlueColor()
{
    static const Color color = Color::systemBlueColor();
    return color;
}
const Color& Colors::controlAccentColor()
{
    static const Color color = Color::controlAccentColor();
    return color;
}

} // namespace pz
