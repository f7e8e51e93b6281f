#pragma once

// Every notification name of the tool: the distributed ones exchanged with the main application and the
// in-process ones between the previews, the panel and the coordinator.

#include <QString>

namespace NotificationNames {

// Distributed, from the main application.
inline const QString appConfigChanged = QStringLiteral("NSNotificationNameAppConfigChanged_Velmo");
inline const QString mainAppTerminate = QStringLiteral("NSNotificationNameMainAppTerminate_Velmo");
inline const QString appLanguageChanged = QStringLiteral("NSNotificationNameAppLanguageChanged_Velmo");
// Distributed, to the main application.
inline const QString toolAppHasExited = QStringLiteral("NSNotificationNameToolAppHasExited_Velmo");
// In-process.
inline const QString showWindowTitle = QStringLiteral("NSNotificationNameShowWindowTitle");
inline const QString hideWindowTitle = QStringLiteral("NSNotificationNameHideWindowTitle");
inline const QString quitIOSAppSuccess = QStringLiteral("NSNotificationNameQuitIOSAppSuccess");

} // namespace NotificationNames
