#pragma once

// The values of one preferences domain and the plist file behind it. Every read re-checks the file (inode,
// size, modification time) and reloads it when it changed; local changes wait until synchronize(), which
// merges them over the file's current contents and writes it atomically. One store per domain per process.
// A file that exists but cannot be read (refused by the reader, not a dictionary, not readable) gives an
// empty domain and is never written over: the write fails, logged once. Nor is a domain written that its
// reader would refuse (too many nodes, too large): that write fails, logged, the changes stay pending and
// the file keeps what it held.

#include "Platform/Foundation/FileStamp.h"

#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

class PreferencesStore {
public:
    // The shared store for a domain whose file is at path; made on first use.
    static std::shared_ptr<PreferencesStore> forDomain(const QString& domainName, const QString& path);
    // Forgets every store (after writing what is pending), so that the next use reads the files afresh.
    static void forgetAll();
    // Writes what every store holds pending (at exit).
    static void synchronizeAll();

    // A settings file is small and is read again at every change: trees beyond this are refused.
    static constexpr quint64 maximumNodes = 100'000;

    QString domainName() const { return domain_; }
    QString filePath() const { return path_; }

    QVariant value(const QString& key);
    QVariantMap values();
    void setValue(const QString& key, const QVariant& value); // invalid removes
    void replaceAll(const QVariantMap& values); // writes at once
    void removeAll(); // removes the file at once
    bool synchronize();

    PreferencesStore(const QString& domainName, const QString& path);

private:
    using Stamp = FileStamp;
    Stamp currentStamp() const;
    void refreshLocked();
    void reloadLocked(const Stamp& stamp);
    QVariantMap mergedLocked() const;
    bool writeLocked();
    // Writes values as the whole domain, unless the file is one we could not read or the reader would refuse
    // what it got.
    bool writeFileLocked(const QVariantMap& values);
    // False, logged once, while the file is one we could not read.
    bool mayWriteLocked();

    const QString domain_;
    const QString path_;
    std::mutex mutex_;
    bool loaded_ = false;
    Stamp stamp_;
    QVariantMap disk_;
    bool unreadable_ = false;
    bool refusalLogged_ = false;
    // Changes not yet written: a value, or none for a removal.
    std::map<QString, std::optional<QVariant>> pending_;
};

} // namespace platform
