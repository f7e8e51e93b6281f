#include "Platform/Foundation/Locale.h"

#include <unicode/locid.h>

#include <mutex>

namespace platform {

namespace {

std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<QString>& currentOverride()
{
    static std::optional<QString> identifier;
    return identifier;
}

// A POSIX locale name ("de_DE.UTF-8@euro") as a locale identifier; empty for an unset variable.
QString fromPosixName(QString name)
{
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        name.truncate(at);
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name == QLatin1String("C") || name == QLatin1String("POSIX")) {
        return QStringLiteral("en_US_POSIX");
    }
    return name;
}

} // namespace

Locale::Locale(const QString& identifier)
{
    const qsizetype at = identifier.indexOf(QLatin1Char('@'));
    QString name = at >= 0 ? identifier.left(at) : identifier;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    identifier_ = at >= 0 ? name + identifier.mid(at) : name;
}

Locale Locale::current()
{
    {
        std::lock_guard lock(overrideMutex());
        if (currentOverride()) {
            return Locale(*currentOverride());
        }
    }
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString name = fromPosixName(qEnvironmentVariable(variable));
        if (!name.isEmpty()) {
            return Locale(name);
        }
    }
    return Locale(QStringLiteral("en_US_POSIX"));
}

void Locale::setCurrent(const std::optional<QString>& identifier)
{
    std::lock_guard lock(overrideMutex());
    currentOverride() = identifier;
}

std::string Locale::icuName() const
{
    return identifier_.toStdString();
}

std::optional<QString> Locale::languageCode() const
{
    const icu::Locale locale(icuName().c_str());
    const QString language = QString::fromLatin1(locale.getLanguage());
    if (locale.isBogus() || language.isEmpty()) {
        return std::nullopt;
    }
    return language;
}

std::optional<QString> Locale::regionCode() const
{
    const icu::Locale locale(icuName().c_str());
    const QString region = QString::fromLatin1(locale.getCountry());
    if (locale.isBogus() || region.isEmpty()) {
        return std::nullopt;
    }
    return region;
}

} // namespace platform
