#pragma once

// An open panel (NSOpenPanel): a save panel's settings plus what may be chosen and how many.

#include "Platform/AppKit/SavePanel.h"

namespace platform {

class OpenPanel : public SavePanel {
public:
    OpenPanel() { setCanCreateDirectories(false); }

    bool isOpenPanel() const override { return true; }

    bool canChooseFiles() const { return canChooseFiles_; }
    void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool resolvesAliases() const { return resolvesAliases_; }
    void setResolvesAliases(bool resolves) { resolvesAliases_ = resolves; }

    // Every chosen entry after OK, in order.
    const QList<QUrl>& urls() const { return urls_; }

private:
    bool canChooseFiles_ = true;
    bool canChooseDirectories_ = false;
    bool allowsMultipleSelection_ = false;
    bool resolvesAliases_ = true;
};

} // namespace platform
