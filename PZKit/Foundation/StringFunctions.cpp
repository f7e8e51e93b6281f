#include "PZKit/Foundation/StringFunctions.h"

#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/StringDrawing.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/StrictUTF8.h"
#include "Platform/Foundation/Task.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pz {

namespace {

// The scalar that starts at index, and where the next one starts (a lone surrogate is a scalar of its own).
char32_t scalarAt(const QString& text, qsizetype index, qsizetype* next)
{
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *next = index + 2;
        return QChar::surrogateToUcs4(first, text[index + 1]);
    }
    *next = index + 1;
    return first.unicode();
}

// The scalar that ends just before end, and where it starts.
char32_t scalarBefore(const QString& text, qsizetype end, qsizetype* start)
{
    const QChar last = text[end - 1];
    if (last.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate()) {
        *start = end - 2;
        return QChar::surrogateToUcs4(text[end - 2], last);
    }
    *start = end - 1;
    return last.unicode();
}

// zsh joins its positional parameters back into the text ((j::)), splits it into words by its own quoting
// rules ((z), newlines as plain white space) and removes one level of quotes ((Q)); the words are never
// expanded, substituted or globbed, and print -r leaves backslashes alone. emulate and noglob guard against
// options set in /etc/zshenv, which -f still reads.
const QString splitScript = QStringLiteral("emulate -R zsh; setopt noglob; print -r -l -- ${(Q)${(Z+n+)${(j::)@}}}");

// Linux takes no single argument longer than 128 KiB, so a long text travels in pieces that zsh joins. A piece
// of this many UTF-16 units stays below that in UTF-8, and never ends inside a surrogate pair.
QStringList textPieces(const QString& text)
{
    constexpr qsizetype pieceUnits = 32 * 1024;
    QStringList pieces;
    qsizetype start = 0;
    do {
        qsizetype end = std::min(text.size(), start + pieceUnits);
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            --end;
        pieces << text.mid(start, end - start);
        start = end;
    } while (start < text.size());
    return pieces;
}

} // namespace

QString localized(const QString& key)
{
    const auto bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QString()) : key;
}

QString localized(const QString& key, const QString& comment)
{
    Q_UNUSED(comment);
    return localized(key);
}

QSizeF textSize(const QString& text, const platform::Font& font, double maxWidth)
{
    return platform::StringDrawing::boundingRect(text, QSizeF(maxWidth, std::numeric_limits<double>::max()),
        platform::StringDrawingOption::usesLineFragmentOrigin, font)
        .size();
}

QString trimmingLeadingCharacters(const QString& text, const platform::CharacterSet& set)
{
    qsizetype index = 0;
    while (index < text.size()) {
        qsizetype next = 0;
        if (!set.contains(scalarAt(text, index, &next)))
            return text.mid(index);
        index = next;
    }
    return QString();
}

QString trimmingTrailingCharacters(const QString& text, const platform::CharacterSet& set)
{
    qsizetype end = text.size();
    while (end > 0) {
        qsizetype start = 0;
        if (!set.contains(scalarBefore(text, end, &start)))
            return text.left(end);
        end = start;
    }
    return QString();
}

QString trimmingLeadingWhitespace(const QString& text)
{
    return trimmingLeadingCharacters(text, platform::CharacterSet::whitespaces());
}

QString trimmingTrailingWhitespace(const QString& text)
{
    return trimmingTrailingCharacters(text, platform::CharacterSet::whitespaces());
}

QString trimmingTrailingWhitespaceAndNewlines(const QString& text)
{
    return trimmingTrailingCharacters(text, platform::CharacterSet::whitespacesAndNewlines());
}

QString substring(const QString& text, platform::Range range)
{
    return text.mid(range.location, range.length);
}

QString substringFrom(const QString& text, qsizetype position)
{
    return text.mid(position);
}

QString substringTo(const QString& text, qsizetype position)
{
    return text.left(position);
}

QList<platform::Range> regexRanges(
    const QString& text, const QString& pattern, platform::RegularExpressionOptions options)
{
    QList<platform::Range> result;
    const auto expression = platform::RegularExpression::make(pattern, options);
    if (!expression)
        return result;
    for (const auto& match : expression->matches(text))
        result += match.ranges();
    return result;
}

QList<platform::Range> ranges(const QString& text, const QString& of)
{
    return regexRanges(text, platform::RegularExpression::escapedPattern(of));
}

bool matches(const QString& text, const QString& regex)
{
    const auto predicate = platform::Predicate::withFormat(QStringLiteral("SELF MATCHES %@"), { regex });
    return predicate && predicate->evaluateWithObject(text);
}

QString shellQuoted(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList parseFilePaths(const QString& text)
{
    // An argument cannot carry a NUL, and no path holds one.
    if (text.contains(QChar(u'\0')))
        return {};
    platform::Task task;
    task.setExecutablePath(QStringLiteral("/bin/zsh"));
    // After -c: the script, the name zsh gives itself ($0), and the text as $1 (and on, when it is long).
    task.setArguments(QStringList { QStringLiteral("-f"), QStringLiteral("-c"), splitScript, QStringLiteral("zsh") }
        + textPieces(text));
    task.setStandardOutput(platform::Task::Stream::Pipe);
    task.setStandardError(platform::Task::Stream::NullDevice);
    QString error;
    if (!task.launch(&error)) {
        const QByteArray line = "parseFilePaths error: " + error.toUtf8() + "\n";
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
        return {};
    }
    task.waitUntilExit();
    const QByteArray output = task.readStandardOutput();
    if (!task.succeeded())
        return {};
    const QString decoded = platform::StrictUTF8::decode(output).value_or(QString());
    return decoded.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString pathExtension(const QString& path)
{
    return platform::PathUtilities::pathExtension(path);
}

QString lastPathComponent(const QString& path)
{
    return platform::PathUtilities::lastPathComponent(path);
}

QString deletingPathExtension(const QString& path)
{
    return platform::PathUtilities::stringByDeletingPathExtension(path);
}

QString deletingLastPathComponent(const QString& path)
{
    return platform::PathUtilities::stringByDeletingLastPathComponent(path);
}

QStringList pathComponents(const QString& path)
{
    return platform::PathUtilities::pathComponents(path);
}

QString resolvingSymlinksInPath(const QString& path)
{
    return platform::PathUtilities::stringByResolvingSymlinksInPath(path);
}

QString appendingPathComponent(const QString& path, const QString& component)
{
    return platform::PathUtilities::stringByAppendingPathComponent(path, component);
}

std::optional<QString> appendingPathExtension(const QString& path, const QString& extension)
{
    return platform::PathUtilities::stringByAppendingPathExtension(path, extension);
}

QUrl asFileURL(const QString& path)
{
    return platform::FileURL::fileURLWithPath(path);
}

std::optional<QUrl> asURL(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace pz
