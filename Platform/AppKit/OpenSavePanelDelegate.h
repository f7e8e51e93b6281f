#pragma once

// The delegate of an open or save panel (NSOpenSavePanelDelegate): decides which entries may be chosen.

#include <QUrl>

namespace platform {

class SavePanel;

class OpenSavePanelDelegate {
public:
    virtual ~OpenSavePanelDelegate() = default;
    // Entries for which this answers false are shown disabled.
    virtual bool shouldEnableURL(SavePanel& panel, const QUrl& url) { return true; }
};

} // namespace platform
