#include "Platform/AppKit/StringDrawing.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <limits>

using platform::Font;
using platform::StringDrawing;
namespace Option = platform::StringDrawingOption;

namespace {

class StringDrawingTest : public ::testing::Test {
protected:
    QSizeF measure(
        const QString& text, double width, platform::StringDrawingOptions options = Option::usesLineFragmentOrigin)
    {
        return StringDrawing::boundingRect(text, QSizeF(width, std::numeric_limits<double>::max()), options, font)
            .size();
    }
    double advance(const QString& text) const { return metrics.horizontalAdvance(text); }
    double lineHeight() const { return metrics.ascent() + metrics.descent(); }

    Font font = Font::systemFont(13);
    QFontMetricsF metrics { font.qFont() };
};

} // namespace

TEST_F(StringDrawingTest, OneLineKeepsItsFractions)
{
    const QSizeF size = measure("Velmo Dock", 1000);
    EXPECT_DOUBLE_EQ(size.width(), advance("Velmo Dock"));
    EXPECT_DOUBLE_EQ(size.height(), lineHeight());
    EXPECT_EQ(measure("", 1000), QSizeF(0, 0));
}

TEST_F(StringDrawingTest, WrapsAtWordsThenAtCharacters)
{
    const QString text = "alpha beta gamma";
    const double width = advance("alpha beta") + 1;
    const QSizeF wrapped = measure(text, width);
    EXPECT_DOUBLE_EQ(wrapped.height(), 2 * lineHeight());
    EXPECT_DOUBLE_EQ(wrapped.width(), advance("alpha beta"));

    // A word longer than the line is broken inside.
    const QSizeF broken = measure("abcdefghijklmnopqrstuvwxyz", advance("abcdefgh"));
    EXPECT_GE(broken.height(), 3 * lineHeight());
    EXPECT_LE(broken.width(), advance("abcdefgh"));
}

TEST_F(StringDrawingTest, TheGreatestFiniteWidthMeasuresAsNoLimit)
{
    const QString text = QString("word ").repeated(400) + "end";
    const QSizeF unlimited = measure(text, std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(unlimited.height(), lineHeight());
    EXPECT_NEAR(unlimited.width(), advance(text.trimmed()), 0.01);
    EXPECT_EQ(measure(text, std::numeric_limits<double>::infinity()), unlimited);
    EXPECT_EQ(measure(text, 0), unlimited);
    EXPECT_EQ(measure(text, std::numeric_limits<double>::quiet_NaN()), unlimited);
}

TEST_F(StringDrawingTest, LineBreaks)
{
    EXPECT_DOUBLE_EQ(measure("a\nb", 1000).height(), 2 * lineHeight());
    EXPECT_DOUBLE_EQ(measure("a\r\nb", 1000).height(), 2 * lineHeight());
    EXPECT_DOUBLE_EQ(measure(QString("a") + QChar(0x2029) + "b", 1000).height(), 2 * lineHeight());
    // A break at the end opens an empty last line.
    EXPECT_DOUBLE_EQ(measure("a\n", 1000).height(), 2 * lineHeight());
}

TEST_F(StringDrawingTest, WithoutLineFragmentOriginOneLineAroundTheBaseline)
{
    const QRectF rect = StringDrawing::boundingRect("ab\ncd", QSizeF(1, 1), 0, font);
    EXPECT_DOUBLE_EQ(rect.y(), -metrics.descent());
    EXPECT_DOUBLE_EQ(rect.height(), lineHeight());
    EXPECT_DOUBLE_EQ(rect.width(), advance("ab"));
}
