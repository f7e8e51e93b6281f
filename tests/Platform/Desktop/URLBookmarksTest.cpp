#include "Platform/Desktop/URLBookmarks.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace platform;

class URLBookmarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath("folder/inner"));
        touch("folder/file.txt");
        bookmarks().reset();
    }
    void TearDown() override { bookmarks().reset(); }

    static URLBookmarks& bookmarks() { return URLBookmarks::shared(); }
    void touch(const QString& name, const QByteArray& content = "x") const
    {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QUrl url(const QString& name) const { return FileURL::fileURLWithPath(root + "/" + name); }
    QByteArray make(const QString& name) const
    {
        Error error;
        const auto data = bookmarks().bookmarkData(url(name), BookmarkCreationOption::withSecurityScope, &error);
        EXPECT_TRUE(data) << error.description().toStdString();
        return data.value_or(QByteArray());
    }
    static std::optional<QUrl> resolve(const QByteArray& data, bool* stale, Error* error)
    {
        return bookmarks().resolve(
            data, BookmarkResolutionOption::withSecurityScope | BookmarkResolutionOption::withoutUI, stale, error);
    }

    QString root;

private:
    QTemporaryDir dir_;
};

TEST_F(URLBookmarksTest, TheSameItemAtItsPathIsNotStale)
{
    const QByteArray data = make("folder");
    bool stale = true;
    Error error;
    const auto resolved = resolve(data, &stale, &error);
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(stale);
    EXPECT_EQ(FileURL::absoluteString(*resolved), FileURL::absoluteString(url("folder")));
    // A binary property list naming the item, sealed at its end.
    EXPECT_TRUE(data.startsWith("bplist00"));
    EXPECT_TRUE(data.contains(QFile::encodeName(root + "/folder")));
}

TEST_F(URLBookmarksTest, RenamedWithinItsFolderOrReplacedIsStale)
{
    const QByteArray folder = make("folder");
    ASSERT_TRUE(QDir(root).rename("folder", "renamed"));
    bool stale = false;
    Error error;
    auto resolved = resolve(folder, &stale, &error);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(stale);
    EXPECT_EQ(FileURL::path(*resolved), root + "/renamed");
    EXPECT_TRUE(FileURL::hasDirectoryPath(*resolved));

    // Replaced: a new file renamed over the old one (a new inode at the same path).
    const QByteArray file = make("renamed/file.txt");
    touch("renamed/new.txt", "new");
    ASSERT_EQ(::rename(QFile::encodeName(root + "/renamed/new.txt").constData(),
                  QFile::encodeName(root + "/renamed/file.txt").constData()),
        0);
    resolved = resolve(file, &stale, &error);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(stale);
    EXPECT_EQ(FileURL::path(*resolved), root + "/renamed/file.txt");
}

TEST_F(URLBookmarksTest, MissingItemsAndForeignOrAlteredData)
{
    Error error;
    EXPECT_FALSE(bookmarks().bookmarkData(url("missing"), BookmarkCreationOption::withSecurityScope, &error));
    EXPECT_EQ(error.code(), CocoaError::fileReadNoSuchFile);
    EXPECT_EQ(error.domain(), ErrorDomains::cocoa);
    EXPECT_FALSE(bookmarks().bookmarkData(QUrl("https://example.com/"), 0, &error));
    EXPECT_EQ(error.code(), CocoaError::fileReadCorruptFile);

    const QByteArray data = make("folder/inner");
    bool stale = false;
    for (const int index : { 0, 10, int(data.size()) - 1 }) {
        QByteArray altered = data;
        altered[index] = char(altered[index] ^ 1);
        EXPECT_FALSE(resolve(altered, &stale, &error)) << index;
        EXPECT_EQ(error.code(), CocoaError::fileReadCorruptFile);
    }
    EXPECT_FALSE(resolve(data.first(data.size() - 1), &stale, &error));
    EXPECT_FALSE(resolve(QByteArray(), &stale, &error));
    EXPECT_EQ(error.code(), CocoaError::fileReadCorruptFile);

    ASSERT_TRUE(QDir(root + "/folder/inner").removeRecursively());
    EXPECT_FALSE(resolve(data, &stale, &error));
    EXPECT_EQ(error.code(), CocoaError::fileNoSuchFile);
    EXPECT_TRUE(error.description().startsWith("Error Domain=NSCocoaErrorDomain Code=4 \""));
}

TEST_F(URLBookmarksTest, DataOfAnotherApplicationOrAnotherKeyIsRefused)
{
    const QByteArray ours = make("folder");
    const auto saved = Bundle::main();
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkpath("Other.app/Contents/MacOS"));
    ASSERT_TRUE(PropertyList::write(other.path() + "/Other.app/Contents/Info.plist",
        QVariantMap { { "CFBundleIdentifier", "com.example.other" } }));
    Bundle::setMain(Bundle::atPath(other.path() + "/Other.app"));
    const QByteArray theirs = make("folder");
    bool stale = false;
    Error error;
    EXPECT_FALSE(resolve(ours, &stale, &error));
    EXPECT_EQ(error.code(), CocoaError::fileReadCorruptFile);
    Bundle::setMain(saved);
    EXPECT_FALSE(resolve(theirs, &stale, &error));
    EXPECT_TRUE(resolve(ours, &stale, &error));

    // A new key (the file lost) makes every older bookmark unreadable.
    ASSERT_TRUE(QFile::remove(URLBookmarks::keyFilePath()));
    bookmarks().reset();
    EXPECT_FALSE(resolve(ours, &stale, &error));
    const QByteArray fresh = make("folder");
    EXPECT_TRUE(resolve(fresh, &stale, &error));
    EXPECT_FALSE(resolve(ours, &stale, &error));
}

TEST_F(URLBookmarksTest, TheKeyIsPrivateToTheUser)
{
    make("folder");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(URLBookmarks::keyFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_FALSE(URLBookmarks::keyFilePath().contains("Preferences"));
    // A key file that is not one key is not used, nor replaced.
    QFile key(URLBookmarks::keyFilePath());
    ASSERT_TRUE(key.open(QIODevice::Append));
    key.write("more");
    key.close();
    bookmarks().reset();
    Error error;
    EXPECT_FALSE(bookmarks().bookmarkData(url("folder"), BookmarkCreationOption::withSecurityScope, &error));
    EXPECT_EQ(QFileInfo(URLBookmarks::keyFilePath()).size(), 36);
    QFile::remove(URLBookmarks::keyFilePath());
}

TEST_F(URLBookmarksTest, AccessIsCountedForScopedLocationsOnly)
{
    EXPECT_FALSE(bookmarks().startAccessingSecurityScopedResource(url("folder")));
    const QByteArray data = make("folder");
    bookmarks().reset();
    EXPECT_FALSE(bookmarks().startAccessingSecurityScopedResource(url("folder")));
    bool stale = false;
    const auto resolved = resolve(data, &stale, nullptr);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(bookmarks().startAccessingSecurityScopedResource(*resolved));
    EXPECT_TRUE(bookmarks().startAccessingSecurityScopedResource(*resolved));
    EXPECT_EQ(bookmarks().accessCount(*resolved), 2);
    bookmarks().stopAccessingSecurityScopedResource(*resolved);
    EXPECT_EQ(bookmarks().accessCount(*resolved), 1);
    bookmarks().stopAccessingSecurityScopedResource(*resolved);
    bookmarks().stopAccessingSecurityScopedResource(*resolved);
    EXPECT_EQ(bookmarks().accessCount(*resolved), 0);
    // A location below a granted one is not itself a scoped URL.
    EXPECT_FALSE(bookmarks().startAccessingSecurityScopedResource(url("folder/file.txt")));
    // Resolved without the security scope, nothing is granted.
    bookmarks().reset();
    ASSERT_TRUE(bookmarks().resolve(data, BookmarkResolutionOption::withoutUI, &stale, nullptr));
    EXPECT_FALSE(bookmarks().startAccessingSecurityScopedResource(*resolved));
}

} // namespace
