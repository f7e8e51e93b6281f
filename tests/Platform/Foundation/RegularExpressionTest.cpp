#include "Platform/Foundation/RegularExpression.h"
#include "Platform/Foundation/Predicate.h"

#include <gtest/gtest.h>

namespace MatchingOption = platform::MatchingOption;
using platform::NotFound;
using platform::Predicate;
using platform::Range;
using platform::RegularExpression;
namespace Option = platform::RegularExpressionOption;

namespace {

QList<Range> allRanges(const RegularExpression& expression, const QString& text, platform::MatchingOptions options = 0,
    std::optional<Range> range = std::nullopt)
{
    QList<Range> result;
    for (const auto& match : range ? expression.matches(text, options, *range) : expression.matches(text, options))
        result += match.ranges();
    return result;
}

} // namespace

TEST(RegularExpressionTest, MatchesGiveUTF16RangesAndAnAbsentGroupAtNotFound)
{
    const auto expression = RegularExpression::make("(a)|(b)");
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->numberOfCaptureGroups(), 2);
    const auto found = expression->matches(QString::fromUtf8("😀ab"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].ranges(), (QList<Range> { { 2, 1 }, { 2, 1 }, { NotFound, 0 } }));
    EXPECT_EQ(found[1].ranges(), (QList<Range> { { 3, 1 }, { NotFound, 0 }, { 3, 1 } }));
    EXPECT_EQ(found[1].rangeAtIndex(7), (Range { NotFound, 0 }));
}

TEST(RegularExpressionTest, OptionsAsThePlatformDefinesThem)
{
    const struct {
        const char* pattern;
        platform::RegularExpressionOptions options;
        QString text;
        QList<Range> expected;
    } cases[] = {
        { "b", 0, "ABC", {} },
        { "b", Option::caseInsensitive, "ABC", { { 1, 1 } } },
        { "a . b", Option::allowCommentsAndWhitespace, "xa_b", { { 1, 3 } } },
        { "a.b", Option::ignoreMetacharacters, "axb a.b", { { 4, 3 } } },
        { "a.b", 0, "a\nb", {} },
        { "a.b", Option::dotMatchesLineSeparators, "a\nb", { { 0, 3 } } },
        { "^b", 0, "a\nb", {} },
        { "^b", Option::anchorsMatchLines, "a\nb", { { 2, 1 } } },
        // \d is every script's decimal digit, [0-9] only ASCII.
        { "\\d+", 0, QString::fromUtf8("7١٢"), { { 0, 3 } } },
        { "[0-9]+", 0, QString::fromUtf8("7١٢"), { { 0, 1 } } },
        // An empty match moves the search on by one.
        { "x*", 0, "ab", { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
    };
    for (const auto& c : cases) {
        const auto expression = RegularExpression::make(c.pattern, c.options);
        ASSERT_TRUE(expression) << c.pattern;
        EXPECT_EQ(allRanges(*expression, c.text), c.expected) << c.pattern << " in " << c.text.toStdString();
    }
}

TEST(RegularExpressionTest, ARangeAndMatchingOptionsBoundTheSearch)
{
    const auto digits = RegularExpression::make("\\d");
    ASSERT_TRUE(digits);
    EXPECT_EQ(allRanges(*digits, "1a23", 0, Range { 1, 3 }), (QList<Range> { { 2, 1 }, { 3, 1 } }));
    EXPECT_EQ(allRanges(*digits, "12a3", MatchingOption::anchored), (QList<Range> { { 0, 1 }, { 1, 1 } }));
    EXPECT_TRUE(allRanges(*digits, "1a23", 0, Range { 3, 5 }).isEmpty()); // outside the text
    EXPECT_EQ(digits->numberOfMatches("1a23", 0, Range { 0, 4 }), 3);
    EXPECT_EQ(digits->rangeOfFirstMatch("ab", 0, Range { 0, 2 }), (Range { NotFound, 0 }));

    const auto start = RegularExpression::make("^b");
    ASSERT_TRUE(start);
    EXPECT_EQ(allRanges(*start, "ab", 0, Range { 1, 1 }), (QList<Range> { { 1, 1 } }));
    EXPECT_TRUE(allRanges(*start, "ab", MatchingOption::withoutAnchoringBounds, Range { 1, 1 }).isEmpty());

    const auto boundary = RegularExpression::make("\\bb");
    ASSERT_TRUE(boundary);
    EXPECT_EQ(allRanges(*boundary, "ab", 0, Range { 1, 1 }).size(), 1);
    EXPECT_TRUE(allRanges(*boundary, "ab", MatchingOption::withTransparentBounds, Range { 1, 1 }).isEmpty());
}

TEST(RegularExpressionTest, AnInvalidPatternMakesNoExpression)
{
    QString error;
    EXPECT_FALSE(RegularExpression::make("(a", 0, &error));
    EXPECT_TRUE(error.startsWith("U_REGEX_")) << error.toStdString();
    EXPECT_FALSE(RegularExpression::make("[z-a]"));
}

TEST(RegularExpressionTest, EscapedPatternMatchesLiterally)
{
    const QString text = "a.b*(c)[d]{2}^$|+?\\/";
    const auto expression = RegularExpression::make(RegularExpression::escapedPattern(text));
    ASSERT_TRUE(expression);
    EXPECT_TRUE(expression->matchesEntirely(text));
    EXPECT_FALSE(expression->matchesEntirely("axb*(c)[d]{2}^$|+?\\/"));
}

TEST(PredicateTest, SelfMatchesTestsTheWholeText)
{
    const auto predicate = Predicate::withFormat("SELF MATCHES %@", { "b|abc" });
    ASSERT_TRUE(predicate);
    EXPECT_TRUE(predicate->evaluateWithObject(QString("abc")));
    EXPECT_TRUE(predicate->evaluateWithObject(QString("b")));
    EXPECT_FALSE(predicate->evaluateWithObject(QString("ab")));
    EXPECT_FALSE(predicate->evaluateWithObject(QString("xbx")));
    EXPECT_FALSE(predicate->evaluateWithObject(QVariant(12)));
    EXPECT_FALSE(predicate->evaluateWithObject(QVariant()));

    const auto caseless = Predicate::withFormat("self matches[c] %@", { "abc" });
    ASSERT_TRUE(caseless);
    EXPECT_TRUE(caseless->evaluateWithObject(QString("ABC")));
    EXPECT_EQ(caseless->predicateFormat(), "SELF MATCHES[c] \"abc\"");
}

TEST(PredicateTest, OtherFormatsAndBadPatterns)
{
    EXPECT_FALSE(Predicate::withFormat("SELF CONTAINS %@", { "a" }));
    EXPECT_FALSE(Predicate::withFormat("SELF MATCHES %@", {}));
    EXPECT_FALSE(Predicate::withFormat("SELF MATCHES %@", { 3 }));
    // The platform raises on a pattern that does not compile; here it answers false.
    const auto broken = Predicate::withFormat("SELF MATCHES %@", { "(" });
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->evaluateWithObject(QString("(")));
}
