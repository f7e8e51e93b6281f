#pragma once

// A bundle on disk (NSBundle): the main bundle is found from the executable's location
// (<name>.app/Contents/MacOS/<exe>); Info.plist, resources (also inside nested .bundle folders and Frameworks/),
// preferred localisations and .strings tables.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {

class Bundle {
public:
    // The bundle around the executable; when the executable is not inside one, a bundle rooted at its folder
    // with no Info.plist. Replaceable for tests.
    static std::shared_ptr<Bundle> main();
    static void setMain(std::shared_ptr<Bundle> bundle);
    // The bundle that main() finds for an executable at this path.
    static std::shared_ptr<Bundle> forExecutable(const QString& executablePath);
    // The bundle at a path; nullptr when the folder does not exist.
    static std::shared_ptr<Bundle> atPath(const QString& path);
    static std::shared_ptr<Bundle> atURL(const QUrl& url);

    QString bundlePath() const;
    QUrl bundleURL() const;
    QString resourcePath() const; // Contents/Resources
    QString executablePath() const;
    // Where the App Store puts the purchase receipt: Contents/_MASReceipt/receipt, whether or not it exists.
    QUrl appStoreReceiptURL() const;

    QVariantMap infoDictionary() const;
    // The Info.plist entries overlaid with InfoPlist.strings of the preferred localisation.
    QVariantMap localizedInfoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString& key) const;
    std::optional<QString> bundleIdentifier() const;

    // A resource by name and extension (extension may be empty, or part of name), optionally in a subfolder.
    std::optional<QString> pathForResource(
        const QString& name, const QString& extension, const QString& subdirectory = {}) const;
    std::optional<QUrl> URLForResource(
        const QString& name, const QString& extension, const QString& subdirectory = {}) const;
    // Localisations present as <lang>.lproj folders, and those preferred for this user, best first:
    // "AppleLanguages" of the standard domain, then the global domain, then the system locale.
    QStringList localizations() const;
    QStringList preferredLocalizations() const;
    // The platform's lookup: table "Localizable" when empty; a missing key gives value when it is not
    // empty, else the key.
    QString localizedString(const QString& key, const QString& value = {}, const QString& table = {}) const;

    // Parses a .strings table (UTF-8 or UTF-16 with BOM; comments, escapes). Empty on failure.
    static QMap<QString, QString> parseStringsTable(const QByteArray& bytes);

    // The table's entries for one localisation ("" for the unlocalised table); empty when there is none.
    QMap<QString, QString> stringsTable(const QString& table, const QString& localization) const;
    // Picks from the available localisations those matching the preferred languages, best first
    // ("zh-Hans-CN" matches "zh-Hans", then "zh"; "en_US" matches "en-US").
    static QStringList preferredLocalizationsFromArray(const QStringList& available, const QStringList& preferred);

    explicit Bundle(const QString& path, const QString& executablePath = {});

private:
    QString infoPlistPath() const;
    QString findInFolder(const QString& folder, const QString& fileName, const QString& subdirectory) const;

    QString path_;
    QString executablePath_;
    mutable std::mutex mutex_;
    mutable std::optional<QVariantMap> info_;
    mutable QMap<QString, QMap<QString, QString>> tables_;
};

} // namespace platform
