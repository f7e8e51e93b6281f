#include "Platform/Foundation/Locale.h"

#include "Platform/Foundation/LockedValue.h"

#include <unicode/locid.h>

namespace platform {

namespace {

LockedValue<std::optional<QString>>& currentOverride()
{
    static LockedValue<std::optional<QString>> identifier;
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

std::optional<QString> nonEmpty(const char* code)
{
    const QString text = QString::fromLatin1(code);
    return text.isEmpty() ? std::nullopt : std::optional(text);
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
    if (const std::optional<QString> chosen = currentOverride().get()) {
        return Locale(*chosen);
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
    currentOverride().set(identifier);
}

std::string Locale::icuName() const
{
    return identifier_.toStdString();
}

std::optional<QString> Locale::languageCode() const
{
    const icu::Locale locale(icuName().c_str());
    return locale.isBogus() ? std::nullopt : nonEmpty(locale.getLanguage());
}

std::optional<QString> Locale::regionCode() const
{
    const icu::Locale locale(icuName().c_str());
    return locale.isBogus() ? std::nullopt : nonEmpty(locale.getCountry());
}

} // namespace platform
