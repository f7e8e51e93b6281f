#pragma once

// The kit's functions on texts: localisation through the main bundle, the size of a text in a font, trimming
// at either end, substrings by position, regular-expression ranges, shell quoting, the splitting of a
// shell-style list of paths by zsh, and the platform's path and URL conversions. Each works on the text it is
// given and keeps nothing; all are safe from any thread. Positions and lengths count UTF-16 code units.

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Range.h"
#include "Platform/Foundation/RegularExpression.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {
class Font;
}

namespace pz {

// The main bundle's string for the key in its default table; the key itself when the table lacks it. The
// comment is for translators only.
QString localized(const QString& key);
QString localized(const QString& key, const QString& comment);

// The size of the text drawn in the font, wrapped at maxWidth with no limit on the height, fractions kept.
// The greatest finite width (as any width Qt's layout cannot take) measures without a limit.
QSizeF textSize(const QString& text, const platform::Font& font, double maxWidth);

// Trimming scans Unicode scalars; a member of the set is trimmed. Empty when every scalar is a member.
QString trimmingLeadingCharacters(const QString& text, const platform::CharacterSet& set);
QString trimmingTrailingCharacters(const QString& text, const platform::CharacterSet& set);
// Spaces and tabs, not line breaks.
QString trimmingLeadingWhitespace(const QString& text);
QString trimmingTrailingWhitespace(const QString& text);
QString trimmingTrailingWhitespaceAndNewlines(const QString& text);

// Callers keep positions inside the text; beyond it they are clamped to the text.
QString substring(const QString& text, platform::Range range);
QString substringFrom(const QString& text, qsizetype position);
QString substringTo(const QString& text, qsizetype position);

// Every match in the whole text, in order, as one flat list: the whole match's range, then one per capture
// group (a group that took no part at NotFound). Empty when the pattern does not compile.
QList<platform::Range> regexRanges(
    const QString& text, const QString& pattern, platform::RegularExpressionOptions options = 0);
// Every occurrence of the needle taken literally.
QList<platform::Range> ranges(const QString& text, const QString& of);
// The whole text matches the pattern (the platform predicate "SELF MATCHES %@"); false for a bad pattern.
bool matches(const QString& text, const QString& regex);

// One single-quoted shell word: "it's" gives 'it'\''s', the empty text ''.
QString shellQuoted(const QString& text);
// The words of a shell-style list of paths, split by zsh with its quoting rules (quotes and backslash escapes
// removed) and without any expansion: the text reaches zsh only as data, so nothing in it runs. Blocks until
// zsh has ended. Empty when zsh cannot start (reported on standard output), fails, or prints no valid UTF-8.
QStringList parseFilePaths(const QString& text);

QString pathExtension(const QString& path);
QString lastPathComponent(const QString& path);
QString deletingPathExtension(const QString& path);
QString deletingLastPathComponent(const QString& path);
QStringList pathComponents(const QString& path);
QString resolvingSymlinksInPath(const QString& path);
QString appendingPathComponent(const QString& path, const QString& component);
// None where the platform refuses the extension.
std::optional<QString> appendingPathExtension(const QString& path, const QString& extension);
QUrl asFileURL(const QString& path);
// None when the text is not a valid URL.
std::optional<QUrl> asURL(const QString& text);

} // namespace pz
