#include "App/DockElementWrapper.h"

#include "Platform/Foundation/PropertyList.h"

#include <QFileInfo>

namespace {

// The text under the key of the property-list dictionary at the path; empty otherwise. The platform
// reader refuses FIFOs, folders and oversized files, so another application's bundle never blocks us.
QString textInDictionary(const QString& path, const QString& key)
{
    const QVariant root = platform::PropertyList::read(path);
    if (root.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = root.toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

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
    const QString candidate = textInDictionary(infoPath, QStringLiteral("CFBundleIdentifier"));
    if (QFileInfo::exists(infoPath))
        return candidate;
    return textInDictionary(
        path + QStringLiteral("/Wrapper/iTunesMetadata.plist"), QStringLiteral("softwareVersionBundleId"));
}
