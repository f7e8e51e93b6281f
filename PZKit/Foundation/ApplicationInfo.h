#pragma once

// Facts about the running application from its main bundle and the system: version, build, the name shown to
// the user, bundle identifier, system version, the executable's owner, standard folders and resources.
// The values are read once, on first use, and kept for the process; safe to read from any thread.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {
class Bundle;
}

namespace pz {

QString appVersion();
QString appBuild();
QString appDisplayName();
QString appBundleIdentifier();
QString osVersionString();
std::optional<qint64> executableOwnerAccountID();

// The name of an application as shown to the user: "CFBundleDisplayName" of the localised, then the plain
// information dictionary, then "CFBundleName" the same way; the first that holds text, else empty.
QString displayName(const QVariantMap& localizedInfo, const QVariantMap& info);
QString displayName(const platform::Bundle& bundle);

// The user's documents, library and caches folders, "~" expanded; empty when the platform lists none.
QString documentDirectoryPath();
QString libraryDirectoryPath();
QString cachesDirectoryPath();
// The main bundle's resource of that name (no type).
std::optional<QString> resourcePath(const QString& name);

} // namespace pz
