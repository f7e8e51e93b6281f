#include "PZKit/Foundation/StringFunctions.h"

#include "Platform/AppKit/Font.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Task.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using platform::CharacterSet;
using platform::NotFound;
using platform::Range;

TEST(StringFunctionsTest, Trimming)
{
    const QString ideographicSpace = QString(QChar(0x3000));
    const struct {
        const char* name;
        QString (*trim)(const QString&);
        QString text;
        QString expected;
    } cases[] = {
        { "leading", pz::trimmingLeadingWhitespace, " \t a b ", "a b " },
        { "leading", pz::trimmingLeadingWhitespace, "\n a", "\n a" },
        { "leading", pz::trimmingLeadingWhitespace, ideographicSpace + "a", "a" },
        { "leading", pz::trimmingLeadingWhitespace, " \t ", "" },
        { "leading", pz::trimmingLeadingWhitespace, "", "" },
        { "trailing", pz::trimmingTrailingWhitespace, " a b \t ", " a b" },
        { "trailing", pz::trimmingTrailingWhitespace, "a \n", "a \n" }, // the line break stays
        { "trailing", pz::trimmingTrailingWhitespace, "   ", "" },
        { "trailing and newlines", pz::trimmingTrailingWhitespaceAndNewlines, "a \n", "a" },
        { "trailing and newlines", pz::trimmingTrailingWhitespaceAndNewlines,
            QString("a\t\r\n") + QChar(0x2028) + QChar(0x0085) + ideographicSpace, "a" },
        { "trailing and newlines", pz::trimmingTrailingWhitespaceAndNewlines, " \n a", " \n a" },
        { "trailing and newlines", pz::trimmingTrailingWhitespaceAndNewlines, "\n\n", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trim(c.text), c.expected) << c.name << " of \"" << c.text.toStdString() << "\"";

    // Scalars, not UTF-16 units: a set holding one emoji trims whole pairs.
    const CharacterSet emoji = CharacterSet::charactersInString(QString::fromUtf8("😀"));
    const QString text = QString::fromUtf8("😀😀x😀");
    EXPECT_EQ(pz::trimmingLeadingCharacters(text, emoji), QString::fromUtf8("x😀"));
    EXPECT_EQ(pz::trimmingTrailingCharacters(text, emoji), QString::fromUtf8("😀😀x"));
    EXPECT_EQ(pz::trimmingTrailingCharacters(QString::fromUtf8("😀"), emoji), "");
}

TEST(StringFunctionsTest, SubstringsCountUTF16Units)
{
    const QString text = QString::fromUtf8("a😀b");
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(pz::substring(text, Range { 1, 2 }), QString::fromUtf8("😀"));
    EXPECT_EQ(pz::substring(text, Range { 0, 4 }), text);
    EXPECT_EQ(pz::substring(text, Range { 4, 0 }), "");
    EXPECT_EQ(pz::substringFrom(text, 3), "b");
    EXPECT_EQ(pz::substringFrom(text, 4), "");
    EXPECT_EQ(pz::substringFrom(text, 0), text);
    EXPECT_EQ(pz::substringTo(text, 1), "a");
    EXPECT_EQ(pz::substringTo(text, 0), "");
    EXPECT_EQ(pz::substringTo(text, 4), text);
}

TEST(StringFunctionsTest, RegexRangesAreOneFlatListWithAbsentGroups)
{
    const struct {
        QString text;
        QString pattern;
        platform::RegularExpressionOptions options;
        QList<Range> expected;
    } cases[] = {
        { "a1b22", "\\d+", 0, { { 1, 1 }, { 3, 2 } } },
        { "ab", "(a)|(b)", 0, { { 0, 1 }, { 0, 1 }, { NotFound, 0 }, { 1, 1 }, { NotFound, 0 }, { 1, 1 } } },
        { "x=1 y", "(\\w)(=(\\d))?", 0,
            { { 0, 3 }, { 0, 1 }, { 1, 2 }, { 2, 1 }, { 4, 1 }, { 4, 1 }, { NotFound, 0 }, { NotFound, 0 } } },
        { QString::fromUtf8("😀Ab"), "a", platform::RegularExpressionOption::caseInsensitive, { { 2, 1 } } },
        { "abc", "(", 0, {} },
        { "abc", "z", 0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::regexRanges(c.text, c.pattern, c.options), c.expected) << c.pattern.toStdString();
}

TEST(StringFunctionsTest, RangesOfFindTheTextLiterally)
{
    EXPECT_EQ(pz::ranges("a.b axb a.b", "a.b"), (QList<Range> { { 0, 3 }, { 8, 3 } }));
    EXPECT_EQ(pz::ranges("(x)(x)", "(x)"), (QList<Range> { { 0, 3 }, { 3, 3 } }));
    EXPECT_EQ(pz::ranges("a\\b", "\\"), (QList<Range> { { 1, 1 } }));
    EXPECT_TRUE(pz::ranges("abc", "d").isEmpty());
}

TEST(StringFunctionsTest, MatchesTakesTheWholeText)
{
    EXPECT_TRUE(pz::matches("abc", "a.c"));
    EXPECT_FALSE(pz::matches("abcd", "a.c"));
    EXPECT_FALSE(pz::matches("xabc", "a.c"));
    EXPECT_FALSE(pz::matches("(", "("));
}

TEST(StringFunctionsTest, ShellQuotedIsOneWordForTheShell)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { "it's", "'it'\\''s'" },
        { "", "''" },
        { "plain", "'plain'" },
        { "''", "''\\'''\\'''" },
        { "$(id) `id` \"x\" \\ *", "'$(id) `id` \"x\" \\ *'" },
    };
    for (const auto& c : cases) {
        const QString quoted = pz::shellQuoted(c.text);
        EXPECT_EQ(quoted, c.expected) << c.text.toStdString();
        // The shell reads it back as exactly the one word.
        platform::Task task;
        task.setExecutablePath("/bin/sh");
        task.setArguments({ "-c", "set -- " + quoted + "; printf '%s|%s' \"$#\" \"$1\"" });
        task.setStandardOutput(platform::Task::Stream::Pipe);
        ASSERT_TRUE(task.launch());
        task.waitUntilExit();
        EXPECT_EQ(QString::fromUtf8(task.readStandardOutput()), "1|" + c.text);
    }
}

TEST(StringFunctionsTest, PathFunctionsAreThePlatforms)
{
    EXPECT_EQ(pz::pathExtension("/tmp/scratch..tiff"), "tiff");
    EXPECT_EQ(pz::lastPathComponent("/tmp/"), "tmp");
    EXPECT_EQ(pz::deletingPathExtension("scratch..tiff"), "scratch.");
    EXPECT_EQ(pz::deletingLastPathComponent("/tmp/lock/"), "/tmp");
    EXPECT_EQ(pz::pathComponents("/tmp/scratch"), (QStringList { "/", "tmp", "scratch" }));
    EXPECT_EQ(pz::appendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(pz::appendingPathExtension("/tmp/", "tiff"), QString("/tmp.tiff"));
    EXPECT_EQ(pz::appendingPathExtension("/", "tiff"), std::nullopt);
    EXPECT_EQ(pz::resolvingSymlinksInPath("/tmp/../tmp/./"), QDir("/tmp").canonicalPath());
}

TEST(StringFunctionsTest, URLs)
{
    EXPECT_EQ(pz::asFileURL("/tmp/a b"), QUrl::fromLocalFile("/tmp/a b"));
    EXPECT_EQ(pz::asURL("https://example.com/a?b=c#d"), QUrl("https://example.com/a?b=c#d"));
    EXPECT_EQ(pz::asURL("relative/path"), QUrl("relative/path"));
    EXPECT_EQ(pz::asURL(""), std::nullopt);
    EXPECT_EQ(pz::asURL("http://exa mple.com"), std::nullopt);
    EXPECT_EQ(pz::asURL("http://host/%zz"), std::nullopt);
}

TEST(StringFunctionsTest, LocalizedLooksInTheMainBundle)
{
    QTemporaryDir dir;
    const QString resources = dir.filePath("Demo.app/Contents/Resources/en.lproj");
    ASSERT_TRUE(QDir().mkpath(resources));
    QFile table(resources + "/Localizable.strings");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\"greeting\" = \"Hello\";\n");
    table.close();

    const auto saved = platform::Bundle::main();
    platform::Bundle::setMain(platform::Bundle::atPath(dir.filePath("Demo.app")));
    platform::UserDefaults::standard().setObject(QStringList { "en" }, "AppleLanguages");
    EXPECT_EQ(pz::localized("greeting"), "Hello");
    EXPECT_EQ(pz::localized("greeting", "shown at the top"), "Hello");
    EXPECT_EQ(pz::localized("absent"), "absent");
    platform::UserDefaults::standard().removeObjectForKey("AppleLanguages");
    platform::Bundle::setMain(saved);
}

TEST(StringFunctionsTest, TextSizeWithTheGreatestFiniteWidthIsUnbounded)
{
    const platform::Font font = platform::Font::systemFont(13);
    const QFontMetricsF metrics(font.qFont());
    const QString title = "A window title that is rather long for one line";
    const QSizeF size = pz::textSize(title, font, std::numeric_limits<double>::max());
    EXPECT_NEAR(size.width(), metrics.horizontalAdvance(title), 0.01);
    EXPECT_DOUBLE_EQ(size.height(), metrics.ascent() + metrics.descent());

    const QSizeF wrapped = pz::textSize(title, font, metrics.horizontalAdvance(title) / 2);
    EXPECT_GT(wrapped.height(), size.height());
}
