#include "Platform/Foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

uint32_t icuFlags(RegularExpressionOptions options)
{
    uint32_t flags = 0;
    if (options & RegularExpressionOption::caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpressionOption::allowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & RegularExpressionOption::ignoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & RegularExpressionOption::dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & RegularExpressionOption::anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & RegularExpressionOption::useUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpressionOption::useUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// A read-only view of the text for ICU; the text must outlive it.
icu::UnicodeString view(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

bool fitsICU(const QString& text)
{
    return text.size() <= std::numeric_limits<int32_t>::max();
}

} // namespace

std::optional<RegularExpression> RegularExpression::make(
    const QString& pattern, RegularExpressionOptions options, QString* error)
{
    if (!fitsICU(pattern)) {
        if (error)
            *error = QStringLiteral("pattern too long");
        return std::nullopt;
    }
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    // compile() copies the pattern, so a view is enough.
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(view(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error) {
            *error = QStringLiteral("%1 at offset %2")
                         .arg(QString::fromLatin1(u_errorName(status)))
                         .arg(parseError.offset);
        }
        return std::nullopt;
    }
    RegularExpression expression;
    expression.pattern_ = pattern;
    expression.options_ = options;
    expression.compiled_ = std::make_shared<const Compiled>(Compiled { std::move(compiled) });
    return expression;
}

QString RegularExpression::escapedPattern(const QString& text)
{
    static const QString metacharacters = QStringLiteral("\\*?+[](){}^$|./");
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (metacharacters.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

qsizetype RegularExpression::numberOfCaptureGroups() const
{
    // Only a matcher tells the number of groups; an empty input is enough.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString empty;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(empty, status));
    return U_SUCCESS(status) && matcher ? matcher->groupCount() : 0;
}

QList<TextCheckingResult> RegularExpression::find(
    const QString& text, MatchingOptions options, Range range, qsizetype limit) const
{
    QList<TextCheckingResult> results;
    if (!fitsICU(text) || range.location < 0 || range.length < 0 || range.location > text.size()
        || range.length > text.size() - range.location) {
        return results;
    }
    const icu::UnicodeString input = view(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return results;
    matcher->region(range.location, range.end(), status);
    matcher->useTransparentBounds(options & MatchingOption::withTransparentBounds);
    matcher->useAnchoringBounds(!(options & MatchingOption::withoutAnchoringBounds));
    const int32_t groups = matcher->groupCount();
    // Anchored: each match must begin where the search began or where the previous match ended.
    qint64 expectedStart = range.location;
    while (limit < 0 || results.size() < limit) {
        if (!matcher->find(status) || U_FAILURE(status))
            break;
        QList<Range> ranges;
        ranges.reserve(groups + 1);
        for (int32_t group = 0; group <= groups; ++group) {
            const int32_t start = matcher->start(group, status);
            const int32_t end = matcher->end(group, status);
            if (U_FAILURE(status) || start < 0)
                ranges.push_back(notFoundRange());
            else
                ranges.push_back(Range { start, end - start });
            status = U_ZERO_ERROR;
        }
        if ((options & MatchingOption::anchored) && ranges[0].location != expectedStart)
            break;
        expectedStart = ranges[0].end();
        results.push_back(TextCheckingResult(std::move(ranges)));
    }
    return results;
}

QList<TextCheckingResult> RegularExpression::matches(const QString& text, MatchingOptions options) const
{
    return find(text, options, Range { 0, text.size() }, -1);
}

QList<TextCheckingResult> RegularExpression::matches(const QString& text, MatchingOptions options, Range range) const
{
    return find(text, options, range, -1);
}

std::optional<TextCheckingResult> RegularExpression::firstMatch(
    const QString& text, MatchingOptions options, Range range) const
{
    auto found = find(text, options, range, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

qsizetype RegularExpression::numberOfMatches(const QString& text, MatchingOptions options, Range range) const
{
    return find(text, options, range, -1).size();
}

Range RegularExpression::rangeOfFirstMatch(const QString& text, MatchingOptions options, Range range) const
{
    const auto first = firstMatch(text, options, range);
    return first ? first->range() : notFoundRange();
}

bool RegularExpression::matchesEntirely(const QString& text) const
{
    if (!fitsICU(text))
        return false;
    const icu::UnicodeString input = view(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

} // namespace platform
