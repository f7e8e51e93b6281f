#pragma once

// A locale (NSLocale): an identifier such as "en_US", "de_DE" or "en_US_POSIX", with its language and region.
// The current locale is read at each call: the one tests set, else the environment (LC_ALL, LC_MESSAGES, LANG,
// as the C library reads them; "C" and "POSIX" are "en_US_POSIX"). A value type, safe to use from any thread.

#include <QString>

#include <optional>
#include <string>

namespace platform {

class Locale {
public:
    // The identifier as given, without a code set ("de_DE.UTF-8" is "de_DE"); "-" separators become "_".
    explicit Locale(const QString& identifier);

    static Locale current();
    // Tests: the current locale from now on; none returns to the environment's.
    static void setCurrent(const std::optional<QString>& identifier);

    QString identifier() const { return identifier_; }
    // "en" of "en_US"; none when the identifier names no language.
    std::optional<QString> languageCode() const;
    // "US" of "en_US"; none when the identifier names no region ("en", "zh_Hans").
    std::optional<QString> regionCode() const;

    // The name ICU knows the locale by (keywords such as "@calendar=buddhist" kept).
    std::string icuName() const;

    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

private:
    QString identifier_;
};

} // namespace platform
