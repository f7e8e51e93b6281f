#pragma once

// The delegate of the file-access open panel: it enables exactly one location, compared by path components.

#include "Platform/AppKit/OpenSavePanelDelegate.h"

#include <QStringList>
#include <QUrl>

namespace pz {

class PZFileAccessOpenPanelDelegate : public platform::OpenSavePanelDelegate {
public:
    explicit PZFileAccessOpenPanelDelegate(const QUrl& url);

    const QUrl& url() const { return url_; }
    const QStringList& paths() const { return paths_; }

    // True exactly when the offered URL's path components equal those of url().
    bool shouldEnableURL(platform::SavePanel& panel, const QUrl& url) override;

private:
    QUrl url_;
    QStringList paths_;
};

} // namespace pz
