#include "PZKit/Services/PZShortcutConfig.h"

#include "PZKit/Services/PZShortcutManager.h"

namespace pz {

PZShortcutConfig::PZShortcutConfig()
    : titleForEmpty(PZShortcutManager::localizedText(QStringLiteral("Set shortcut keys")))
    , titleForEmptyAndEditing(PZShortcutManager::localizedText(QStringLiteral("Enter shortcut keys")))
{
}

} // namespace pz
