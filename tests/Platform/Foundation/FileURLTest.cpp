/*
 * Tests the FileURL helpers, which take and return QUrl values so their results can be chained. A
 * path becomes a file URL, with the disk consulted to decide on a trailing slash unless the caller
 * says whether it is a directory. The URL then turns into a percent-encoded string that fromString
 * reads back to the same path. It can also be split into or edited by path components, or tidied
 * either lexically (standardized) or against the real file system (resolvingSymlinks), the latter
 * checked under a temporary directory.
 */
#include "Platform/Foundation/FileURL.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::FileURL;

// With only a path, fileURLWithPath looks at the disk: an existing folder is marked as a
// directory, while a regular file or a missing path is not.
TEST(FileURLTest, DirectoriesGetATrailingSlash)
{
    // QTemporaryDir deletes itself and its contents when it goes out of scope, so nothing made
    // here outlives the test.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFile file(dir.path() + "/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(FileURL::hasDirectoryPath(FileURL::fileURLWithPath(dir.path() + "/folder")));
    EXPECT_FALSE(FileURL::hasDirectoryPath(FileURL::fileURLWithPath(dir.path() + "/file.txt")));
    EXPECT_FALSE(FileURL::hasDirectoryPath(FileURL::fileURLWithPath(dir.path() + "/missing")));
    // A path written with a slash is taken as a directory without looking.
    EXPECT_TRUE(FileURL::hasDirectoryPath(FileURL::fileURLWithPath(dir.path() + "/missing/")));
    EXPECT_EQ(FileURL::absoluteString(FileURL::fileURLWithPath("/")), "file:///");
    EXPECT_EQ(FileURL::path(FileURL::fileURLWithPath(dir.path() + "/folder")), dir.path() + "/folder");
    // Passing true marks a directory without touching the disk, so even the nonexistent "/x" gets
    // its slash.
    EXPECT_EQ(FileURL::absoluteString(FileURL::fileURLWithPath("/x", true)), "file:///x/");
    // Runs of slashes collapse and the trailing slash is left out of path(), giving "/a/b".
    EXPECT_EQ(FileURL::path(FileURL::fileURLWithPath("//a///b/")), "/a/b");
    // Relative paths start at the current folder.
    EXPECT_EQ(FileURL::path(FileURL::fileURLWithPath("rel/x", false)), QDir::currentPath() + "/rel/x");
}

// The space, UTF-8 bytes, '%', '#', '?', brackets, braces and the characters of the last case are
// escaped, while the unreserved and sub-delimiter characters of the "keep" case stay as written.
TEST(FileURLTest, AbsoluteStringsArePercentEncoded)
{
    const struct {
        const char* path;
        const char* absolute;
    } cases[] = {
        { "/tmp/a b", "file:///tmp/a%20b" },
        { "/tmp/\xc3\xa9t\xc3\xa9", "file:///tmp/%C3%A9t%C3%A9" },
        { "/tmp/100%", "file:///tmp/100%25" },
        { "/tmp/a#b?c", "file:///tmp/a%23b%3Fc" },
        { "/tmp/[x]{y}", "file:///tmp/%5Bx%5D%7By%7D" },
        { "/tmp/keep!$&'()*+,-.:;=@_~", "file:///tmp/keep!$&'()*+,-.:;=@_~" },
        { "/tmp/\"<>\\^`|", "file:///tmp/%22%3C%3E%5C%5E%60%7C" },
    };
    for (const auto& c : cases) {
        // false is passed so that no disk lookup can add a trailing slash and change the expected
        // string.
        const QUrl url = FileURL::fileURLWithPath(QString::fromUtf8(c.path), false);
        EXPECT_EQ(FileURL::absoluteString(url).toStdString(), c.absolute);
        EXPECT_EQ(FileURL::path(url), QString::fromUtf8(c.path));
        // The string names the same URL again.
        const auto back = FileURL::fromString(FileURL::absoluteString(url));
        // ASSERT rather than EXPECT, so the next line never dereferences an empty optional.
        ASSERT_TRUE(back);
        EXPECT_EQ(FileURL::path(*back), QString::fromUtf8(c.path));
    }
    // Both an empty string and one without a scheme give no URL at all.
    EXPECT_FALSE(FileURL::fromString("").has_value());
    EXPECT_FALSE(FileURL::fromString("no scheme").has_value());
}

TEST(FileURLTest, Components)
{
    const QUrl url = FileURL::fileURLWithPath("/a/b.tar.gz", false);
    // The root is a component of its own, and a trailing slash adds no empty last component.
    EXPECT_EQ(FileURL::pathComponents(url), (QStringList { "/", "a", "b.tar.gz" }));
    EXPECT_EQ(FileURL::pathComponents(FileURL::fileURLWithPath("/a/b/", true)), (QStringList { "/", "a", "b" }));
    EXPECT_EQ(FileURL::pathComponents(FileURL::fileURLWithPath("/", true)), (QStringList { "/" }));
    EXPECT_EQ(FileURL::lastPathComponent(url), "b.tar.gz");
    // The extension is the text after the last dot, so "b.tar.gz" gives "gz". A name that starts
    // or ends with its only dot has none, and case is kept.
    EXPECT_EQ(FileURL::pathExtension(url), "gz");
    EXPECT_EQ(FileURL::pathExtension(FileURL::fileURLWithPath("/a/.hidden", false)), "");
    EXPECT_EQ(FileURL::pathExtension(FileURL::fileURLWithPath("/a/x.PNG", false)), "PNG");
    EXPECT_EQ(FileURL::pathExtension(FileURL::fileURLWithPath("/a/trailing.", false)), "");

    // Removing the last component leaves a directory URL with its slash, and the root stays the
    // root.
    EXPECT_EQ(FileURL::absoluteString(FileURL::deletingLastPathComponent(url)), "file:///a/");
    EXPECT_EQ(
        FileURL::absoluteString(FileURL::deletingLastPathComponent(FileURL::fileURLWithPath("/a/", true))), "file:///");
    EXPECT_EQ(
        FileURL::absoluteString(FileURL::deletingLastPathComponent(FileURL::fileURLWithPath("/", true))), "file:///");
    EXPECT_EQ(
        FileURL::absoluteString(FileURL::appendingPathComponent(FileURL::fileURLWithPath("/a", true), "b c", false)),
        "file:///a/b%20c");
}

TEST(FileURLTest, StandardisingAndResolvingLinks)
{
    // standardized removes "." and ".." by text alone, and ".." above the root stops at "/".
    EXPECT_EQ(FileURL::path(FileURL::standardized(FileURL::fileURLWithPath("/a/./b/../c", false))), "/a/c");
    EXPECT_EQ(FileURL::path(FileURL::standardized(FileURL::fileURLWithPath("/../..", false))), "/");
    // A path ending in ".." names a folder, so the result is marked as a directory.
    EXPECT_TRUE(FileURL::hasDirectoryPath(FileURL::standardized(FileURL::fileURLWithPath("/a/b/..", false))));

    QTemporaryDir dir;
    // The canonical path is used so that the expected strings contain no link of their own beyond
    // the one made below.
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkdir("target"));
    ASSERT_TRUE(QFile::link(real + "/target", real + "/link"));
    // The link is resolved even though the rest of the path does not exist, and the missing tail
    // is kept unchanged.
    const QUrl resolved = FileURL::resolvingSymlinks(FileURL::fileURLWithPath(real + "/link/missing/file", false));
    EXPECT_EQ(FileURL::path(resolved), real + "/target/missing/file");
    const QUrl folder = FileURL::resolvingSymlinks(FileURL::fileURLWithPath(real + "/link", false));
    EXPECT_EQ(FileURL::path(folder), real + "/target");
    EXPECT_TRUE(FileURL::hasDirectoryPath(folder));
}

} // namespace
