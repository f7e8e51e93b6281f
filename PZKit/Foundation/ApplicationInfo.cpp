/*
 * Reads application facts from the main bundle, the process info and the user-domain search paths.
 * Most single values are computed on first call into function-local statics and returned unchanged
 * after that, while paths and resources are looked up on every call. A missing bundle, key or path
 * gives an empty string or nullopt rather than an error.
 */
#include "PZKit/Foundation/ApplicationInfo.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SearchPaths.h"

#include <QFileInfo>

namespace pz {

namespace {

std::optional<QString> textIn(const QVariantMap& dictionary, const char* key)
{
    // An absent key or a value of another type gives nullopt, so a non-string entry counts as
    // missing.
    const QVariant value = dictionary.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

QString mainInfoText(const char* key)
{
    const auto bundle = platform::Bundle::main();
    // No main bundle, or no string under the key, gives an empty string.
    return bundle ? textIn(bundle->infoDictionary(), key).value_or(QString()) : QString();
}

QString lastSearchPath(platform::SearchPaths::Directory directory)
{
    const QStringList paths = platform::SearchPaths::directories(directory, platform::SearchPaths::Domain::User, true);
    // Takes the last entry of the user-domain list; an empty list gives an empty string.
    return paths.isEmpty() ? QString() : paths.last();
}

} // namespace

QString displayName(const QVariantMap& localizedInfo, const QVariantMap& info)
{
    // The key order comes first: CFBundleDisplayName is sought in the localized and then the base
    // dictionary before CFBundleName in either, so a base display name beats a localized plain
    // name.
    for (const char* key : { "CFBundleDisplayName", "CFBundleName" }) {
        for (const QVariantMap* dictionary : { &localizedInfo, &info }) {
            if (auto text = textIn(*dictionary, key)) {
                return *text;
            }
        }
    }
    // Empty when neither key holds a string in either dictionary.
    return {};
}

QString displayName(const platform::Bundle& bundle)
{
    return displayName(bundle.localizedInfoDictionary(), bundle.infoDictionary());
}

QString appVersion()
{
    // Computed on the first call and cached for the rest of the run; C++ guarantees the
    // initialisation happens once, even with concurrent first calls.
    static const QString value = mainInfoText("CFBundleShortVersionString");
    return value;
}

QString appBuild()
{
    static const QString value = mainInfoText("CFBundleVersion");
    return value;
}

QString appDisplayName()
{
    static const QString value = [] {
        const auto bundle = platform::Bundle::main();
        return bundle ? displayName(*bundle) : QString();
    }();
    return value;
}

QString appBundleIdentifier()
{
    static const QString value = [] {
        const auto bundle = platform::Bundle::main();
        return bundle ? bundle->bundleIdentifier().value_or(QString()) : QString();
    }();
    return value;
}

QString osVersionString()
{
    static const QString value = [] {
        const auto version = platform::ProcessInfo::shared().operatingSystemVersion();
        // For major 1, minor 2 and patch 3 this gives "1.2.3".
        return QStringLiteral("%1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.patchVersion);
    }();
    return value;
}

std::optional<qint64> executableOwnerAccountID()
{
    // A nullopt result is cached too, so an executable that cannot be read on the first call stays
    // absent for the rest of the run.
    static const std::optional<qint64> value = []() -> std::optional<qint64> {
        const auto bundle = platform::Bundle::main();
        const QString path = bundle ? bundle->executablePath() : QString();
        if (path.isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo info(path);
        if (!info.exists() || info.ownerId() == uint(-2)) {
            return std::nullopt;
        }
        return qint64(info.ownerId());
    }();
    return value;
}

QString documentDirectoryPath()
{
    return lastSearchPath(platform::SearchPaths::Directory::Document);
}

QString libraryDirectoryPath()
{
    return lastSearchPath(platform::SearchPaths::Directory::Library);
}

QString cachesDirectoryPath()
{
    return lastSearchPath(platform::SearchPaths::Directory::Caches);
}

std::optional<QString> resourcePath(const QString& name)
{
    const auto bundle = platform::Bundle::main();
    // An empty type is passed; with no main bundle the result is nullopt.
    return bundle ? bundle->pathForResource(name, QString()) : std::nullopt;
}

} // namespace pz
