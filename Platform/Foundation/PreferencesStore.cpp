#include "Platform/Foundation/PreferencesStore.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<PreferencesStore>> stores; // by file path
};

// Changes nobody synchronised still reach the disk, unless the home folder went first (tests); once.
void synchronizeAtEnd()
{
    static std::atomic<bool> done { false };
    if (done.exchange(true)) {
        return;
    }
    if (QFileInfo(ProcessInfo::shared().userHomeDirectory()).isDir()) {
        PreferencesStore::synchronizeAll();
    }
}

Registry& registry()
{
    // Never destroyed: the hooks below still need it.
    static Registry* made = [] {
        auto* r = new Registry();
        // When the application object goes, while everything a reading of the files uses still stands. The exit
        // handlers run after the readers' own statics are gone, so they only serve a process without one.
        qAddPostRoutine(synchronizeAtEnd);
        std::atexit(synchronizeAtEnd);
        return r;
    }();
    return *made;
}

} // namespace

std::shared_ptr<PreferencesStore> PreferencesStore::forDomain(const QString& domainName, const QString& path)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.stores[path];
    if (!slot) {
        slot = std::make_shared<PreferencesStore>(domainName, path);
    }
    return slot;
}

void PreferencesStore::forgetAll()
{
    synchronizeAll();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.stores.clear();
}

void PreferencesStore::synchronizeAll()
{
    std::map<QString, std::shared_ptr<PreferencesStore>> stores;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        stores = r.stores;
    }
    for (auto& [path, store] : stores) {
        store->synchronize();
    }
}

PreferencesStore::PreferencesStore(const QString& domainName, const QString& path)
    : domain_(domainName)
    , path_(path)
{
}

PreferencesStore::Stamp PreferencesStore::currentStamp() const
{
    return FileStamp::of(path_);
}

void PreferencesStore::refreshLocked()
{
    const Stamp stamp = currentStamp();
    if (!loaded_ || !(stamp == stamp_)) {
        reloadLocked(stamp);
    }
}

void PreferencesStore::reloadLocked(const Stamp& stamp)
{
    disk_.clear();
    unreadable_ = false;
    // Only a regular file is empty for its size: a FIFO or a device says 0 and still is not ours to replace.
    if (stamp.exists && (stamp.size > 0 || !stamp.regular)) {
        const QVariant read = PropertyList::read(path_, maximumNodes);
        if (read.metaType().id() == QMetaType::QVariantMap) {
            disk_ = read.toMap();
        } else {
            // Reads as an empty domain, but what it holds is not ours to replace: unless it went away while we
            // read, no write goes over it.
            unreadable_ = currentStamp().exists;
        }
    }
    if (!unreadable_) {
        refusalLogged_ = false;
    }
    stamp_ = stamp;
    loaded_ = true;
}

bool PreferencesStore::mayWriteLocked()
{
    if (!unreadable_) {
        return true;
    }
    if (!std::exchange(refusalLogged_, true)) {
        SystemLog::nsLog(QStringLiteral("Not writing preferences for %1: the file at %2 exists but cannot be read")
                             .arg(domain_, path_));
    }
    return false;
}

QVariantMap PreferencesStore::mergedLocked() const
{
    QVariantMap merged = disk_;
    for (const auto& [key, value] : pending_) {
        if (value) {
            merged.insert(key, *value);
        } else {
            merged.remove(key);
        }
    }
    return merged;
}

bool PreferencesStore::writeFileLocked(const QVariantMap& values)
{
    if (!mayWriteLocked()) {
        return false;
    }
    // Written only as what the reload above will take back: past its limits the domain would read as unreadable.
    if (!PropertyList::write(path_, values, PropertyList::Format::Binary, true, maximumNodes)) {
        SystemLog::nsLog(QStringLiteral("Could not write preferences for %1 to %2: the domain is too large or the "
                                        "file cannot be written")
                             .arg(domain_, path_));
        return false;
    }
    disk_ = values;
    stamp_ = currentStamp();
    loaded_ = true;
    return true;
}

bool PreferencesStore::writeLocked()
{
    if (!writeFileLocked(mergedLocked())) {
        return false;
    }
    pending_.clear();
    return true;
}

QVariant PreferencesStore::value(const QString& key)
{
    std::lock_guard lock(mutex_);
    refreshLocked();
    if (auto it = pending_.find(key); it != pending_.end()) {
        return it->second.value_or(QVariant());
    }
    return disk_.value(key);
}

QVariantMap PreferencesStore::values()
{
    std::lock_guard lock(mutex_);
    refreshLocked();
    return mergedLocked();
}

void PreferencesStore::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(mutex_);
    pending_[key] = value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
}

void PreferencesStore::replaceAll(const QVariantMap& values)
{
    std::lock_guard lock(mutex_);
    pending_.clear();
    reloadLocked(currentStamp());
    writeFileLocked(values);
}

void PreferencesStore::removeAll()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
    QFile::remove(path_);
    reloadLocked(currentStamp());
}

bool PreferencesStore::synchronize()
{
    std::lock_guard lock(mutex_);
    // Always re-read: a peer may have written within the resolution of the file's stamp.
    reloadLocked(currentStamp());
    return pending_.empty() || writeLocked();
}

} // namespace platform
