/*
 * Backs PZUserDefaults by sending three families of typed accessors through one set of helpers,
 * each taking a platform defaults pointer that may be null. The standard family passes the
 * platform's standard object. The group family passes the current group pointer. The named family
 * passes whatever the suite cache holds for the name. On a null pointer the helpers skip writes
 * and return value-initialised reads, and they call synchronize after every write. Only
 * setGroupSuite and suiteDefaults add to the cache and only removeSuite takes entries out, so a
 * named suite must be opened through one of those first or its accessors do nothing.
 */
#include "PZKit/Foundation/PZUserDefaults.h"

namespace pz {

namespace {

using platform::UserDefaults;

// Each family resolves its defaults object (none when missing) and hands it here, so the three share one
// body per operation: a write on none does nothing, a read on none gives the platform's absent answer.

template <typename Write>
void write(UserDefaults* defaults, Write&& operation)
{
    // A missing store means no write and no synchronize, so nothing is reported to the caller.
    if (!defaults) {
        return;
    }
    operation(*defaults);
    // Runs once per operation, after the lambda has finished; for setValues this means one
    // synchronize after the whole batch, even when the map is empty.
    defaults->synchronize();
}

template <typename Result, typename Read>
Result read(const UserDefaults* defaults, Read&& operation)
{
    // Result{} value-initialises, so a missing store gives an invalid QVariant, std::nullopt, 0,
    // 0.0f, 0.0 or false, depending on the caller's Result.
    return defaults ? operation(*defaults) : Result {};
}

void setObject(UserDefaults* d, const QVariant& value, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.setObject(value, key); });
}
QVariant object(const UserDefaults* d, const QString& key)
{
    return read<QVariant>(d, [&](const UserDefaults& u) { return u.objectForKey(key); });
}
void removeObject(UserDefaults* d, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.removeObjectForKey(key); });
}
std::optional<QString> string(const UserDefaults* d, const QString& key)
{
    return read<std::optional<QString>>(d, [&](const UserDefaults& u) { return u.stringForKey(key); });
}
std::optional<QVariantList> array(const UserDefaults* d, const QString& key)
{
    return read<std::optional<QVariantList>>(d, [&](const UserDefaults& u) { return u.arrayForKey(key); });
}
std::optional<QVariantMap> dictionary(const UserDefaults* d, const QString& key)
{
    return read<std::optional<QVariantMap>>(d, [&](const UserDefaults& u) { return u.dictionaryForKey(key); });
}
std::optional<QByteArray> data(const UserDefaults* d, const QString& key)
{
    return read<std::optional<QByteArray>>(d, [&](const UserDefaults& u) { return u.dataForKey(key); });
}
void setInteger(UserDefaults* d, qint64 value, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.setInteger(value, key); });
}
qint64 integer(const UserDefaults* d, const QString& key)
{
    return read<qint64>(d, [&](const UserDefaults& u) { return u.integerForKey(key); });
}
void setFloat(UserDefaults* d, float value, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.setFloat(value, key); });
}
float floatValue(const UserDefaults* d, const QString& key)
{
    return read<float>(d, [&](const UserDefaults& u) { return u.floatForKey(key); });
}
void setDouble(UserDefaults* d, double value, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.setDouble(value, key); });
}
double doubleValue(const UserDefaults* d, const QString& key)
{
    return read<double>(d, [&](const UserDefaults& u) { return u.doubleForKey(key); });
}
void setBool(UserDefaults* d, bool value, const QString& key)
{
    write(d, [&](UserDefaults& u) { u.setBool(value, key); });
}
bool boolValue(const UserDefaults* d, const QString& key)
{
    return read<bool>(d, [&](const UserDefaults& u) { return u.boolForKey(key); });
}
void setURL(UserDefaults* d, const std::optional<QUrl>& value, const QString& key)
{
    write(d, [&](UserDefaults& u) {
        // An absent URL goes through setObject with an invalid QVariant rather than through
        // setURL, so both cases share one write and one synchronize.
        if (value) {
            u.setURL(*value, key);
        } else {
            u.setObject(QVariant(), key);
        }
    });
}
std::optional<QUrl> url(const UserDefaults* d, const QString& key)
{
    return read<std::optional<QUrl>>(d, [&](const UserDefaults& u) { return u.URLForKey(key); });
}
void setValues(UserDefaults* d, const QVariantMap& values)
{
    write(d, [&](UserDefaults& u) {
        // QVariantMap iterates in key order, so keys are set in sorted order; a duplicate key
        // cannot occur because the map holds each key once.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            u.setObject(it.value(), it.key());
        }
    });
}

} // namespace

PZUserDefaults& PZUserDefaults::shared()
{
    // Function-local statics are made once, safely against concurrent first uses.
    static PZUserDefaults* instance = new PZUserDefaults();
    return *instance;
}

platform::UserDefaults& PZUserDefaults::standardDefaults() const
{
    // Not cached: each call asks the platform again, so every standard accessor reaches whatever
    // object standard() returns at that moment.
    return UserDefaults::standard();
}

// Standard family.
void PZUserDefaults::set(const QVariant& value, const QString& key) { pz::setObject(&standardDefaults(), value, key); }
// The address of a reference is never null, so the missing-store branches of the helpers never
// apply to this family.
QVariant PZUserDefaults::object(const QString& key) const { return pz::object(&standardDefaults(), key); }
void PZUserDefaults::removeObject(const QString& key) { pz::removeObject(&standardDefaults(), key); }
std::optional<QString> PZUserDefaults::string(const QString& key) const { return pz::string(&standardDefaults(), key); }
std::optional<QVariantList> PZUserDefaults::array(const QString& key) const { return pz::array(&standardDefaults(), key); }
std::optional<QVariantMap> PZUserDefaults::dictionary(const QString& key) const { return pz::dictionary(&standardDefaults(), key); }
std::optional<QByteArray> PZUserDefaults::data(const QString& key) const { return pz::data(&standardDefaults(), key); }
void PZUserDefaults::setInteger(qint64 value, const QString& key) { pz::setInteger(&standardDefaults(), value, key); }
qint64 PZUserDefaults::integer(const QString& key) const { return pz::integer(&standardDefaults(), key); }
void PZUserDefaults::setFloat(float value, const QString& key) { pz::setFloat(&standardDefaults(), value, key); }
float PZUserDefaults::floatForKey(const QString& key) const { return pz::floatValue(&standardDefaults(), key); }
void PZUserDefaults::setDouble(double value, const QString& key) { pz::setDouble(&standardDefaults(), value, key); }
double PZUserDefaults::doubleForKey(const QString& key) const { return pz::doubleValue(&standardDefaults(), key); }
void PZUserDefaults::setBool(bool value, const QString& key) { pz::setBool(&standardDefaults(), value, key); }
bool PZUserDefaults::boolForKey(const QString& key) const { return pz::boolValue(&standardDefaults(), key); }
void PZUserDefaults::setURL(const std::optional<QUrl>& value, const QString& key) { pz::setURL(&standardDefaults(), value, key); }
std::optional<QUrl> PZUserDefaults::url(const QString& key) const { return pz::url(&standardDefaults(), key); }
void PZUserDefaults::setValues(const QVariantMap& values) { pz::setValues(&standardDefaults(), values); }

// Suite management.
void PZUserDefaults::setGroupSuite(const QString& suiteName)
{
    // An empty name returns at once, leaving both the current group suite and the cache as they
    // were.
    if (suiteName.isEmpty()) {
        return;
    }
    // Always a new object, even when the cache holds one for this name.
    groupDefaults_ = UserDefaults::suite(suiteName);
    if (groupDefaults_) {
        // Replaces any earlier cache entry for this name. Holders of the old object keep it alive
        // through their own shared pointers.
        groupDefaultsDict_[suiteName] = groupDefaults_;
    } else {
        // A refused name is also dropped from the cache, so named accessors for it stop working
        // too.
        groupDefaultsDict_.erase(suiteName);
    }
}

PZUserDefaults::Defaults PZUserDefaults::suiteDefaults(const QString& suiteName)
{
    // Unlike removeSuite and cachedSuiteDefaults, this checks for an empty name and returns before
    // looking at the cache.
    if (suiteName.isEmpty()) {
        return nullptr;
    }
    if (auto found = groupDefaultsDict_.find(suiteName); found != groupDefaultsDict_.end()) {
        return found->second;
    }
    // Reached only on a cache miss. A refusal is not cached, so the next call with the same name
    // asks the platform again.
    auto opened = UserDefaults::suite(suiteName);
    if (opened) {
        groupDefaultsDict_[suiteName] = opened;
    }
    return opened;
}

void PZUserDefaults::removeSuite(const QString& suiteName)
{
    auto found = groupDefaultsDict_.find(suiteName);
    if (found == groupDefaultsDict_.end()) {
        return;
    }
    // The shared pointer is copied before erasing the entry, so it can still be compared with the
    // current group afterwards.
    const Defaults removed = found->second;
    groupDefaultsDict_.erase(found);
    // The comparison is by pointer identity. A current group set through setGroupDefaults, or
    // opened earlier for another name, stays in place.
    if (removed == groupDefaults_) {
        groupDefaults_.reset();
    }
}

PZUserDefaults::Defaults PZUserDefaults::cachedSuiteDefaults(const QString& suiteName) const
{
    // A pure lookup: an unknown name, including an empty one, gives nullptr and leaves the cache
    // unchanged.
    auto found = groupDefaultsDict_.find(suiteName);
    return found == groupDefaultsDict_.end() ? nullptr : found->second;
}

platform::UserDefaults* PZUserDefaults::cached(const QString& suiteName) const
{
    // The returned shared pointer is a temporary, but the map entry still owns the object, so the
    // raw pointer stays valid until that entry is replaced or removed.
    return cachedSuiteDefaults(suiteName).get();
}

// Group family.
void PZUserDefaults::groupSet(const QVariant& value, const QString& key) { pz::setObject(groupDefaults_.get(), value, key); }
// Every group accessor reads groupDefaults_ at call time, so setGroupSuite, setGroupDefaults and
// removeSuite change the target of the calls that follow.
QVariant PZUserDefaults::groupObject(const QString& key) const { return pz::object(groupDefaults_.get(), key); }
void PZUserDefaults::groupRemoveObject(const QString& key) { pz::removeObject(groupDefaults_.get(), key); }
std::optional<QString> PZUserDefaults::groupString(const QString& key) const { return pz::string(groupDefaults_.get(), key); }
std::optional<QVariantList> PZUserDefaults::groupArray(const QString& key) const { return pz::array(groupDefaults_.get(), key); }
std::optional<QVariantMap> PZUserDefaults::groupDictionary(const QString& key) const { return pz::dictionary(groupDefaults_.get(), key); }
std::optional<QByteArray> PZUserDefaults::groupData(const QString& key) const { return pz::data(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetInteger(qint64 value, const QString& key) { pz::setInteger(groupDefaults_.get(), value, key); }
qint64 PZUserDefaults::groupInteger(const QString& key) const { return pz::integer(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetFloat(float value, const QString& key) { pz::setFloat(groupDefaults_.get(), value, key); }
float PZUserDefaults::groupFloat(const QString& key) const { return pz::floatValue(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetDouble(double value, const QString& key) { pz::setDouble(groupDefaults_.get(), value, key); }
double PZUserDefaults::groupDouble(const QString& key) const { return pz::doubleValue(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetBool(bool value, const QString& key) { pz::setBool(groupDefaults_.get(), value, key); }
bool PZUserDefaults::groupBool(const QString& key) const { return pz::boolValue(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetURL(const std::optional<QUrl>& value, const QString& key) { pz::setURL(groupDefaults_.get(), value, key); }
std::optional<QUrl> PZUserDefaults::groupURL(const QString& key) const { return pz::url(groupDefaults_.get(), key); }
void PZUserDefaults::groupSetValues(const QVariantMap& values) { pz::setValues(groupDefaults_.get(), values); }

// Named-suite family.
void PZUserDefaults::set(const QVariant& value, const QString& suiteName, const QString& key) { pz::setObject(cached(suiteName), value, key); }
// These go through cached(), never suiteDefaults(), so a name that has not been opened yet gives
// default reads and ignored writes instead of opening a suite.
QVariant PZUserDefaults::object(const QString& suiteName, const QString& key) const { return pz::object(cached(suiteName), key); }
void PZUserDefaults::removeObject(const QString& suiteName, const QString& key) { pz::removeObject(cached(suiteName), key); }
std::optional<QString> PZUserDefaults::string(const QString& suiteName, const QString& key) const { return pz::string(cached(suiteName), key); }
std::optional<QVariantList> PZUserDefaults::array(const QString& suiteName, const QString& key) const { return pz::array(cached(suiteName), key); }
std::optional<QVariantMap> PZUserDefaults::dictionary(const QString& suiteName, const QString& key) const { return pz::dictionary(cached(suiteName), key); }
std::optional<QByteArray> PZUserDefaults::data(const QString& suiteName, const QString& key) const { return pz::data(cached(suiteName), key); }
void PZUserDefaults::setInteger(qint64 value, const QString& suiteName, const QString& key) { pz::setInteger(cached(suiteName), value, key); }
qint64 PZUserDefaults::integer(const QString& suiteName, const QString& key) const { return pz::integer(cached(suiteName), key); }
void PZUserDefaults::setFloat(float value, const QString& suiteName, const QString& key) { pz::setFloat(cached(suiteName), value, key); }
float PZUserDefaults::floatForKey(const QString& suiteName, const QString& key) const { return pz::floatValue(cached(suiteName), key); }
void PZUserDefaults::setDouble(double value, const QString& suiteName, const QString& key) { pz::setDouble(cached(suiteName), value, key); }
double PZUserDefaults::doubleForKey(const QString& suiteName, const QString& key) const { return pz::doubleValue(cached(suiteName), key); }
void PZUserDefaults::setBool(bool value, const QString& suiteName, const QString& key) { pz::setBool(cached(suiteName), value, key); }
bool PZUserDefaults::boolForKey(const QString& suiteName, const QString& key) const { return pz::boolValue(cached(suiteName), key); }
void PZUserDefaults::setURL(const std::optional<QUrl>& value, const QString& suiteName, const QString& key) { pz::setURL(cached(suiteName), value, key); }
std::optional<QUrl> PZUserDefaults::url(const QString& suiteName, const QString& key) const { return pz::url(cached(suiteName), key); }
void PZUserDefaults::setValues(const QVariantMap& values, const QString& suiteName) { pz::setValues(cached(suiteName), values); }

} // namespace pz
