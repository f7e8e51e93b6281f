#pragma once

// The look of a HUD: dark (white text and icons on a dark panel), light (black on light), or automatic, which
// takes the opposite of the application's appearance when it is used.

#include <QtGlobal>

#include <optional>

namespace pz {

enum class PZHudStyle : quint8 {
    automatic = 0,
    dark = 1,
    light = 2,
};

// The style of a raw value; none above 2.
std::optional<PZHudStyle> PZHudStyleFromRawValue(quint8 raw);

// `dark` and `light` as they are; `automatic` becomes `light` when the application looks dark aqua, else `dark`.
PZHudStyle resolvedStyle(PZHudStyle style);

} // namespace pz
