#include "PZKit/Services/FileFunctions.h"

#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::FileURL;
using platform::UniformType;

class FileFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath("D/a/b"));
        ASSERT_TRUE(QDir(root).mkpath("D/c"));
        ASSERT_TRUE(QDir(root).mkpath("folder.png"));
        for (const char* name :
            { "D/a/b/file.txt", "picture.PNG", "photo.jpeg", "noextension", "tool.app", "thing.qqq" }) {
            QFile file(root + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { platform::ProcessInfo::shared().setOperatingSystemVersion(saved_); }

    static void runOn(platform::OperatingSystemVersion version)
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion(version);
    }
    QString at(const QString& name) const { return root + "/" + name; }
    QUrl url(const QString& name) const { return FileURL::fileURLWithPath(at(name)); }

    QString root;

private:
    QTemporaryDir dir_;
    platform::OperatingSystemVersion saved_ = platform::ProcessInfo::shared().operatingSystemVersion();
};

TEST_F(FileFunctionsTest, IsDirectory)
{
    EXPECT_TRUE(pz::isDirectory(QString("/")));
    EXPECT_TRUE(pz::isDirectory(FileURL::fileURLWithPath("/")));
    EXPECT_TRUE(pz::isDirectory(url("D")));
    EXPECT_FALSE(pz::isDirectory(at("picture.PNG")));
    EXPECT_FALSE(pz::isDirectory(url("picture.PNG")));
    EXPECT_FALSE(pz::isDirectory(at("missing")));
}

TEST_F(FileFunctionsTest, ConformanceByLowerCasedExtension)
{
    const struct {
        const char* name;
        QStringList identifiers;
        bool expected;
    } cases[] = {
        { "picture.PNG", { "public.image" }, true },
        { "picture.PNG", { "public.png" }, true },
        { "picture.PNG", { "public.text" }, false },
        { "photo.jpeg", { "public.text", "public.image" }, true },
        // Names of no type are skipped.
        { "photo.jpeg", { "com.example.none", "public.jpeg" }, true },
        { "photo.jpeg", { "com.example.none" }, false },
        { "photo.jpeg", {}, false },
        { "folder.png", { "public.image", "public.item", "public.directory" }, false },
        { "noextension", { "public.data", "public.item" }, false },
        { "missing.png", { "public.image" }, false },
        { "thing.qqq", { "public.data" }, true },
        { "thing.qqq", { "public.image" }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pz::fileConforms(at(c.name), c.identifiers), c.expected) << c.name;
        EXPECT_EQ(pz::fileConforms(url(c.name), c.identifiers), c.expected) << c.name;
    }
    EXPECT_TRUE(pz::fileConforms(at("picture.PNG"), QString("public.image")));
    EXPECT_TRUE(pz::fileConforms(url("picture.PNG"), QString("public.data")));
}

TEST_F(FileFunctionsTest, ConformanceWithTypeObjects)
{
    EXPECT_TRUE(pz::fileConforms(at("picture.PNG"), UniformType::image()));
    EXPECT_TRUE(pz::fileConforms(url("picture.PNG"), QList<UniformType> { UniformType::text(), UniformType::png() }));
    EXPECT_FALSE(pz::fileConforms(url("picture.PNG"), QList<UniformType> {}));
    EXPECT_FALSE(pz::fileConforms(at("folder.png"), UniformType::image()));
    EXPECT_FALSE(pz::fileConforms(at("noextension"), UniformType::item()));
    EXPECT_TRUE(pz::fileConforms(at("thing.qqq"), UniformType::data()));
}

// Before macOS 11 the legacy calls take the first declared type of the extension, whatever it conforms to;
// from 11 on a type that is not data gives way to a dynamic data type.
TEST_F(FileFunctionsTest, LegacyPathAtCatalinaBesideTheTypeObjects)
{
    const struct {
        const char* name;
        const char* identifier;
        bool modern;
        bool legacy;
    } cases[] = {
        { "picture.PNG", "public.image", true, true },
        { "photo.jpeg", "public.data", true, true },
        { "tool.app", "public.data", true, false },
        { "tool.app", "com.apple.bundle", false, true },
        { "tool.app", "com.apple.application-bundle", false, true },
        { "thing.qqq", "public.data", true, true },
        { "thing.qqq", "com.example.none", false, false },
        { "folder.png", "public.image", false, false },
        { "noextension", "public.item", false, false },
    };
    for (const auto& c : cases) {
        runOn({ 14, 5, 0 });
        EXPECT_EQ(pz::fileConforms(at(c.name), QString(c.identifier)), c.modern) << c.name << " " << c.identifier;
        runOn({ 10, 15, 7 });
        EXPECT_EQ(pz::fileConforms(at(c.name), QString(c.identifier)), c.legacy) << c.name << " " << c.identifier;
    }
}

TEST_F(FileFunctionsTest, NearestExistingDirectory)
{
    EXPECT_EQ(FileURL::path(pz::nearestExistingDirectory(url("D/a/missing/deeper/x.txt"))), at("D/a"));
    EXPECT_EQ(FileURL::path(pz::nearestExistingDirectory(url("D/a/b/file.txt"))), at("D/a/b"));
    EXPECT_EQ(FileURL::path(pz::nearestExistingDirectory(url("D/c"))), at("D/c"));
    EXPECT_TRUE(FileURL::hasDirectoryPath(pz::nearestExistingDirectory(url("D/a/b/file.txt"))));
    // Written with "..", the standardised location counts.
    EXPECT_EQ(
        FileURL::path(pz::nearestExistingDirectory(FileURL::fileURLWithPath(at("D/c/../a/b/../nothing")))), at("D/a"));
    EXPECT_EQ(FileURL::path(pz::nearestExistingDirectory(FileURL::fileURLWithPath("/"))), "/");
}

TEST_F(FileFunctionsTest, CommonAncestorAndParent)
{
    EXPECT_EQ(FileURL::path(pz::commonAncestorDirectory(QList<QUrl> { url("D/a/b/file.txt"), url("D/c") })), at("D"));
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList { at("D/a/b/file.txt"), at("D/c") }), at("D"));
    EXPECT_EQ(FileURL::absoluteString(pz::commonAncestorDirectory(QList<QUrl> {})), "file:///");
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList {}), "/");
    EXPECT_EQ(FileURL::path(pz::commonAncestorDirectory(QList<QUrl> { url("D/c") })), at("D/c"));
    EXPECT_EQ(FileURL::path(pz::commonParentDirectory(QList<QUrl> { url("D/c") })), at("D"));
    EXPECT_EQ(FileURL::path(pz::commonParentDirectory(QStringList { at("D/c") })), at("D"));
    EXPECT_TRUE(FileURL::hasDirectoryPath(pz::commonAncestorDirectory(QList<QUrl> { url("D/c") })));
    // A missing location counts by its nearest existing directory.
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList { at("D/a/gone/x"), at("D/a/b") }), at("D/a"));
    // Components compare as whole names: "D/a" and "D/ab" share only "D".
    ASSERT_TRUE(QDir(root).mkpath("D/ab"));
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList { at("D/a"), at("D/ab") }), at("D"));
    // Empty and "." stand for "/".
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList { "", at("D") }), "/");
    EXPECT_EQ(pz::commonAncestorDirectory(QStringList { "." }), "/");
    EXPECT_EQ(FileURL::path(pz::commonParentDirectory(QStringList { "/" })), "/");
}

} // namespace
