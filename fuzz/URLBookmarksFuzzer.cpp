// Bookmark records handed back by callers (security-scoped bookmark data): the first byte picks the
// resolution options and whether the rest is taken as it is, or as a record sealed under this user's key, as
// the data of a genuine bookmark would be. Resolving never crashes, and alters nothing outside the private folder.

#include "FuzzEnvironment.h"

#include "Platform/Desktop/URLBookmarks.h"
#include "Platform/Foundation/FileURL.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace BookmarkResolutionOption = platform::BookmarkResolutionOption;
using platform::URLBookmarks;

namespace {

QByteArray sealKey;

QByteArray sealed(const QByteArray& payload)
{
    QByteArray seal(32, '\0');
    unsigned int written = 0;
    HMAC(EVP_sha256(), sealKey.constData(), int(sealKey.size()),
        reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()),
        reinterpret_cast<unsigned char*>(seal.data()), &written);
    return payload + seal;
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
    QFile key(URLBookmarks::keyFilePath());
    if (!key.open(QIODevice::ReadOnly)) {
        fuzz::checkFailed("the key of the private home", __FILE__, __LINE__);
    }
    sealKey = key.readAll();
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

    bool stale = true;
    platform::Error error;
    const auto url = URLBookmarks::shared().resolve(bookmark, options, &stale, &error);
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
    }
    return 0;
}
