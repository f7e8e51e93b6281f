#include "Platform/Desktop/URLBookmarks.h"

#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int keyLength = 32;
constexpr int macLength = 32;

constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    // Nanoseconds since the epoch; none where the file system keeps no birth time.
    std::optional<qint64> birth;
    bool link = false;
    bool directory = false;

    // A deleted and re-created item may get its inode back, but not its birth time.
    bool sameItem(const Identity& other) const
    {
        return device == other.device && inode == other.inode && birth == other.birth;
    }
};

// The identity of what is at path; a link at its end is followed or not.
std::optional<Identity> identityAt(const QString& path, bool followLink)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx info { };
    if (::statx(AT_FDCWD, name.constData(), followLink ? 0 : AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME,
            &info)
        == 0) {
        Identity identity;
        identity.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
        identity.inode = quint64(info.stx_ino);
        if ((info.stx_mask & STATX_BTIME) != 0) {
            identity.birth = qint64(info.stx_btime.tv_sec) * nanosecondsPerSecond + qint64(info.stx_btime.tv_nsec);
        }
        identity.link = S_ISLNK(info.stx_mode);
        identity.directory = S_ISDIR(info.stx_mode);
        return identity;
    }
    if (errno != ENOSYS) {
        return std::nullopt;
    }
    // A kernel without statx: no birth time.
    struct stat plain { };
    if ((followLink ? ::stat(name.constData(), &plain) : ::lstat(name.constData(), &plain)) != 0) {
        return std::nullopt;
    }
    return Identity { quint64(plain.st_dev), quint64(plain.st_ino), std::nullopt, S_ISLNK(plain.st_mode),
        S_ISDIR(plain.st_mode) };
}

// The path with every link in it resolved; none when it leads nowhere.
std::optional<QString> realPath(const QString& path)
{
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    const QString out = QFile::decodeName(resolved);
    std::free(resolved);
    return out;
}

// Where path leads without its item: the real folder it names and its last name. None when a link stands at
// its end, or its folder is gone.
std::optional<QString> leadOfMissing(const QString& path)
{
    if (identityAt(path, false)) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    const auto folder = realPath(info.absolutePath());
    if (!folder) {
        return std::nullopt;
    }
    return (*folder == u'/' ? QString() : *folder) + u'/' + info.fileName();
}

QByteArray mac(const QByteArray& key, const QByteArray& payload)
{
    QByteArray out(macLength, '\0');
    unsigned int written = 0;
    if (HMAC(EVP_sha256(), key.constData(), int(key.size()),
            reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()),
            reinterpret_cast<unsigned char*>(out.data()), &written)
            == nullptr
        || written != macLength) {
        return {};
    }
    return out;
}

// Reads a key file that is a regular file of this user, private to the user, holding exactly one key.
std::optional<QByteArray> readKey(const QString& path)
{
    // A key that others could read may have been copied: a new mode would not make it secret again.
    const auto admits = [](const struct stat& info) {
        return info.st_uid == ::getuid() && (info.st_mode & 077) == 0 && info.st_size == keyLength;
    };
    auto contents = BoundedFile::read(
        path, { .maximumSize = keyLength, .finalLink = BoundedFile::FinalLink::refuse, .admits = admits });
    if (!contents || contents->bytes.size() != keyLength) {
        if (contents) {
            OPENSSL_cleanse(contents->bytes.data(), size_t(contents->bytes.size()));
        }
        return std::nullopt;
    }
    return std::move(contents->bytes);
}

// Writes a fresh key beside the target and links it into place, so that two processes making the key at once
// end up with the same one.
std::optional<QByteArray> createKey(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QByteArray key(keyLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keyLength) != 1) {
        return std::nullopt;
    }
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return std::nullopt;
    }
    const bool written
        = ::fchmod(fd, 0600) == 0 && ::write(fd, key.constData(), keyLength) == keyLength && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(temporary.constData());
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (!written || (!linked && errno != EEXIST)) {
        return std::nullopt;
    }
    return readKey(path);
}

QString standardPath(const QUrl& url)
{
    return FileURL::path(FileURL::standardized(url));
}

} // namespace

URLBookmarks& URLBookmarks::shared()
{
    static URLBookmarks bookmarks;
    return bookmarks;
}

QString URLBookmarks::keyFilePath()
{
    return ProcessInfo::shared().userHomeDirectory() + QStringLiteral("/Library/Keychains/ScopedBookmarks.key");
}

QString URLBookmarks::applicationIdentifier()
{
    const auto bundle = Bundle::main();
    if (bundle) {
        if (const auto identifier = bundle->bundleIdentifier()) {
            return *identifier;
        }
    }
    return ProcessInfo::shared().processName();
}

std::optional<QByteArray> URLBookmarks::key(bool create)
{
    const QString path = keyFilePath();
    if (path == keyPath_ && !key_.isEmpty()) {
        return key_;
    }
    auto found = readKey(path);
    if (!found && create && !QFileInfo::exists(path)) {
        found = createKey(path);
    }
    if (!found) {
        return std::nullopt;
    }
    OPENSSL_cleanse(key_.data(), size_t(key_.size()));
    keyPath_ = path;
    key_ = *found;
    return key_;
}

std::optional<QByteArray> URLBookmarks::bookmarkData(const QUrl& url, quint64 options, Error* error)
{
    auto fail = [error](qint64 code, const QString& path) -> std::optional<QByteArray> {
        if (error != nullptr) {
            *error = Error::cocoa(code, path);
        }
        return std::nullopt;
    };
    if (!FileURL::isFileURL(url)) {
        return fail(CocoaError::fileReadCorruptFile, {});
    }
    const QString path = standardPath(url);
    const auto real = realPath(path);
    const auto identity = real ? identityAt(*real, false) : std::nullopt;
    if (!identity) {
        return fail(CocoaError::fileReadNoSuchFile, path);
    }
    std::lock_guard lock(mutex_);
    const auto sealKey = key(true);
    if (!sealKey) {
        return fail(CocoaError::fileWriteUnknown, keyFilePath());
    }
    QVariantMap record {
        { QStringLiteral("version"), qint64(formatVersion) },
        { QStringLiteral("bundleIdentifier"), applicationIdentifier() },
        { QStringLiteral("path"), path },
        { QStringLiteral("realPath"), *real },
        { QStringLiteral("device"), qint64(identity->device) },
        { QStringLiteral("inode"), qint64(identity->inode) },
        { QStringLiteral("securityScope"), (options & BookmarkCreationOption::withSecurityScope) != 0 },
        { QStringLiteral("directory"), identity->directory },
    };
    if (identity->birth) {
        record.insert(QStringLiteral("birthTime"), *identity->birth);
    }
    const QByteArray payload = PropertyList::serialize(record, PropertyList::Format::Binary);
    const QByteArray seal = mac(*sealKey, payload);
    if (payload.isEmpty() || seal.isEmpty()) {
        return fail(CocoaError::fileWriteUnknown, path);
    }
    if ((options & BookmarkCreationOption::withSecurityScope) != 0) {
        granted_.insert(path, granted_.value(path, 0));
    }
    return payload + seal;
}

std::optional<QUrl> URLBookmarks::resolve(const QByteArray& data, quint64 options, bool* isStale, Error* error)
{
    if (isStale != nullptr) {
        *isStale = false;
    }
    auto fail = [error](qint64 code, const QString& path) -> std::optional<QUrl> {
        if (error != nullptr) {
            *error = Error::cocoa(code, path);
        }
        return std::nullopt;
    };
    std::unique_lock lock(mutex_);
    const auto sealKey = key(false);
    if (!sealKey || data.size() <= macLength) {
        return fail(CocoaError::fileReadCorruptFile, {});
    }
    const QByteArray payload = data.first(data.size() - macLength);
    const QByteArray expected = mac(*sealKey, payload);
    if (expected.isEmpty() || CRYPTO_memcmp(expected.constData(), data.constData() + payload.size(), macLength) != 0) {
        return fail(CocoaError::fileReadCorruptFile, {});
    }
    const QVariantMap record = PropertyList::parse(payload).toMap();
    const QString path = record.value(QStringLiteral("path")).toString();
    const qint64 version = record.value(QStringLiteral("version")).toLongLong();
    // Records of the first format name no birth time and no real path: still read, always stale, so that they
    // are made anew.
    const bool firstFormat = version == firstFormatVersion;
    const QString recordedLead = firstFormat ? path : record.value(QStringLiteral("realPath")).toString();
    if ((version != formatVersion && !firstFormat)
        || record.value(QStringLiteral("bundleIdentifier")).toString() != applicationIdentifier()
        || !path.startsWith(u'/') || !recordedLead.startsWith(u'/')) {
        return fail(CocoaError::fileReadCorruptFile, {});
    }
    Identity stored;
    stored.device = quint64(record.value(QStringLiteral("device")).toLongLong());
    stored.inode = quint64(record.value(QStringLiteral("inode")).toLongLong());
    if (const QVariant birth = record.value(QStringLiteral("birthTime")); birth.isValid()) {
        stored.birth = birth.toLongLong();
    }
    const auto matches = [&stored, firstFormat](const std::optional<Identity>& identity) {
        return identity && !identity->link
            && (firstFormat ? identity->device == stored.device && identity->inode == stored.inode
                            : identity->sameItem(stored));
    };
    const bool scoped = record.value(QStringLiteral("securityScope")).toBool()
        && (options & BookmarkResolutionOption::withSecurityScope) != 0;

    QString found;
    bool stale = firstFormat;
    if (matches(identityAt(path, true))) {
        found = path;
    } else {
        // Another item reached through a link that was not on the path when the bookmark was made is not this
        // bookmark's: a link swapped in for the item, or for a folder above it, leads elsewhere.
        const auto real = realPath(path);
        const auto lead = real ? real : leadOfMissing(path);
        if (!lead || *lead != recordedLead) {
            return fail(CocoaError::fileNoSuchFile, path);
        }
        // Renamed within the folder it was in: the same item under another name (never a link to it).
        const QDir folder = QFileInfo(*lead).dir();
        for (const QString& name :
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString candidate = folder.absoluteFilePath(name);
            if (matches(identityAt(candidate, false))) {
                found = candidate;
                break;
            }
        }
        // Replaced: another item of the same kind at the same path; a file where a folder was (or the
        // reverse) is not what the bookmark was made for. Records made before the kind was kept say nothing.
        const QVariant directory = record.value(QStringLiteral("directory"));
        const auto present = real ? identityAt(*real, false) : std::nullopt;
        if (found.isEmpty() && present && (!directory.isValid() || directory.toBool() == present->directory)) {
            found = path;
        }
        stale = true;
    }
    if (found.isEmpty()) {
        return fail(CocoaError::fileNoSuchFile, path);
    }
    if (scoped) {
        granted_.insert(found, granted_.value(found, 0));
    }
    lock.unlock();
    if (isStale != nullptr) {
        *isStale = stale;
    }
    return FileURL::fileURLWithPath(found);
}

bool URLBookmarks::startAccessingSecurityScopedResource(const QUrl& url)
{
    if (!FileURL::isFileURL(url)) {
        return false;
    }
    const QString path = standardPath(url);
    std::lock_guard lock(mutex_);
    const auto it = granted_.find(path);
    if (it == granted_.end()) {
        return false;
    }
    ++it.value();
    return true;
}

void URLBookmarks::stopAccessingSecurityScopedResource(const QUrl& url)
{
    const QString path = standardPath(url);
    std::lock_guard lock(mutex_);
    const auto it = granted_.find(path);
    if (it != granted_.end() && it.value() > 0) {
        --it.value();
    }
}

int URLBookmarks::accessCount(const QUrl& url) const
{
    const QString path = standardPath(url);
    std::lock_guard lock(mutex_);
    return granted_.value(path, 0);
}

void URLBookmarks::reset()
{
    std::lock_guard lock(mutex_);
    granted_.clear();
    OPENSSL_cleanse(key_.data(), size_t(key_.size()));
    key_.clear();
    keyPath_.clear();
}

} // namespace platform
