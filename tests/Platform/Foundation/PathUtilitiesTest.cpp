#include "Platform/Foundation/PathUtilities.h"

#include "Platform/Foundation/ProcessInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PathUtilities;

namespace {

struct PathCase {
    QString path;
    QString expected;
};

} // namespace

// The tables of the platform's documentation, and a few more cases of the same rules.
TEST(PathUtilitiesTest, LastPathComponent)
{
    const PathCase cases[] = {
        { "/tmp/scratch.tiff", "scratch.tiff" },
        { "/tmp/scratch", "scratch" },
        { "/tmp/", "tmp" },
        { "scratch///", "scratch" },
        { "/", "/" },
        { "", "" },
        { "//", "/" },
        { "a//b", "b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::lastPathComponent(c.path), c.expected) << c.path.toStdString();
}

TEST(PathUtilitiesTest, PathExtension)
{
    const PathCase cases[] = {
        { "/tmp/scratch.tiff", "tiff" },
        { ".scratch.tiff", "tiff" },
        { "/tmp/scratch", "" },
        { "/tmp/", "" },
        { "/tmp/scratch..tiff", "tiff" },
        { ".tiff", "" },
        { "a.b/c", "" },
        { "/tmp/x.tar.gz/", "gz" },
        { "..", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::pathExtension(c.path), c.expected) << c.path.toStdString();
}

TEST(PathUtilitiesTest, DeletingPathExtension)
{
    const PathCase cases[] = {
        { "/tmp/scratch.tiff", "/tmp/scratch" },
        { "/tmp/", "/tmp" },
        { "scratch.bundle/", "scratch" },
        { "scratch..tiff", "scratch." },
        { ".tiff", ".tiff" },
        { "/", "/" },
        { "a.b/c", "a.b/c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::stringByDeletingPathExtension(c.path), c.expected) << c.path.toStdString();
}

TEST(PathUtilitiesTest, DeletingLastPathComponent)
{
    const PathCase cases[] = {
        { "/tmp/scratch.tiff", "/tmp" },
        { "/tmp/lock/", "/tmp" },
        { "/tmp/", "/" },
        { "/tmp", "/" },
        { "/", "/" },
        { "scratch.tiff", "" },
        { "a/b", "a" },
        { "//a//b//", "/a" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::stringByDeletingLastPathComponent(c.path), c.expected) << c.path.toStdString();
}

TEST(PathUtilitiesTest, PathComponents)
{
    const struct {
        QString path;
        QStringList expected;
    } cases[] = {
        { "tmp/scratch", { "tmp", "scratch" } },
        { "/tmp/scratch", { "/", "tmp", "scratch" } },
        { "/tmp/scratch/", { "/", "tmp", "scratch", "/" } },
        { "scratch", { "scratch" } },
        { "a//b", { "a", "b" } },
        { "/", { "/" } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::pathComponents(c.path), c.expected) << c.path.toStdString();
}

TEST(PathUtilitiesTest, AppendingPathComponent)
{
    const PathCase cases[] = {
        { "/tmp", "/tmp/scratch.tiff" },
        { "/tmp/", "/tmp/scratch.tiff" },
        { "/", "/scratch.tiff" },
        { "", "scratch.tiff" },
        { "a//", "a/scratch.tiff" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::stringByAppendingPathComponent(c.path, "scratch.tiff"), c.expected)
            << c.path.toStdString();
    EXPECT_EQ(PathUtilities::stringByAppendingPathComponent("/tmp", "/x/"), "/tmp/x");
    EXPECT_EQ(PathUtilities::stringByAppendingPathComponent("/tmp/", ""), "/tmp");
}

TEST(PathUtilitiesTest, AppendingPathExtensionAndItsRefusals)
{
    const struct {
        QString path;
        QString extension;
        std::optional<QString> expected;
    } cases[] = {
        { "/tmp/scratch.old", "tiff", QString("/tmp/scratch.old.tiff") },
        { "/tmp/scratch.", "tiff", QString("/tmp/scratch..tiff") },
        { "/tmp/", "tiff", QString("/tmp.tiff") },
        { "scratch", "tiff", QString("scratch.tiff") },
        { "~", "tiff", QString("~.tiff") },
        { "scratch", "", QString("scratch") }, // no trailing dot
        { "scratch", "a/b", std::nullopt },
        { "", "tiff", std::nullopt },
        { "/", "tiff", std::nullopt },
        { "///", "tiff", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::stringByAppendingPathExtension(c.path, c.extension), c.expected)
            << c.path.toStdString() << " + " << c.extension.toStdString();
}

TEST(PathUtilitiesTest, ResolvingSymlinksInPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + "/real/inner"));
    ASSERT_TRUE(QFile::link(root + "/real", root + "/absolute"));
    ASSERT_TRUE(QFile::link("real/inner", root + "/relative"));
    ASSERT_TRUE(QFile::link("loop-b", root + "/loop-a"));
    ASSERT_TRUE(QFile::link("loop-a", root + "/loop-b"));

    const PathCase cases[] = {
        { root + "/absolute/inner", root + "/real/inner" }, { root + "/relative/", root + "/real/inner" },
        // ".." is taken after the link is resolved, as the file system does.
        { root + "/relative/..", root + "/real" }, { root + "//real/./inner/", root + "/real/inner" },
        { root + "/absolute/missing/more", root + "/real/missing/more" }, { "/", "/" }, { "/..", "/" },
        { "relative/./x/", "relative/./x" }, { root + "/loop-a/x", root + "/loop-a/x" }, // a loop: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtilities::stringByResolvingSymlinksInPath(c.path), c.expected) << c.path.toStdString();

    const QString home = platform::ProcessInfo::shared().homeDirectory();
    EXPECT_EQ(PathUtilities::stringByResolvingSymlinksInPath("~"), QDir(home).canonicalPath());
}

TEST(PathUtilitiesTest, AbsolutePaths)
{
    EXPECT_TRUE(PathUtilities::isAbsolutePath("/a"));
    EXPECT_TRUE(PathUtilities::isAbsolutePath("~/a"));
    EXPECT_FALSE(PathUtilities::isAbsolutePath("a/b"));
    EXPECT_FALSE(PathUtilities::isAbsolutePath(""));
}
