#pragma once

// Stateless file-system functions of the kit: directory tests, type conformance by name extension, the
// nearest existing directory of a location and the deepest directory several locations share. Each function
// that takes a location takes a file URL or a path text; the URL form works on the URL's path.

#include "Platform/Foundation/UniformType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace pz {

// Something exists at the path and it is a directory.
bool isDirectory(const QUrl& url);
bool isDirectory(const QString& path);

// The type of an existing file (not a directory), by its lower-cased extension, conforms to one of the
// identifiers; identifiers that name no type are skipped. Before macOS 11 the legacy type calls decide.
bool fileConforms(const QUrl& url, const QString& typeIdentifier);
bool fileConforms(const QUrl& url, const QStringList& typeIdentifiers);
bool fileConforms(const QString& path, const QString& typeIdentifier);
bool fileConforms(const QString& path, const QStringList& typeIdentifiers);
// The same with type objects.
bool fileConforms(const QUrl& url, const platform::UniformType& type);
bool fileConforms(const QUrl& url, const QList<platform::UniformType>& types);
bool fileConforms(const QString& path, const platform::UniformType& type);
bool fileConforms(const QString& path, const QList<platform::UniformType>& types);

// The location itself when it is an existing directory, else the folder of the first existing location met
// climbing up from it.
QUrl nearestExistingDirectory(const QUrl& url);

// The deepest directory that the nearest existing directories of all the locations share; "/" for none.
QUrl commonAncestorDirectory(const QList<QUrl>& urls);
// The path-text form gives the path text of that directory.
QString commonAncestorDirectory(const QStringList& paths);
// As commonAncestorDirectory, but each location counts by its parent.
QUrl commonParentDirectory(const QList<QUrl>& urls);
QUrl commonParentDirectory(const QStringList& paths);

} // namespace pz
