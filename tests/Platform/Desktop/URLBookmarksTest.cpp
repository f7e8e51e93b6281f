#include "Platform/Desktop/URLBookmarks.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

// Replaced by an item of another kind: a file where the folder was, or a folder where the file was, is not
// what the bookmark was made for.
TEST_F(URLBookmarksTest, AnItemOfAnotherKindInItsPlaceIsNotIt)
{
    const QByteArray folder = make("folder/inner");
    const QByteArray file = make("folder/file.txt");
    ASSERT_TRUE(QDir(root).rmdir("folder/inner"));
    touch("folder/inner");
    ASSERT_TRUE(QFile::remove(root + "/folder/file.txt"));
    ASSERT_TRUE(QDir(root).mkdir("folder/file.txt"));
    for (const QByteArray& data : { folder, file }) {
        bool stale = false;
        Error error;
        EXPECT_FALSE(resolve(data, &stale, &error));
        EXPECT_EQ(error.code(), CocoaError::fileNoSuchFile);
    }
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
    const QByteArray data = make("folder");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(URLBookmarks::keyFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_FALSE(URLBookmarks::keyFilePath().contains("Preferences"));

    // A key others may read or write is not used, nor made private again, nor replaced.
    const struct {
        mode_t mode;
        bool used;
    } modes[] = { { 0644, false }, { 0604, false }, { 0640, false }, { 0620, false }, { 0400, true }, { 0600, true } };
    const QByteArray key = QByteArray(URLBookmarks::keyFilePath().toUtf8());
    for (const auto& c : modes) {
        ASSERT_EQ(::chmod(key.constData(), c.mode), 0);
        bookmarks().reset();
        bool stale = false;
        Error error;
        EXPECT_EQ(bool(resolve(data, &stale, &error)), c.used) << std::oct << c.mode;
        EXPECT_EQ(
            bool(bookmarks().bookmarkData(url("folder"), BookmarkCreationOption::withSecurityScope, &error)), c.used)
            << std::oct << c.mode;
        ASSERT_EQ(::stat(key.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }

    // A key file that is not one key is not used, nor replaced.
    QFile file(URLBookmarks::keyFilePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    bookmarks().reset();
    Error error;
    EXPECT_FALSE(bookmarks().bookmarkData(url("folder"), BookmarkCreationOption::withSecurityScope, &error));
    EXPECT_EQ(QFileInfo(URLBookmarks::keyFilePath()).size(), 36);
    QFile::remove(URLBookmarks::keyFilePath());
}

TEST_F(URLBookmarksTest, ADeletedAndRecreatedItemIsStale)
{
    for (const QString name : { "folder/file.txt", "folder/inner" }) {
        const QByteArray data = make(name);
        struct stat before { };
        ASSERT_EQ(::stat(QFile::encodeName(root + "/" + name).constData(), &before), 0);
        ASSERT_TRUE(QFileInfo(root + "/" + name).isDir() ? QDir(root).rmdir(name) : QFile::remove(root + "/" + name));
        if (name.endsWith(".txt")) {
            touch(name, "again");
        } else {
            ASSERT_TRUE(QDir(root).mkdir(name));
        }
        // Most file systems hand the freed inode straight back; the birth time tells the two apart.
        struct stat after { };
        ASSERT_EQ(::stat(QFile::encodeName(root + "/" + name).constData(), &after), 0);
        bool stale = false;
        Error error;
        const auto resolved = resolve(data, &stale, &error);
        ASSERT_TRUE(resolved) << name.toStdString();
        EXPECT_TRUE(stale) << name.toStdString() << (before.st_ino == after.st_ino ? " (same inode)" : "");
        EXPECT_EQ(FileURL::path(*resolved), root + "/" + name);
    }
}

TEST_F(URLBookmarksTest, AnotherItemReachedThroughANewLinkIsRefused)
{
    ASSERT_TRUE(QDir(root).mkpath("elsewhere/inner"));
    touch("elsewhere/file.txt");
    const auto link = [this](const QString& target, const QString& name) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + "/" + name).constData()) == 0;
    };
    // Each case in a folder of its own: "<n>/folder/inner" and "<n>/folder/file.txt".
    const struct {
        const char* what;
        const char* bookmarked;
        std::function<bool(const QString&)> change;
    } cases[] = {
        { "a folder swapped for a link to /etc", "folder/inner",
            [&](const QString& base) {
                return QDir(root).rmdir(base + "/folder/inner") && link("/etc", base + "/folder/inner");
            } },
        { "a file swapped for a link to another", "folder/file.txt",
            [&](const QString& base) {
                return QFile::remove(root + "/" + base + "/folder/file.txt")
                    && link(root + "/elsewhere/file.txt", base + "/folder/file.txt");
            } },
        { "a file swapped for a dangling link", "folder/file.txt",
            [&](const QString& base) {
                return QFile::remove(root + "/" + base + "/folder/file.txt")
                    && link(root + "/none", base + "/folder/file.txt");
            } },
        { "the folder above swapped for a link", "folder/inner",
            [&](const QString& base) {
                return QDir(root).rename(base + "/folder", base + "/old")
                    && link(root + "/elsewhere", base + "/folder");
            } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = QString::number(index++);
        ASSERT_TRUE(QDir(root).mkpath(base + "/folder/inner"));
        touch(base + "/folder/file.txt");
        const QString bookmarked = base + "/" + c.bookmarked;
        const QByteArray data = make(bookmarked);
        ASSERT_TRUE(c.change(base));
        bookmarks().reset();
        bool stale = true;
        Error error;
        EXPECT_FALSE(resolve(data, &stale, &error));
        EXPECT_FALSE(stale);
        EXPECT_EQ(error.code(), CocoaError::fileNoSuchFile);
        EXPECT_FALSE(bookmarks().startAccessingSecurityScopedResource(url(bookmarked)));
    }

    // A link that leads to the bookmarked item itself is no other item.
    ASSERT_TRUE(link(root + "/folder", "through"));
    const QByteArray throughLink = make("through/inner");
    ASSERT_TRUE(QDir(root).rename("folder", "moved"));
    ASSERT_TRUE(link(root + "/moved", "folder"));
    bool stale = true;
    const auto resolved = resolve(throughLink, &stale, nullptr);
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(stale);
    EXPECT_EQ(FileURL::path(*resolved), root + "/through/inner");
}

TEST_F(URLBookmarksTest, RecordsOfTheFirstFormatResolveAsStale)
{
    // A record as the first format stored it: no birth time, no real path; sealed under the same key.
    QVariantMap record = PropertyList::parse(make("folder").chopped(32)).toMap();
    ASSERT_TRUE(record.contains("realPath"));
    record.remove("birthTime");
    record.remove("realPath");
    record["version"] = qint64(1);
    QFile keyFile(URLBookmarks::keyFilePath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    const QByteArray payload = PropertyList::serialize(record, PropertyList::Format::Binary);
    const QByteArray old = payload + QMessageAuthenticationCode::hash(payload, key, QCryptographicHash::Sha256);

    bool stale = false;
    Error error;
    auto resolved = resolve(old, &stale, &error);
    ASSERT_TRUE(resolved) << error.description().toStdString();
    EXPECT_TRUE(stale);
    EXPECT_EQ(FileURL::path(*resolved), root + "/folder");
    // Renamed, it is still found.
    ASSERT_TRUE(QDir(root).rename("folder", "renamed"));
    resolved = resolve(old, &stale, &error);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(FileURL::path(*resolved), root + "/renamed");
    // A version that is neither is refused.
    record["version"] = qint64(3);
    const QByteArray later = PropertyList::serialize(record, PropertyList::Format::Binary);
    EXPECT_FALSE(
        resolve(later + QMessageAuthenticationCode::hash(later, key, QCryptographicHash::Sha256), &stale, &error));
    EXPECT_EQ(error.code(), CocoaError::fileReadCorruptFile);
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
