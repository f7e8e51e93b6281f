#include "Platform/Foundation/FileURL.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString collapseSlashes(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'/' && out.endsWith(u'/')) {
            continue;
        }
        out.append(c);
    }
    return out;
}

QString absolutePath(const QString& path)
{
    if (path.startsWith(u'/')) {
        return path;
    }
    QString base = QDir::currentPath();
    if (!base.endsWith(u'/')) {
        base.append(u'/');
    }
    return base + path;
}

QUrl makeURL(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setHost(QString());
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QString rawPath(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded);
}

bool allowedInPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '=':
    case '@':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

QUrl FileURL::fileURLWithPath(const QString& path)
{
    QString full = collapseSlashes(absolutePath(path.isEmpty() ? QStringLiteral(".") : path));
    const bool directory = full.endsWith(u'/') || QFileInfo(full).isDir();
    return fileURLWithPath(full, directory);
}

QUrl FileURL::fileURLWithPath(const QString& path, bool isDirectory)
{
    QString full = collapseSlashes(absolutePath(path.isEmpty() ? QStringLiteral(".") : path));
    if (isDirectory && !full.endsWith(u'/')) {
        full.append(u'/');
    }
    return makeURL(full);
}

std::optional<QUrl> FileURL::fromString(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool FileURL::isFileURL(const QUrl& url)
{
    return url.scheme() == u"file";
}

QString FileURL::percentEncodedPath(const QString& path)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = path.toUtf8();
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (allowedInPath(c)) {
            out.append(QLatin1Char(char(c)));
        } else {
            out.append(u'%');
            out.append(QLatin1Char(digits[c >> 4]));
            out.append(QLatin1Char(digits[c & 0xf]));
        }
    }
    return out;
}

QString FileURL::absoluteString(const QUrl& url)
{
    if (!isFileURL(url)) {
        return url.toString(QUrl::FullyEncoded);
    }
    return QStringLiteral("file://") + url.host(QUrl::FullyEncoded) + percentEncodedPath(rawPath(url));
}

QString FileURL::path(const QUrl& url)
{
    QString p = rawPath(url);
    while (p.size() > 1 && p.endsWith(u'/')) {
        p.chop(1);
    }
    return p;
}

bool FileURL::hasDirectoryPath(const QUrl& url)
{
    return rawPath(url).endsWith(u'/');
}

QStringList FileURL::pathComponents(const QUrl& url)
{
    const QString p = path(url);
    if (p.isEmpty()) {
        return {};
    }
    QStringList components;
    if (p.startsWith(u'/')) {
        components << QStringLiteral("/");
    }
    for (const QString& part : p.split(u'/', Qt::SkipEmptyParts)) {
        components << part;
    }
    return components;
}

QString FileURL::lastPathComponent(const QUrl& url)
{
    const QStringList components = pathComponents(url);
    return components.isEmpty() ? QString() : components.last();
}

QString FileURL::pathExtension(const QUrl& url)
{
    const QString last = lastPathComponent(url);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0 || dot == last.size() - 1) {
        return {};
    }
    return last.mid(dot + 1);
}

QUrl FileURL::deletingLastPathComponent(const QUrl& url)
{
    const QString p = path(url);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash <= 0) {
        return makeURL(QStringLiteral("/"));
    }
    return makeURL(p.left(slash + 1));
}

QUrl FileURL::appendingPathComponent(const QUrl& url, const QString& component, bool isDirectory)
{
    QString p = rawPath(url);
    if (!p.endsWith(u'/')) {
        p.append(u'/');
    }
    p.append(component);
    return fileURLWithPath(p, isDirectory);
}

QUrl FileURL::standardized(const QUrl& url)
{
    const QString p = rawPath(url);
    if (!p.startsWith(u'/')) {
        return url;
    }
    QStringList parts;
    for (const QString& part : p.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") {
            continue;
        }
        if (part == u"..") {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
            continue;
        }
        parts << part;
    }
    QString out = u'/' + parts.join(u'/');
    if (!parts.isEmpty()
        && (p.endsWith(u'/') || p.endsWith(QStringLiteral("/.")) || p.endsWith(QStringLiteral("/..")))) {
        out.append(u'/');
    }
    return makeURL(out);
}

QUrl FileURL::resolvingSymlinks(const QUrl& url)
{
    const QString p = path(standardized(url));
    if (!p.startsWith(u'/')) {
        return url;
    }
    // The longest existing leading part is resolved; what follows it is kept.
    QString head = p;
    QString tail;
    while (head.size() > 1 && !QFileInfo::exists(head)) {
        const qsizetype slash = head.lastIndexOf(u'/');
        tail.prepend(head.mid(slash));
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
    QString resolved = QFileInfo(head).canonicalFilePath();
    if (resolved.isEmpty()) {
        resolved = head;
    }
    if (resolved == u"/" && tail.startsWith(u'/')) {
        resolved.clear();
    }
    QString out = resolved + tail;
    if (out.isEmpty()) {
        out = QStringLiteral("/");
    }
    const bool directory = hasDirectoryPath(url) || (tail.isEmpty() && QFileInfo(out).isDir());
    return fileURLWithPath(out, directory);
}

} // namespace platform
