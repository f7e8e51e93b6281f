#pragma once

// Security-scoped bookmarks of file URLs (NSURL's bookmark data, creation and resolution) and the counted
// start and stop of access to a scoped location. The data is a binary property list naming the location
// (version, bundle identifier, path, the path with its links resolved, device, inode and birth time where the file
// system keeps one) sealed with an HMAC-SHA256 under a key of this user's own, kept in
// "~/Library/Keychains/ScopedBookmarks.key" of the user's own home (mode 0600; not used when others may read it),
// apart from the preferences. Resolving finds the same item at its path (not stale), renamed within its folder or
// replaced at its path (stale), or gone (error 4); another item reached through a link that was not on the path
// when the bookmark was made counts as gone. Data that is altered, sealed under another key, or made by another
// application: error 259.
// Thread-safe.

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

namespace platform {

namespace BookmarkCreationOption {
inline constexpr quint64 withSecurityScope = 0x800;
inline constexpr quint64 securityScopeAllowOnlyReadAccess = 0x1000;
} // namespace BookmarkCreationOption

namespace BookmarkResolutionOption {
inline constexpr quint64 withoutUI = 0x100;
inline constexpr quint64 withoutMounting = 0x200;
inline constexpr quint64 withSecurityScope = 0x400;
} // namespace BookmarkResolutionOption

class URLBookmarks {
public:
    static URLBookmarks& shared();

    // The bookmark of an existing file URL; error 260 for a missing item, 259 for other than a file URL.
    std::optional<QByteArray> bookmarkData(const QUrl& url, quint64 options, Error* error = nullptr);
    // The URL the data names now, and whether the data should be made anew.
    std::optional<QUrl> resolve(const QByteArray& data, quint64 options, bool* isStale, Error* error = nullptr);

    // Access to a location granted through a security-scoped bookmark (made or resolved here): true and counted
    // once more; false for any other location.
    bool startAccessingSecurityScopedResource(const QUrl& url);
    void stopAccessingSecurityScopedResource(const QUrl& url);
    // How often access has been started and not yet stopped.
    int accessCount(const QUrl& url) const;

    // The file holding this user's key, under the user's home folder (outside any container).
    static QString keyFilePath();
    // Tests: forget granted locations, counts and the cached key (so a changed home folder takes effect).
    void reset();

    static constexpr int formatVersion = 2;
    // Still read: its records lack the birth time and the real path, and resolve as stale.
    static constexpr int firstFormatVersion = 1;

private:
    URLBookmarks() = default;
    std::optional<QByteArray> key(bool create);
    static QString applicationIdentifier();

    mutable std::mutex mutex_;
    QString keyPath_;
    QByteArray key_;
    // Granted path -> started count.
    QMap<QString, int> granted_;
};

} // namespace platform
