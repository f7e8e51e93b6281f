#include "PZKit/Services/FileFunctions.h"

#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/LegacyUniformTypes.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QFileInfo>

#include <algorithm>

namespace pz {

namespace {

using platform::FileURL;
using platform::UniformType;

// As the file manager answers: symbolic links are followed, so a dangling one is nothing.
bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// The lower-cased extension of an existing file; empty for a directory, a missing path or no extension.
QString fileExtension(const QString& path)
{
    const QFileInfo info(path);
    if (!exists(path) || info.isDir()) {
        return {};
    }
    return FileURL::pathExtension(FileURL::fileURLWithPath(path, false)).toLower();
}

bool hasTypeObjects()
{
    return platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 11, 0, 0 });
}

bool legacyConforms(const QString& extension, const QStringList& identifiers)
{
    const auto identifier
        = platform::UTTypeCreatePreferredIdentifierForTag(platform::kUTTagClassFilenameExtension, extension);
    if (!identifier) {
        return false;
    }
    for (const QString& target : identifiers) {
        if (platform::UTTypeConformsTo(*identifier, target)) {
            return true;
        }
    }
    return false;
}

QUrl urlForPathText(const QString& path)
{
    if (path.isEmpty() || path == u".") {
        return FileURL::fileURLWithPath(QStringLiteral("/"));
    }
    return FileURL::fileURLWithPath(path);
}

QList<QUrl> urlsForPathTexts(const QStringList& paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths) {
        urls << urlForPathText(path);
    }
    return urls;
}

QUrl commonDirectory(const QList<QUrl>& urls)
{
    const QUrl root = FileURL::fileURLWithPath(QStringLiteral("/"), true);
    if (urls.isEmpty()) {
        return root;
    }
    QList<QStringList> lists;
    lists.reserve(urls.size());
    for (const QUrl& url : urls) {
        lists << FileURL::pathComponents(nearestExistingDirectory(url));
    }
    const QStringList* shortest = &lists.first();
    for (const QStringList& list : lists) {
        if (list.size() < shortest->size()) {
            shortest = &list;
        }
    }
    QStringList common;
    for (qsizetype i = 0; i < shortest->size(); ++i) {
        const QString& component = shortest->at(i);
        const bool shared = std::all_of(
            lists.cbegin(), lists.cend(), [&](const QStringList& list) { return list.at(i) == component; });
        if (!shared) {
            break;
        }
        common << component;
    }
    if (common.isEmpty()) {
        return root;
    }
    QString path = common.first();
    for (qsizetype i = 1; i < common.size(); ++i) {
        if (!path.endsWith(u'/')) {
            path.append(u'/');
        }
        path.append(common.at(i));
    }
    return FileURL::fileURLWithPath(path, true);
}

} // namespace

bool isDirectory(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool isDirectory(const QUrl& url)
{
    return isDirectory(FileURL::path(url));
}

bool fileConforms(const QString& path, const QStringList& typeIdentifiers)
{
    const QString extension = fileExtension(path);
    if (extension.isEmpty()) {
        return false;
    }
    if (hasTypeObjects()) {
        if (const auto fileType = UniformType::withFilenameExtension(extension, UniformType::data())) {
            for (const QString& identifier : typeIdentifiers) {
                const auto type = UniformType::withIdentifier(identifier);
                if (type && fileType->conforms(*type)) {
                    return true;
                }
            }
            return false;
        }
    }
    return legacyConforms(extension, typeIdentifiers);
}

bool fileConforms(const QString& path, const QString& typeIdentifier)
{
    return fileConforms(path, QStringList { typeIdentifier });
}

bool fileConforms(const QUrl& url, const QStringList& typeIdentifiers)
{
    return fileConforms(FileURL::path(url), typeIdentifiers);
}

bool fileConforms(const QUrl& url, const QString& typeIdentifier)
{
    return fileConforms(FileURL::path(url), QStringList { typeIdentifier });
}

bool fileConforms(const QString& path, const QList<UniformType>& types)
{
    const QString extension = fileExtension(path);
    if (extension.isEmpty()) {
        return false;
    }
    const auto fileType = UniformType::withFilenameExtension(extension, UniformType::data());
    if (!fileType) {
        return false;
    }
    for (const UniformType& type : types) {
        if (fileType->conforms(type)) {
            return true;
        }
    }
    return false;
}

bool fileConforms(const QString& path, const UniformType& type)
{
    return fileConforms(path, QList<UniformType> { type });
}

bool fileConforms(const QUrl& url, const QList<UniformType>& types)
{
    return fileConforms(FileURL::path(url), types);
}

bool fileConforms(const QUrl& url, const UniformType& type)
{
    return fileConforms(FileURL::path(url), QList<UniformType> { type });
}

QUrl nearestExistingDirectory(const QUrl& url)
{
    QUrl current = FileURL::standardized(url);
    while (!exists(FileURL::path(current))) {
        const QUrl parent = FileURL::deletingLastPathComponent(current);
        if (FileURL::path(parent) == FileURL::path(current)) {
            break;
        }
        current = parent;
    }
    if (isDirectory(FileURL::path(current))) {
        return current;
    }
    return FileURL::deletingLastPathComponent(current);
}

QUrl commonAncestorDirectory(const QList<QUrl>& urls)
{
    return commonDirectory(urls);
}

QString commonAncestorDirectory(const QStringList& paths)
{
    return FileURL::path(commonDirectory(urlsForPathTexts(paths)));
}

QUrl commonParentDirectory(const QList<QUrl>& urls)
{
    QList<QUrl> parents;
    parents.reserve(urls.size());
    for (const QUrl& url : urls) {
        parents << FileURL::deletingLastPathComponent(url);
    }
    return commonDirectory(parents);
}

QUrl commonParentDirectory(const QStringList& paths)
{
    return commonParentDirectory(urlsForPathTexts(paths));
}

} // namespace pz
