#pragma once

// How the kit orders application versions and picks one installed copy among several: versions compare as
// texts whose digit runs compare as numbers (1.10 above 1.9); copies kept by the developer tools are passed
// over, and a copy under "/Applications" wins over a higher version elsewhere.

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pz {

class VersionOrder {
public:
    // Negative, zero or positive as a is lower than, equal to or higher than b.
    static int compare(const QString& a, const QString& b);

    // The copy to use among the workspace's list, highest version first (ties keep the list's order),
    // preferring "/Applications"; none when the list is empty or holds only developer-tool builds.
    static std::optional<QUrl> preferredLocation(
        const QList<QUrl>& locations, const std::function<QString(const QUrl&)>& versionOf);
    // The one location the older platform call gives, unless it is a developer-tool build.
    static std::optional<QUrl> acceptedLocation(const std::optional<QUrl>& location);

    static bool isDeveloperToolBuild(const QUrl& location);
};

} // namespace pz
