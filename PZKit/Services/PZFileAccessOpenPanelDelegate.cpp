/*
 * Enables in the open panel only the entry whose path components equal those of the URL it was
 * made with, so just that location can be confirmed.
 */
#include "PZKit/Services/PZFileAccessOpenPanelDelegate.h"

#include "Platform/Foundation/FileURL.h"

namespace pz {

PZFileAccessOpenPanelDelegate::PZFileAccessOpenPanelDelegate(const QUrl& url)
    : url_(url)
    , paths_(platform::FileURL::pathComponents(url))
{
}

bool PZFileAccessOpenPanelDelegate::shouldEnableURL(platform::SavePanel&, const QUrl& url)
{
    // Parent folders and siblings stay disabled.
    return platform::FileURL::pathComponents(url) == paths_;
}

} // namespace pz
