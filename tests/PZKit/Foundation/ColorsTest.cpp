#include "PZKit/Foundation/Colors.h"

#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/Application.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::Appearance;
using platform::Color;
using pz::Colors;

namespace {

TEST(ColorsTest, HexTextsParse)
{
    struct Case {
        const char* text;
        std::optional<QString> rgba; // as rgbaHexString gives it back; none when the text is refused
    };
    const std::vector<Case> cases {
        { "#FFF", "#FFFFFFFF" },
        { "FF000080", "#FF000080" },
        { "#abc", "#AABBCCFF" },
        { "#1234", "#11223344" },
        { "123456", "#123456FF" },
        { "#0a0B0c", "#0A0B0CFF" },
        { "#12345", std::nullopt }, // five digits
        { "1234567", std::nullopt }, // seven digits
        { "123456789", std::nullopt }, // nine digits
        { "#GG0000", std::nullopt },
        { "", std::nullopt },
        { "#", std::nullopt },
        { "##FFF", std::nullopt }, // only one "#" is taken off
        { " FFF", std::nullopt },
        { "FF", std::nullopt },
        // A line break after the digits is not a digit: the text is refused, not read with a component lost.
        { "FCCCC\n", std::nullopt },
        { "#FFF\n", std::nullopt },
        { "#3478f6\n", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Color> color = Colors::colorFromHex(QString::fromLatin1(c.text));
        ASSERT_EQ(color.has_value(), c.rgba.has_value());
        if (color) {
            EXPECT_EQ(Colors::rgbaHexString(*color), *c.rgba);
        }
    }
    const Color red = *Colors::colorFromHex("FF000080");
    EXPECT_NEAR(red.alphaComponent(), 128 / 255.0, 1e-6);
}

TEST(ColorsTest, HexTextsRoundHalfAwayFromZero)
{
    struct Case {
        const char* what;
        Color color;
        const char* hex;
        const char* rgba;
        const char* rgb;
    };
    const std::vector<Case> cases {
        { "opaque red", Colors::rgb(255, 0, 0), "#FF0000", "#FF0000FF", "#FF0000" },
        { "red at half opacity: 127.5 rounds up", Colors::rgb(255, 0, 0, 0.5), "#FF000080", "#FF000080", "#FF0000" },
        { "mid grey", Color::white(0.5), "#808080", "#808080FF", "#808080" },
        { "thirds", Color::calibratedRGB(0.2, 0.4, 0.6), "#336699", "#336699FF", "#336699" },
        { "opacity just below half a step", Color::white(1, 0.998), "#FFFFFFFE", "#FFFFFFFE", "#FFFFFF" },
        { "opacity that rounds to 255", Color::white(1, 0.999), "#FFFFFF", "#FFFFFFFF", "#FFFFFF" },
        { "transparent black", Color::white(0, 0), "#00000000", "#00000000", "#000000" },
        // Colours without RGB components are converted first.
        { "an HSV colour", Color(QColor::fromHsv(120, 255, 255)), "#00FF00", "#00FF00FF", "#00FF00" },
        { "a CMYK colour", Color(QColor::fromCmyk(0, 255, 255, 0)), "#FF0000", "#FF0000FF", "#FF0000" },
        { "a catalog colour", Color::blueColor(), "#0000FF", "#0000FFFF", "#0000FF" },
        // Nothing to convert: no text.
        { "no colour", Color(), "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Colors::hexString(c.color), QString::fromLatin1(c.hex));
        EXPECT_EQ(Colors::rgbaHexString(c.color), QString::fromLatin1(c.rgba));
        EXPECT_EQ(Colors::rgbHexString(c.color), QString::fromLatin1(c.rgb));
    }
}

TEST(ColorsTest, ComponentShorthands)
{
    EXPECT_EQ(Colors::rgbaHexString(Colors::rgb(18, 52, 86, 0.2)), "#12345633");
    EXPECT_EQ(Colors::rgbaHexString(Colors::gray(17)), "#111111FF");
    EXPECT_EQ(Colors::rgbaHexString(Colors::rgbHex(0xA1B2C3)), "#A1B2C3FF");
    EXPECT_EQ(Colors::rgbaHexString(Colors::rgbHex(0xFFA1B2C3)), "#A1B2C3FF"); // bits above 23 are ignored
    EXPECT_EQ(Colors::rgbaHexString(Colors::black(0.4)), "#00000066");
    EXPECT_EQ(Colors::rgbaHexString(Colors::white(0.4)), "#FFFFFF66");
    EXPECT_EQ(Colors::rgbaHexString(Colors::grayLevel(0.2, 0.6)), "#33333399");
    EXPECT_EQ(Colors::rgbaHexString(Colors::withOpacity(Colors::rgb(1, 2, 3), 0)), "#01020300");
    for (int i = 0; i < 200; ++i) {
        const Color random = Colors::random();
        EXPECT_LE(random.redComponent(), 254 / 255.0 + 1e-6);
        EXPECT_LE(random.greenComponent(), 254 / 255.0 + 1e-6);
        EXPECT_LE(random.blueComponent(), 254 / 255.0 + 1e-6);
        EXPECT_EQ(random.alphaComponent(), 1.0);
    }
}

TEST(ColorsTest, DynamicColorPicksByAppearance)
{
    const Color light = Colors::rgb(255, 255, 255);
    const Color dark = Colors::rgb(0, 0, 0);
    const Color pair = Colors::dynamicColor(light, dark);
    const Color lightOnly = Colors::dynamicColor(light);
    struct Case {
        QString appearance;
        bool dark;
    };
    const std::vector<Case> cases {
        { platform::AppearanceNames::aqua, false },
        { platform::AppearanceNames::darkAqua, true },
        { platform::AppearanceNames::vibrantLight, false },
        { platform::AppearanceNames::vibrantDark, true },
        { platform::AppearanceNames::accessibilityHighContrastDarkAqua, true },
        { platform::AppearanceNames::accessibilityHighContrastAqua, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appearance.toStdString());
        const Appearance appearance = Appearance::named(c.appearance);
        EXPECT_EQ(pair.resolved(appearance), c.dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
        EXPECT_EQ(lightOnly.resolved(appearance), QColor(255, 255, 255));
    }
    EXPECT_TRUE(pair.isDynamic());
    EXPECT_TRUE(pair.name().isEmpty());
}

TEST(ColorsTest, StaticColoursAreMadeOnceFromTheCatalog)
{
    EXPECT_EQ(&Colors::systemBlueColor(), &Colors::systemBlueColor());
    EXPECT_EQ(Colors::systemBlueColor(), Color::systemBlueColor());
    const std::vector<std::pair<const Color*, Color>> catalog {
        { &Colors::whiteColor(), Color::whiteColor() },
        { &Colors::blackColor(), Color::blackColor() },
        { &Colors::clearColor(), Color::clearColor() },
        { &Colors::grayColor(), Color::grayColor() },
        { &Colors::darkGrayColor(), Color::darkGrayColor() },
        { &Colors::lightGrayColor(), Color::lightGrayColor() },
        { &Colors::redColor(), Color::redColor() },
        { &Colors::greenColor(), Color::greenColor() },
        { &Colors::orangeColor(), Color::orangeColor() },
        { &Colors::yellowColor(), Color::yellowColor() },
        { &Colors::blueColor(), Color::blueColor() },
        { &Colors::systemBlueColor(), Color::systemBlueColor() },
        { &Colors::controlAccentColor(), Color::controlAccentColor() },
    };
    for (const auto& [kept, fresh] : catalog) {
        SCOPED_TRACE(fresh.name().toStdString());
        EXPECT_EQ(kept->name(), fresh.name());
        EXPECT_EQ(kept->resolved(Appearance::darkAqua()), fresh.resolved(Appearance::darkAqua()));
    }
}

} // namespace
