// Bookmark records handed back by callers (security-scoped bookmark data): the first byte picks the
// resolution options and whether the rest is taken as it is, or as a record sealed under this user's key, as
// the data of a genuine bookmark would be. Resolving never crashes, and alters nothing outside the private folder.

#include "FuzzEnvironment.h"

#include "Platform/Desktop/URLBookmarks.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/PropertyList.h"

#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace BookmarkResolutionOption = platform::BookmarkResolutionOption;
using platform::URLBookmarks;

namespace {

QByteArray sealKey;
QString realKeyPath;

// What a change would alter: the item's identity, kind, permissions, size and change time.
struct Trace {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec changed {};

    bool operator==(const Trace& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && mode == other.mode
            && size == other.size && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A folder's entries come and go with other processes (the named item may be a folder too); its identity
// and permissions stay.
Trace traceOf(const QString& path, bool folder)
{
    struct stat info { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    if (folder || S_ISDIR(info.st_mode)) {
        return { true, info.st_dev, info.st_ino, info.st_mode, 0, {} };
    }
    return { true, info.st_dev, info.st_ino, info.st_mode, info.st_size, info.st_ctim };
}

struct Watched {
    QString path;
    bool folder;
    Trace trace;
};

// The places outside the private folder a resolution could reach: the item the record names and its folder
// (the kernel's own folders excepted, whose times move by themselves), and the key of the user's real home.
std::vector<Watched> outside(const QByteArray& bookmark)
{
    std::vector<Watched> watched { { realKeyPath, false, traceOf(realKeyPath, false) } };
    if (bookmark.size() <= 32) {
        return watched;
    }
    const QString path = platform::PropertyList::parse(bookmark.first(bookmark.size() - 32))
                             .toMap()
                             .value(QStringLiteral("path"))
                             .toString();
    const QString folder = fuzz::FuzzEnvironment::folder();
    if (!path.startsWith(u'/') || path == folder || path.startsWith(folder + u'/')) {
        return watched;
    }
    for (const char* kernel : { "/proc", "/sys", "/dev", "/run" }) {
        const QString root = QLatin1String(kernel);
        if (path == root || path.startsWith(root + u'/')) {
            return watched;
        }
    }
    const QString parent = QFileInfo(path).absolutePath();
    watched.push_back({ path, false, traceOf(path, false) });
    watched.push_back({ parent, true, traceOf(parent, true) });
    return watched;
}

QByteArray sealed(const QByteArray& payload)
{
    QByteArray seal(32, '\0');
    unsigned int written = 0;
    HMAC(EVP_sha256(), sealKey.constData(), int(sealKey.size()),
        reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()),
        reinterpret_cast<unsigned char*>(seal.data()), &written);
    return payload + seal;
}

void checkUnchanged(const std::vector<Watched>& before)
{
    for (const Watched& item : before) {
        FUZZ_CHECK(traceOf(item.path, item.folder) == item.trace);
    }
}

} // namespace

void fuzz::setUp()
{
    // A genuine bookmark first, so that this run's key exists in the private home.
    const QString item = fuzz::FuzzEnvironment::folder() + QStringLiteral("/tmp/Document.txt");
    fuzz::FuzzEnvironment::writeFile(item, "text");
    if (!URLBookmarks::shared().bookmarkData(platform::FileURL::fileURLWithPath(item), 0)) {
        fuzz::checkFailed("a bookmark of a file in the private folder", __FILE__, __LINE__);
    }
    if (!URLBookmarks::keyFilePath().startsWith(fuzz::FuzzEnvironment::folder() + u'/')) {
        fuzz::checkFailed("the key inside the private folder", __FILE__, __LINE__);
    }
    QFile key(URLBookmarks::keyFilePath());
    if (!key.open(QIODevice::ReadOnly)) {
        fuzz::checkFailed("the key of the private home", __FILE__, __LINE__);
    }
    sealKey = key.readAll();
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
        realKeyPath = QFile::decodeName(user->pw_dir) + QStringLiteral("/Library/Keychains/ScopedBookmarks.key");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    quint64 options = BookmarkResolutionOption::withoutUI;
    if ((mode & 1) != 0) {
        options |= BookmarkResolutionOption::withSecurityScope;
    }
    const QByteArray payload = fuzz::FuzzEnvironment::bytes(data + 1, size - 1);
    const QByteArray bookmark = (mode & 2) != 0 ? payload : sealed(payload);

    const std::vector<Watched> before = outside(bookmark);
    bool stale = true;
    platform::Error error;
    const auto url = URLBookmarks::shared().resolve(bookmark, options, &stale, &error);
    checkUnchanged(before);
    QFile key(URLBookmarks::keyFilePath());
    FUZZ_CHECK(key.open(QIODevice::ReadOnly) && key.readAll() == sealKey);
    if (!url) {
        FUZZ_CHECK(!stale);
        return 0;
    }
    FUZZ_CHECK(platform::FileURL::isFileURL(*url));
    if ((options & BookmarkResolutionOption::withSecurityScope) != 0) {
        URLBookmarks::shared().startAccessingSecurityScopedResource(*url);
        URLBookmarks::shared().stopAccessingSecurityScopedResource(*url);
        // Granted locations would pile up over a run.
        URLBookmarks::shared().reset();
        checkUnchanged(before);
    }
    return 0;
}
