#pragma once

// The platform's path operations on texts (NSString's path methods; FileURL has those on file URLs), with their
// documented results: "/" separates components, repeated separators count as one, a trailing separator is
// dropped (the root stays "/"), and a leading dot does not start an extension.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class PathUtilities {
public:
    // Begins with "/" or "~".
    static bool isAbsolutePath(const QString& path);
    // "/tmp/scratch.tiff" -> "scratch.tiff", "/tmp/" -> "tmp", "/" -> "/".
    static QString lastPathComponent(const QString& path);
    // "/tmp/scratch..tiff" -> "tiff", ".scratch.tiff" -> "tiff", "/tmp/" -> "".
    static QString pathExtension(const QString& path);
    // "scratch..tiff" -> "scratch.", ".tiff" -> ".tiff", "/tmp/" -> "/tmp".
    static QString stringByDeletingPathExtension(const QString& path);
    // "/tmp/lock/" -> "/tmp", "/tmp" -> "/", "/" -> "/", "scratch.tiff" -> "".
    static QString stringByDeletingLastPathComponent(const QString& path);
    // "/tmp/scratch/" -> {"/", "tmp", "scratch", "/"}: a leading or trailing separator is a component of its own.
    static QStringList pathComponents(const QString& path);
    // "/tmp/" + "scratch.tiff" -> "/tmp/scratch.tiff", "" + "scratch.tiff" -> "scratch.tiff".
    static QString stringByAppendingPathComponent(const QString& path, const QString& component);
    // "/tmp/" + "tiff" -> "/tmp.tiff". None when the extension holds a separator or the path has no component
    // to carry it ("" or "/"); an empty extension gives the path without a dot.
    static std::optional<QString> stringByAppendingPathExtension(const QString& path, const QString& extension);
    // "~" and "~/..." with the home folder put in.
    static QString stringByExpandingTildeInPath(const QString& path);
    // An absolute path (after tilde expansion) with every symbolic link resolved and ".", ".." and repeated
    // separators removed; parts that do not exist stay as written. A leading "/private" goes when the rest names
    // an existing file. A relative path only has its separators tidied. On an error (a loop of links) the path
    // comes back unchanged.
    static QString stringByResolvingSymlinksInPath(const QString& path);
};

} // namespace platform
