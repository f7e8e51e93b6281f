#pragma once

// Preferences with the platform's semantics (NSUserDefaults): the process's standard domain, named suites
// (application groups), and the global domain "NSGlobalDomain" readable in the search list. One plist file
// per domain under ~/Library/Preferences/ (a suite under ~/Library/Group Containers/<suite>/Library/Preferences/),
// written atomically and private to the user. Every read re-checks the domain's file and reloads it when it
// changed, so a peer's synchronised write is seen. Objects for one domain share one store.
// Absent values read as the platform answers them: std::nullopt, 0, 0.0 or false.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform {

class PreferencesStore;

class UserDefaults {
public:
    static constexpr const char* globalDomainName = "NSGlobalDomain";

    // The process's own domain: the main bundle's identifier, else the executable's name.
    static UserDefaults& standard();
    // A named suite; nullptr for a refused name: empty, "NSGlobalDomain", the process's own bundle identifier,
    // or anything that is not a reverse-DNS name of letters, digits, ".", "-" and "_".
    static std::shared_ptr<UserDefaults> suite(const QString& suiteName);
    static bool isValidSuiteName(const QString& suiteName);
    // The global domain as an object of its own (the system's appearance and language settings live here);
    // its search list is the global domain alone.
    static UserDefaults& global();
    // The file a domain is stored in: ~/Library/Preferences/<domain>.plist for this process's domain ("~" is the
    // process's home, its container when sandboxed); in the user's own home folder,
    // Library/Preferences/.GlobalPreferences.plist for the global domain and the group container for any other
    // reverse-DNS name; empty for a name that could leave those folders.
    static QString filePathForDomain(const QString& domainName);
    // Tests: forget every cached store and the standard object, so that a changed home folder takes effect.
    static void resetAll();

    QString domainName() const;
    // The file this domain is stored in.
    QString filePath() const;

    // Search list: this domain, then the global domain.
    QVariant objectForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QVariantList> arrayForKey(const QString& key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<QStringList> stringArrayForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    std::optional<QUrl> URLForKey(const QString& key) const;

    // An invalid (null) QVariant removes the key, as setting nil does.
    void setObject(const QVariant& value, const QString& key);
    void setString(const QString& value, const QString& key) { setObject(value, key); }
    void setInteger(qint64 value, const QString& key) { setObject(QVariant::fromValue(value), key); }
    void setFloat(float value, const QString& key) { setObject(double(value), key); }
    void setDouble(double value, const QString& key) { setObject(value, key); }
    void setBool(bool value, const QString& key) { setObject(value, key); }
    void setURL(const QUrl& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Writes pending changes to disk and re-reads a peer's; true on success.
    bool synchronize();

    // Everything visible through the search list.
    QVariantMap dictionaryRepresentation() const;
    // A whole persistent domain by name (this process's, a suite's or "NSGlobalDomain").
    static QVariantMap persistentDomainForName(const QString& domainName);
    static void setPersistentDomain(const QVariantMap& domain, const QString& domainName);
    static void removePersistentDomainForName(const QString& domainName);

    // The platform's conversions, shared with other readers of property values.
    static std::optional<QString> stringValue(const QVariant& value);
    static qint64 integerValue(const QVariant& value);
    static double doubleValue(const QVariant& value);
    static bool boolValue(const QVariant& value);

    explicit UserDefaults(std::shared_ptr<PreferencesStore> store);

private:
    std::shared_ptr<PreferencesStore> store_;
};

} // namespace platform
