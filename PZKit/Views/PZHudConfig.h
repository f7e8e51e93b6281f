#pragma once

// What every new HUD starts with: its style (read at every show), its text font and whether dragging it moves
// its host window (both read when a HUD is made). One shared value that callers may replace at any time.

#include "PZKit/Views/PZHudStyle.h"

#include "Platform/AppKit/Font.h"

#include <optional>

namespace pz {

struct PZHudConfig {
    PZHudStyle style = PZHudStyle::automatic;
    // None: the system font of size 16.
    std::optional<platform::Font> textFont;
    bool movable = true;

    // Main thread only.
    static PZHudConfig& shared();
};

} // namespace pz
