/*
 * Records each opened URL. A System Settings URL also sets the current page and emits
 * settingsPageOpened.
 */
#include "Platform/Simulated/OutsideWorld.h"

namespace platform::sim {

void OutsideWorld::recordOpenedURL(const QUrl& url)
{
    static const QString settingsScheme = QStringLiteral("x-apple.systempreferences");
    openedURLs_.append(url);
    if (url.scheme() == settingsScheme) {
        // Skips the scheme and its colon.
        const QString page = url.toString().mid(settingsScheme.size() + 1);
        settingsPage_ = page;
        emit settingsPageOpened(page);
    }
}

} // namespace platform::sim
