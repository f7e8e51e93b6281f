#pragma once

// The look of the shortcut recorder: icon style, title font and the titles shown without a shortcut. The
// manager holds the default one; a recorder may have its own. Shared as std::shared_ptr.

#include "PZKit/Services/PZShortcutStyle.h"

#include "Platform/AppKit/Font.h"

#include <QString>

#include <optional>

namespace pz {

class PZShortcutConfig {
public:
    // Style followAppearance, no font, the localised "Set shortcut keys" and "Enter shortcut keys".
    PZShortcutConfig();

    PZShortcutStyle style = PZShortcutStyle::followAppearance;
    std::optional<platform::Font> titleFont;
    QString titleForEmpty;
    QString titleForEmptyAndEditing;
};

} // namespace pz
