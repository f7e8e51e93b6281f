#pragma once

// File URLs as the platform makes and takes them apart (NSURL's file-path operations). A directory URL's path
// ends in "/"; the absolute string is "file://" and the percent-encoded path (UTF-8 bytes; letters, digits and
// "!$&'()*+,-./:;=@_~" stay as they are). path() is the decoded path without a trailing "/" ("/" for the root).

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {

class FileURL {
public:
    // A file URL for the path: relative paths are taken from the current folder, repeated "/" collapse, and
    // "/" is put after the path when it ends in "/" or names an existing directory.
    static QUrl fileURLWithPath(const QString& path);
    // The same with the directory flag given instead of looked up.
    static QUrl fileURLWithPath(const QString& path, bool isDirectory);
    // The URL that a text names (URL(string:)): none for a text that is no valid URL.
    static std::optional<QUrl> fromString(const QString& text);

    static bool isFileURL(const QUrl& url);
    // The absolute string; for other than file URLs the fully encoded form.
    static QString absoluteString(const QUrl& url);
    static QString path(const QUrl& url);
    // Whether the URL's path ends in "/".
    static bool hasDirectoryPath(const QUrl& url);
    // "/" first, then each name: "/a/b/" gives "/", "a", "b". Empty for a URL without path.
    static QStringList pathComponents(const QUrl& url);
    static QString lastPathComponent(const QUrl& url);
    // The last component's extension without the dot, as written; empty when none.
    static QString pathExtension(const QUrl& url);

    // The parent folder as a directory URL; the root stays the root.
    static QUrl deletingLastPathComponent(const QUrl& url);
    static QUrl appendingPathComponent(const QUrl& url, const QString& component, bool isDirectory);
    // "." and ".." worked out by the text of the path alone.
    static QUrl standardized(const QUrl& url);
    // Symbolic links of the existing part of the path followed; the rest kept as written.
    static QUrl resolvingSymlinks(const QUrl& url);

    // The path percent-encoded as in absolute strings.
    static QString percentEncodedPath(const QString& path);
};

} // namespace platform
