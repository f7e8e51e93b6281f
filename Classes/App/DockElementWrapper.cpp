#include "App/DockElementWrapper.h"

#include "Platform/Foundation/FileStamp.h"
#include "Platform/Foundation/PropertyList.h"

#include <map>
#include <mutex>

namespace {

// The text under the key of the property-list dictionary at the path; empty otherwise. The platform
// reader refuses FIFOs, folders and oversized files, so another application's bundle never blocks us.
QString textInDictionary(const QString& path, const QString& key, platform::FileStamp& stamp)
{
    const QVariant root = platform::PropertyList::read(path, platform::PropertyList::maximumNodes, stamp);
    if (root.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = root.toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// What a bundle's files gave, kept while they stay as they were: a large Info.plist is read once per change,
// not at every arrival on its icon.
struct KnownBundle {
    platform::FileStamp info;
    platform::FileStamp metadata; // only looked at while there is no Info.plist
    QString identifier;
};

struct KnownBundles {
    std::mutex mutex;
    std::map<QString, KnownBundle> byPath;
};

KnownBundles& knownBundles()
{
    static KnownBundles known;
    return known;
}

// The Dock holds a few dozen items; paths beyond that come and go, and are simply read again.
constexpr size_t maximumKnownBundles = 128;

} // namespace

QString DockElementWrapper::bundleIdentifier() const
{
    if (!url_)
        return {};
    QString path = url_->path(QUrl::FullyDecoded);
    // Bundle URLs end in a slash; the path of one does not.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return {};

    const QString infoPath = path + QStringLiteral("/Contents/Info.plist");
    const QString metadataPath = path + QStringLiteral("/Wrapper/iTunesMetadata.plist");
    auto& known = knownBundles();
    {
        const platform::FileStamp info = platform::FileStamp::of(infoPath);
        const platform::FileStamp metadata
            = info.exists ? platform::FileStamp() : platform::FileStamp::of(metadataPath);
        std::lock_guard lock(known.mutex);
        if (const auto it = known.byPath.find(path);
            it != known.byPath.end() && it->second.info == info && it->second.metadata == metadata) {
            return it->second.identifier;
        }
    }

    KnownBundle read;
    read.identifier = textInDictionary(infoPath, QStringLiteral("CFBundleIdentifier"), read.info);
    if (!read.info.exists)
        read.identifier = textInDictionary(metadataPath, QStringLiteral("softwareVersionBundleId"), read.metadata);
    std::lock_guard lock(known.mutex);
    if (known.byPath.size() >= maximumKnownBundles && !known.byPath.contains(path))
        known.byPath.clear();
    known.byPath.insert_or_assign(path, read);
    return read.identifier;
}
