#include "Platform/Foundation/SearchPaths.h"

#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString relativeFolder(SearchPaths::Directory directory)
{
    switch (directory) {
    case SearchPaths::Directory::Document:
        return QStringLiteral("Documents");
    case SearchPaths::Directory::Library:
        return QStringLiteral("Library");
    case SearchPaths::Directory::Caches:
        return QStringLiteral("Library/Caches");
    case SearchPaths::Directory::ApplicationSupport:
        return QStringLiteral("Library/Application Support");
    case SearchPaths::Directory::ApplicationScripts:
        return QStringLiteral("Library/Application Scripts");
    }
    return {};
}

} // namespace

QStringList SearchPaths::directories(Directory directory, Domain domain, bool expand)
{
    if (directory == Directory::ApplicationScripts) {
        if (domain != Domain::User) {
            return {};
        }
        const ProcessInfo& process = ProcessInfo::shared();
        return { process.userHomeDirectory() + u'/' + relativeFolder(directory) + u'/'
            + process.containerIdentifier() };
    }
    QString path;
    switch (domain) {
    case Domain::User:
        path = QStringLiteral("~/") + relativeFolder(directory);
        break;
    case Domain::Local:
        if (directory == Directory::Document) {
            return {};
        }
        path = u'/' + relativeFolder(directory);
        break;
    case Domain::System:
        if (directory == Directory::Document) {
            return {};
        }
        path = QStringLiteral("/System/") + relativeFolder(directory);
        break;
    }
    return { expand ? expandTilde(path) : path };
}

std::optional<QUrl> SearchPaths::urlForDirectory(Directory directory, Domain domain, bool create, Error* error)
{
    const QStringList paths = directories(directory, domain, true);
    if (paths.isEmpty()) {
        if (error != nullptr) {
            *error = Error::cocoa(CocoaError::fileNoSuchFile);
        }
        return std::nullopt;
    }
    const QString& path = paths.first();
    if (create && !QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        if (error != nullptr) {
            *error = Error::cocoa(CocoaError::fileWriteUnknown, path);
        }
        return std::nullopt;
    }
    return FileURL::fileURLWithPath(path, true);
}

QString SearchPaths::expandTilde(const QString& path)
{
    if (path == u"~" || path.startsWith(QStringLiteral("~/"))) {
        return ProcessInfo::shared().homeDirectory() + path.mid(1);
    }
    return path;
}

} // namespace platform
