#pragma once

// System fonts by weight, size in points.

#include "Platform/AppKit/Font.h"

namespace pz {

class Fonts {
public:
    Fonts() = delete;

    static platform::Font regular(double size) { return platform::Font::systemFont(size); }
    static platform::Font bold(double size) { return platform::Font::boldSystemFont(size); }
    static platform::Font medium(double size) { return platform::Font::systemFont(size, platform::FontWeight::medium); }
    static platform::Font thin(double size) { return platform::Font::systemFont(size, platform::FontWeight::thin); }
    // A weight of platform::FontWeight.
    static platform::Font system(double size, double weight) { return platform::Font::systemFont(size, weight); }
};

} // namespace pz
