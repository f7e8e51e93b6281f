#pragma once

// A compiled regular expression (NSRegularExpression) on ICU, with the platform's options and semantics: the
// ICU pattern syntax, positions in UTF-16 code units, a group that takes no part at NotFound. Immutable once
// made and safe to share between threads.

#include "Platform/Foundation/Range.h"
#include "Platform/Foundation/TextCheckingResult.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// NSRegularExpression.Options
using RegularExpressionOptions = quint64;
namespace RegularExpressionOption {
constexpr RegularExpressionOptions caseInsensitive = 0x1;
constexpr RegularExpressionOptions allowCommentsAndWhitespace = 0x2;
constexpr RegularExpressionOptions ignoreMetacharacters = 0x4;
constexpr RegularExpressionOptions dotMatchesLineSeparators = 0x8;
constexpr RegularExpressionOptions anchorsMatchLines = 0x10;
constexpr RegularExpressionOptions useUnixLineSeparators = 0x20;
constexpr RegularExpressionOptions useUnicodeWordBoundaries = 0x40;
} // namespace RegularExpressionOption

// NSRegularExpression.MatchingOptions (progress and completion reports have no meaning without blocks).
using MatchingOptions = quint64;
namespace MatchingOption {
constexpr MatchingOptions reportProgress = 0x1;
constexpr MatchingOptions reportCompletion = 0x2;
constexpr MatchingOptions anchored = 0x4;
constexpr MatchingOptions withTransparentBounds = 0x8;
constexpr MatchingOptions withoutAnchoringBounds = 0x10;
} // namespace MatchingOption

class RegularExpression {
public:
    // None when the pattern does not compile; the error, when asked for, names ICU's reason and position.
    static std::optional<RegularExpression> make(
        const QString& pattern, RegularExpressionOptions options = 0, QString* error = nullptr);
    // The pattern with every metacharacter escaped, so that it matches the text literally.
    static QString escapedPattern(const QString& text);

    QString pattern() const { return pattern_; }
    RegularExpressionOptions options() const { return options_; }
    qsizetype numberOfCaptureGroups() const;

    // The matches in order within the range (the whole text when none is given); a range that does not lie
    // inside the text finds nothing.
    QList<TextCheckingResult> matches(const QString& text, MatchingOptions options = 0) const;
    QList<TextCheckingResult> matches(const QString& text, MatchingOptions options, Range range) const;
    std::optional<TextCheckingResult> firstMatch(const QString& text, MatchingOptions options, Range range) const;
    qsizetype numberOfMatches(const QString& text, MatchingOptions options, Range range) const;
    // The not-found range when nothing matches.
    Range rangeOfFirstMatch(const QString& text, MatchingOptions options, Range range) const;

    // True when the whole text matches (the platform predicate's MATCHES).
    bool matchesEntirely(const QString& text) const;

    struct Compiled;

private:
    RegularExpression() = default;
    QList<TextCheckingResult> find(const QString& text, MatchingOptions options, Range range, qsizetype limit) const;

    QString pattern_;
    RegularExpressionOptions options_ = 0;
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace platform
