#include "Platform/Foundation/PathUtilities.h"

#include "Platform/Foundation/SearchPaths.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QChar separator = QLatin1Char('/');

// Repeated separators as one and no trailing separator; the root stays "/".
QString fixSlashes(const QString& path)
{
    QString fixed;
    fixed.reserve(path.size());
    for (const QChar c : path) {
        if (c == separator && fixed.endsWith(separator))
            continue;
        fixed += c;
    }
    if (fixed.size() > 1 && fixed.endsWith(separator))
        fixed.chop(1);
    return fixed;
}

// Where the extension's dot stands in a fixed path, or -1: the last dot of the last component, unless it
// opens the component.
qsizetype extensionDot(const QString& fixed)
{
    const qsizetype componentStart = fixed.lastIndexOf(separator) + 1;
    const QStringView component = QStringView(fixed).mid(componentStart);
    if (component == u"..")
        return -1;
    const qsizetype dot = fixed.lastIndexOf(QLatin1Char('.'));
    return dot > componentStart ? dot : -1;
}

std::optional<QString> readLink(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : 256) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size()) {
            target.truncate(length);
            return QFile::decodeName(target);
        }
        target.resize(target.size() * 2); // the link grew since lstat
    }
}

bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool PathUtilities::isAbsolutePath(const QString& path)
{
    return path.startsWith(separator) || path.startsWith(QLatin1Char('~'));
}

QString PathUtilities::lastPathComponent(const QString& path)
{
    const QString fixed = fixSlashes(path);
    if (fixed == QStringLiteral("/"))
        return fixed;
    return fixed.mid(fixed.lastIndexOf(separator) + 1);
}

QString PathUtilities::pathExtension(const QString& path)
{
    const QString fixed = fixSlashes(path);
    const qsizetype dot = extensionDot(fixed);
    return dot < 0 ? QString() : fixed.mid(dot + 1);
}

QString PathUtilities::stringByDeletingPathExtension(const QString& path)
{
    const QString fixed = fixSlashes(path);
    const qsizetype dot = extensionDot(fixed);
    return dot < 0 ? fixed : fixed.left(dot);
}

QString PathUtilities::stringByDeletingLastPathComponent(const QString& path)
{
    const QString fixed = fixSlashes(path);
    if (fixed == QStringLiteral("/"))
        return fixed;
    const qsizetype last = fixed.lastIndexOf(separator);
    if (last < 0)
        return QString();
    return last == 0 ? QStringLiteral("/") : fixed.left(last);
}

QStringList PathUtilities::pathComponents(const QString& path)
{
    QStringList components;
    if (path.isEmpty())
        return components;
    if (path.startsWith(separator))
        components << QStringLiteral("/");
    components << path.split(separator, Qt::SkipEmptyParts);
    if (path.endsWith(separator) && components.size() > 1)
        components << QStringLiteral("/");
    return components;
}

QString PathUtilities::stringByAppendingPathComponent(const QString& path, const QString& component)
{
    if (path.isEmpty())
        return fixSlashes(component);
    if (component.isEmpty())
        return fixSlashes(path);
    return fixSlashes(path + separator + component);
}

std::optional<QString> PathUtilities::stringByAppendingPathExtension(const QString& path, const QString& extension)
{
    const QString fixed = fixSlashes(path);
    if (extension.contains(separator) || fixed.isEmpty() || fixed == QStringLiteral("/"))
        return std::nullopt;
    if (extension.isEmpty())
        return fixed;
    return fixed + QLatin1Char('.') + extension;
}

QString PathUtilities::stringByExpandingTildeInPath(const QString& path)
{
    return SearchPaths::expandTilde(path);
}

QString PathUtilities::stringByResolvingSymlinksInPath(const QString& path)
{
    const QString expanded = stringByExpandingTildeInPath(path);
    if (!expanded.startsWith(separator))
        return fixSlashes(expanded);

    constexpr int maximumLinks = 32; // as the kernel's own limit, past which a loop is assumed
    QStringList pending = expanded.split(separator, Qt::SkipEmptyParts);
    QStringList resolved;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString component = pending.takeFirst();
        if (component == QStringLiteral("."))
            continue;
        if (component == QStringLiteral("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        const QString candidate = separator + (resolved + QStringList { component }).join(separator);
        const auto target = readLink(candidate);
        if (!target) {
            resolved << component;
            continue;
        }
        if (++links > maximumLinks)
            return path;
        if (target->startsWith(separator))
            resolved.clear();
        pending = target->split(separator, Qt::SkipEmptyParts) + pending;
    }
    QString result = separator + resolved.join(separator);
    const QString privatePrefix = QStringLiteral("/private/");
    if (result.startsWith(privatePrefix)) {
        const QString withoutPrefix = result.mid(privatePrefix.size() - 1);
        if (exists(withoutPrefix))
            result = withoutPrefix;
    }
    return result;
}

} // namespace platform
