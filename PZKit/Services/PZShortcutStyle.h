#pragma once

// Which icons the shortcut recorder's buttons show.

#include <QtGlobal>

namespace pz {

enum class PZShortcutStyle : quint8 { followAppearance = 0, blackIcons = 1, whiteIcons = 2 };

} // namespace pz
