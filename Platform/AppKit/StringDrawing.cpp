#include "Platform/AppKit/StringDrawing.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Every paragraph and line separator of the platform as the one line break Qt's layout honours.
QString withLineSeparators(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const char16_t breakCharacter : { u'\n', u'\r', u'\u0085', u'\u2029', u'\u000B', u'\u000C' })
        result.replace(QChar(breakCharacter), QChar::LineSeparator);
    return result;
}

double layoutWidth(double width)
{
    if (!(width > 0) || !std::isfinite(width) || width > StringDrawing::largestLayoutWidth)
        return StringDrawing::largestLayoutWidth;
    return width;
}

} // namespace

QRectF StringDrawing::boundingRect(
    const QString& text, const QSizeF& size, StringDrawingOptions options, const Font& font)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(font.qFont());
    double lineHeight = metrics.ascent() + metrics.descent();
    if (options & StringDrawingOption::usesFontLeading)
        lineHeight += std::max(0.0, metrics.leading());

    if (!(options & StringDrawingOption::usesLineFragmentOrigin)) {
        // One line: the text up to its first break, around the baseline.
        const QString lines = withLineSeparators(text);
        const QString first = lines.left(lines.indexOf(QChar::LineSeparator));
        return QRectF(0, -metrics.descent(), metrics.horizontalAdvance(first), lineHeight);
    }

    const QString laidOut = withLineSeparators(text);
    QTextLayout layout(laidOut, font.qFont());
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    const double width = layoutWidth(size.width());
    double widest = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout(); // a break at the very end has opened one more, empty line, as on the platform
    return QRectF(0, 0, std::min(widest, width), lineHeight * lines);
}

} // namespace platform
