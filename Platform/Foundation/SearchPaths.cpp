#include "Platform/Foundation/SearchPaths.h"

#include "Platform/Foundation/ProcessInfo.h"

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
    }
    return {};
}

} // namespace

QStringList SearchPaths::directories(Directory directory, Domain domain, bool expand)
{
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

QString SearchPaths::expandTilde(const QString& path)
{
    if (path == u"~" || path.startsWith(QStringLiteral("~/"))) {
        return ProcessInfo::shared().homeDirectory() + path.mid(1);
    }
    return path;
}

} // namespace platform
