#pragma once

// Colour shorthands: colours from 8-bit components, a 0xRRGGBB number, a hex text or a light/dark pair, hex
// texts of colours, and thirteen catalog colours made once and kept for the life of the process.

#include "Platform/AppKit/Color.h"

#include <QString>

#include <optional>

namespace pz {

class Colors {
public:
    Colors() = delete;

    // Components 0-255, each divided by 255.
    static platform::Color rgb(int red, int green, int blue, double alpha = 1.0);
    static platform::Color gray(int value);
    // 0xRRGGBB, opaque.
    static platform::Color rgbHex(quint32 value);
    // Each component at most 254/255; opaque.
    static platform::Color random();
    static platform::Color black(double alpha);
    static platform::Color white(double alpha);
    static platform::Color grayLevel(double white, double opacity);
    static platform::Color withOpacity(const platform::Color& color, double opacity);
    // The dark colour (the light one when none is given) for dark appearances, the light one otherwise.
    static platform::Color dynamicColor(
        const platform::Color& light, const std::optional<platform::Color>& dark = std::nullopt);

    // "RGB", "RGBA", "RRGGBB" or "RRGGBBAA", optionally after "#"; none for anything else.
    static std::optional<platform::Color> colorFromHex(const QString& text);
    // "#RRGGBB" when the opacity rounds to 255, else "#RRGGBBAA". Components are rounded half away from zero;
    // a colour without RGB components is converted first; empty when it cannot be (a null colour).
    static QString hexString(const platform::Color& color);
    static QString rgbaHexString(const platform::Color& color);
    static QString rgbHexString(const platform::Color& color);

    static const platform::Color& whiteColor();
    static const platform::Color& blackColor();
    static const platform::Color& clearColor();
    static const platform::Color& grayColor();
    static const platform::Color& darkGrayColor();
    static const platform::Color& lightGrayColor();
    static const platform::Color& redColor();
    static const platform::Color& greenColor();
    static const platform::Color& orangeColor();
    static const platform::Color& yellowColor();
    static const platform::Color& blueColor();
    static const platform::Color& systemBlueColor();
    static const platform::Color& controlAccentColor();
};

} // namespace pz
