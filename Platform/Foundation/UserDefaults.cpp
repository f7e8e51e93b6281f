#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/ExactNumber.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PreferencesStore.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <mutex>

namespace platform {

namespace {

std::mutex& standardMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString standardDomainName()
{
    const auto bundle = Bundle::main();
    const auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
    if (identifier && !identifier->isEmpty()) {
        return *identifier;
    }
    return ProcessInfo::shared().processName();
}

bool isReverseDnsName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
    return name.size() <= 200 && pattern.match(name).hasMatch();
}

std::shared_ptr<PreferencesStore> storeForDomain(const QString& domainName)
{
    const QString path = UserDefaults::filePathForDomain(domainName);
    return path.isEmpty() ? nullptr : PreferencesStore::forDomain(domainName, path);
}

std::shared_ptr<PreferencesStore> globalStore()
{
    return storeForDomain(QString::fromLatin1(UserDefaults::globalDomainName));
}

bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isRealType(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Skips leading white space (line breaks included) and returns the index of the first other character.
qsizetype skipSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    return i;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading decimal integer of a text, as the platform's integerValue reads it; clamps on overflow.
qint64 leadingInteger(const QString& text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const quint64 bound = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const quint64 digit = quint64(text[i].unicode() - u'0');
        if (value > (bound - digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 + digit;
        }
    }
    if (overflow) {
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return negative ? qint64(0 - value) : qint64(value);
}

// The leading decimal number of a text (sign, digits, fraction, exponent), as the platform's doubleValue reads it.
double leadingReal(const QString& text)
{
    qsizetype i = skipSpace(text);
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        if (j < text.size() && isAsciiDigit(text[j])) {
            while (j < text.size() && isAsciiDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    const QByteArray number = text.mid(start, i - start).toLatin1();
    return std::strtod(number.constData(), nullptr);
}

bool textBoolValue(const QString& text)
{
    qsizetype i = skipSpace(text);
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    while (i < text.size() && text[i] == u'0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

QString abbreviateHome(const QString& path)
{
    const QString home = ProcessInfo::shared().homeDirectory();
    if (!home.isEmpty() && home != QStringLiteral("/")) {
        if (path == home) {
            return QStringLiteral("~");
        }
        if (path.startsWith(home + u'/')) {
            return u'~' + path.mid(home.size());
        }
    }
    return path;
}

QString expandHome(const QString& path)
{
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/"))) {
        return ProcessInfo::shared().homeDirectory() + path.mid(1);
    }
    return path;
}

} // namespace

UserDefaults::UserDefaults(std::shared_ptr<PreferencesStore> store)
    : store_(std::move(store))
{
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* object = new UserDefaults(nullptr);
    // The domain follows the main bundle, which tests may replace.
    const QString name = standardDomainName();
    std::lock_guard lock(standardMutex());
    if (!object->store_ || object->store_->domainName() != name) {
        object->store_ = storeForDomain(name);
    }
    return *object;
}

UserDefaults& UserDefaults::global()
{
    static UserDefaults* object = new UserDefaults(nullptr);
    std::lock_guard lock(standardMutex());
    if (!object->store_) {
        object->store_ = globalStore();
    }
    return *object;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& suiteName)
{
    if (!isValidSuiteName(suiteName)) {
        return nullptr;
    }
    auto store = storeForDomain(suiteName);
    return store ? std::make_shared<UserDefaults>(std::move(store)) : nullptr;
}

bool UserDefaults::isValidSuiteName(const QString& suiteName)
{
    if (suiteName.isEmpty() || suiteName == QLatin1String(globalDomainName) || !isReverseDnsName(suiteName)) {
        return false;
    }
    const auto bundle = Bundle::main();
    const auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
    return !identifier || *identifier != suiteName;
}

QString UserDefaults::filePathForDomain(const QString& domainName)
{
    // A sandboxed process keeps its own domain in its container; the global domain and group containers
    // stay in the user's home folder, shared with every other process.
    const QString home = ProcessInfo::shared().userHomeDirectory();
    const QString preferences = ProcessInfo::shared().homeDirectory() + QStringLiteral("/Library/Preferences/");
    if (domainName == QLatin1String(globalDomainName)) {
        return home + QStringLiteral("/Library/Preferences/.GlobalPreferences.plist");
    }
    if (domainName.isEmpty() || domainName.contains(u'/') || domainName.startsWith(u'.')) {
        return {};
    }
    if (domainName == standardDomainName()) {
        return preferences + domainName + QStringLiteral(".plist");
    }
    if (!isReverseDnsName(domainName)) {
        return {};
    }
    return home + QStringLiteral("/Library/Group Containers/") + domainName + QStringLiteral("/Library/Preferences/")
        + domainName + QStringLiteral(".plist");
}

void UserDefaults::resetAll()
{
    PreferencesStore::forgetAll();
    UserDefaults& ownDomain = standard();
    UserDefaults& globalDomain = global();
    std::lock_guard lock(standardMutex());
    // The objects stay (callers may hold them); they pick up fresh stores on their next use.
    ownDomain.store_.reset();
    globalDomain.store_.reset();
}

QString UserDefaults::domainName() const
{
    return store_ ? store_->domainName() : QString();
}

QString UserDefaults::filePath() const
{
    return store_ ? store_->filePath() : QString();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (!store_) {
        return {};
    }
    QVariant value = store_->value(key);
    if (value.isValid() || store_->domainName() == QLatin1String(globalDomainName)) {
        return value;
    }
    const auto global = globalStore();
    return global ? global->value(key) : QVariant();
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    return stringValue(objectForKey(key));
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        return value.toList();
    }
    return std::nullopt;
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QVariantMap) {
        return value.toMap();
    }
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QByteArray) {
        return value.toByteArray();
    }
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString& key) const
{
    const auto list = arrayForKey(key);
    if (!list) {
        return std::nullopt;
    }
    QStringList result;
    for (const QVariant& item : *list) {
        if (item.metaType().id() != QMetaType::QString) {
            return std::nullopt;
        }
        result << item.toString();
    }
    return result;
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return integerValue(objectForKey(key));
}

float UserDefaults::floatForKey(const QString& key) const
{
    return float(doubleValue(objectForKey(key)));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return doubleValue(objectForKey(key));
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return boolValue(objectForKey(key));
}

std::optional<QUrl> UserDefaults::URLForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QByteArray) {
        const QUrl url = QUrl::fromEncoded(value.toByteArray(), QUrl::StrictMode);
        return url.isValid() && !url.scheme().isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
    }
    if (value.metaType().id() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A path (the platform's form for file URLs), or a URL written as text by another writer.
    if (!text.startsWith(u'/') && !text.startsWith(u'~') && text.contains(QStringLiteral("://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            return url;
        }
    }
    return QUrl::fromLocalFile(expandHome(text));
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!store_) {
        return;
    }
    if (!value.isValid() || value.isNull()) {
        store_->setValue(key, QVariant());
        return;
    }
    const QVariant stored = PropertyList::normalize(value);
    if (stored.isValid()) {
        store_->setValue(key, stored);
    }
}

void UserDefaults::setURL(const QUrl& value, const QString& key)
{
    if (!value.isValid() || value.isEmpty()) {
        removeObjectForKey(key);
    } else if (value.isLocalFile()) {
        // File URLs are kept as paths, shortened under the home folder, as the platform keeps them.
        setObject(abbreviateHome(value.toLocalFile()), key);
    } else {
        setObject(value.toEncoded(), key);
    }
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    setObject(QVariant(), key);
}

bool UserDefaults::synchronize()
{
    return store_ && store_->synchronize();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    if (!store_) {
        return {};
    }
    QVariantMap result;
    if (store_->domainName() != QLatin1String(globalDomainName)) {
        if (const auto global = globalStore()) {
            result = global->values();
        }
    }
    const QVariantMap own = store_->values();
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        result.insert(it.key(), it.value());
    }
    return result;
}

QVariantMap UserDefaults::persistentDomainForName(const QString& domainName)
{
    const auto store = storeForDomain(domainName);
    return store ? store->values() : QVariantMap();
}

void UserDefaults::setPersistentDomain(const QVariantMap& domain, const QString& domainName)
{
    const auto store = storeForDomain(domainName);
    const QVariant stored = PropertyList::normalize(domain);
    if (store && stored.isValid()) {
        store->replaceAll(stored.toMap());
    }
}

void UserDefaults::removePersistentDomainForName(const QString& domainName)
{
    if (const auto store = storeForDomain(domainName)) {
        store->removeAll();
    }
}

std::optional<QString> UserDefaults::stringValue(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString) {
        return value.toString();
    }
    if (type == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (isIntegerType(type)) {
        return type == QMetaType::ULongLong || type == QMetaType::ULong ? QString::number(value.toULongLong())
                                                                        : QString::number(value.toLongLong());
    }
    if (isRealType(type)) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

qint64 UserDefaults::integerValue(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    if (isIntegerType(type)) {
        return value.toLongLong();
    }
    if (isRealType(type)) {
        return ExactNumber::saturated<qint64>(value.toDouble());
    }
    if (type == QMetaType::QString) {
        return leadingInteger(value.toString());
    }
    return 0;
}

double UserDefaults::doubleValue(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (isIntegerType(type) || isRealType(type)) {
        return value.toDouble();
    }
    if (type == QMetaType::QString) {
        return leadingReal(value.toString());
    }
    return 0.0;
}

bool UserDefaults::boolValue(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Bool) {
        return value.toBool();
    }
    if (isIntegerType(type)) {
        return value.toLongLong() != 0;
    }
    if (isRealType(type)) {
        return value.toDouble() != 0.0;
    }
    if (type == QMetaType::QString) {
        return textBoolValue(value.toString());
    }
    return false;
}

} // namespace platform
