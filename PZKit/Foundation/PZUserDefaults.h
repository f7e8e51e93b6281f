#pragma once

// The kit's settings store: typed reads and writes on the standard defaults, on one current application-group
// suite, and on further named suites kept in a cache. Every write is synchronised at once, so that a peer
// process reading the suite sees it. Use it through shared(), from the main thread.

#include "Platform/Foundation/UserDefaults.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace pz {

class PZUserDefaults {
public:
    using Defaults = std::shared_ptr<platform::UserDefaults>;

    static PZUserDefaults& shared();

    // Tests may make their own store; the program uses shared().
    PZUserDefaults() = default;
    PZUserDefaults(const PZUserDefaults&) = delete;
    PZUserDefaults& operator=(const PZUserDefaults&) = delete;

    // Fetched from the platform at each call.
    platform::UserDefaults& standardDefaults() const;

    // Standard defaults. An invalid QVariant (or an absent URL) removes the key.
    void set(const QVariant& value, const QString& key);
    QVariant object(const QString& key) const;
    void removeObject(const QString& key);
    std::optional<QString> string(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    void setInteger(qint64 value, const QString& key);
    qint64 integer(const QString& key) const;
    void setFloat(float value, const QString& key);
    float floatForKey(const QString& key) const;
    void setDouble(double value, const QString& key);
    double doubleForKey(const QString& key) const;
    void setBool(bool value, const QString& key);
    bool boolForKey(const QString& key) const;
    void setURL(const std::optional<QUrl>& value, const QString& key);
    std::optional<QUrl> url(const QString& key) const;
    void setValues(const QVariantMap& values);

    // The current group suite; none until setGroupSuite() succeeds.
    Defaults groupDefaults() const { return groupDefaults_; }
    void setGroupDefaults(Defaults defaults) { groupDefaults_ = std::move(defaults); }
    // Opens a new object for the name (empty names are ignored), makes it current and caches it.
    void setGroupSuite(const QString& suiteName);

    // Current group suite; without one, writes do nothing and reads give absent, 0, 0.0 or false.
    void groupSet(const QVariant& value, const QString& key);
    QVariant groupObject(const QString& key) const;
    void groupRemoveObject(const QString& key);
    std::optional<QString> groupString(const QString& key) const;
    std::optional<QVariantList> groupArray(const QString& key) const;
    std::optional<QVariantMap> groupDictionary(const QString& key) const;
    std::optional<QByteArray> groupData(const QString& key) const;
    void groupSetInteger(qint64 value, const QString& key);
    qint64 groupInteger(const QString& key) const;
    void groupSetFloat(float value, const QString& key);
    float groupFloat(const QString& key) const;
    void groupSetDouble(double value, const QString& key);
    double groupDouble(const QString& key) const;
    void groupSetBool(bool value, const QString& key);
    bool groupBool(const QString& key) const;
    void groupSetURL(const std::optional<QUrl>& value, const QString& key);
    std::optional<QUrl> groupURL(const QString& key) const;
    void groupSetValues(const QVariantMap& values);

    // The cached suite of the name, else a newly opened one (cached on success); nullptr when refused.
    Defaults suiteDefaults(const QString& suiteName);
    // Drops the name from the cache, and the current group suite when it is that very object.
    void removeSuite(const QString& suiteName);
    // The cached suite of the name; never opens one.
    Defaults cachedSuiteDefaults(const QString& suiteName) const;

    // Named suites, only those already in the cache; others behave as a missing group suite.
    void set(const QVariant& value, const QString& suiteName, const QString& key);
    QVariant object(const QString& suiteName, const QString& key) const;
    void removeObject(const QString& suiteName, const QString& key);
    std::optional<QString> string(const QString& suiteName, const QString& key) const;
    std::optional<QVariantList> array(const QString& suiteName, const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& suiteName, const QString& key) const;
    std::optional<QByteArray> data(const QString& suiteName, const QString& key) const;
    void setInteger(qint64 value, const QString& suiteName, const QString& key);
    qint64 integer(const QString& suiteName, const QString& key) const;
    void setFloat(float value, const QString& suiteName, const QString& key);
    float floatForKey(const QString& suiteName, const QString& key) const;
    void setDouble(double value, const QString& suiteName, const QString& key);
    double doubleForKey(const QString& suiteName, const QString& key) const;
    void setBool(bool value, const QString& suiteName, const QString& key);
    bool boolForKey(const QString& suiteName, const QString& key) const;
    void setURL(const std::optional<QUrl>& value, const QString& suiteName, const QString& key);
    std::optional<QUrl> url(const QString& suiteName, const QString& key) const;
    void setValues(const QVariantMap& values, const QString& suiteName);

private:
    platform::UserDefaults* cached(const QString& suiteName) const;

    Defaults groupDefaults_;
    std::map<QString, Defaults> groupDefaultsDict_;
};

} // namespace pz
