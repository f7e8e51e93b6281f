/*
 * Turns plain text into the lines that are shown, then measures or draws them. lines() either
 * splits the text at line breaks and wraps each paragraph with QTextLayout, or flattens it to a
 * single line, and then folds everything past the line limit into the last line and reports the
 * cut. size() and draw() both go through lines(). draw() wraps at its rectangle's width, drops the
 * trailing white space of wrapped lines, and elides any line that does not fit.
 */
#include "Platform/AppKit/PlainTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace platform {

namespace {

bool wrapsByCharacter(const PlainTextLayout::Options& options)
{
    return options.lineBreakMode == LineBreakMode::ByCharWrapping;
}

// Breaks one paragraph into lines of at most `width`.
void wrapParagraph(const QString& paragraph, const PlainTextLayout::Options& options, std::vector<QString>& out)
{
    // An empty paragraph, such as one between two consecutive line breaks, still yields one empty
    // line, so blank lines keep their height.
    if (paragraph.isEmpty()) {
        out.emplace_back();
        return;
    }
    QTextLayout layout(paragraph, options.font);
    QTextOption textOption;
    textOption.setWrapMode(
        wrapsByCharacter(options) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The default Options width is the largest double; the cap keeps the line width Qt
        // receives finite.
        line.setLineWidth(std::min(options.width, 1.0e7));
        // Each line takes its slice of the paragraph with its trailing white space; shownPart()
        // removes that white space when measuring and drawing.
        out.push_back(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
}

// A wrapped line's trailing white space hangs past its end, as on the platform: it takes no part in the
// line's width, so that centred and right-aligned lines line up by their visible characters.
QString shownPart(const QString& line, const PlainTextLayout::Options& options)
{
    if (!options.wraps)
        return line;
    qsizetype end = line.size();
    // For example, a wrapped line "hello  " becomes "hello", while text that does not wrap keeps
    // its spaces.
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::ByTruncatingHead:
        return Qt::ElideLeft;
    case LineBreakMode::ByTruncatingMiddle:
        return Qt::ElideMiddle;
    case LineBreakMode::ByTruncatingTail:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

} // namespace

std::vector<QString> PlainTextLayout::lines(const QString& text, const Options& options, bool* cut)
{
    std::vector<QString> result;
    if (options.wraps) {
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs)
            wrapParagraph(paragraph, options, result);
    } else {
        // One line: line breaks show as spaces, as a single-line field shows them.
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        result.push_back(line);
    }
    bool wasCut = false;
    if (options.maximumNumberOfLines > 0 && result.size() > size_t(options.maximumNumberOfLines)) {
        // The last shown line carries the rest, to be truncated when drawn.
        QString rest;
        for (size_t i = size_t(options.maximumNumberOfLines) - 1; i < result.size(); ++i)
            rest += result[i];
        result.resize(size_t(options.maximumNumberOfLines));
        result.back() = rest;
        wasCut = true;
    }
    if (cut)
        *cut = wasCut;
    return result;
}

QSizeF PlainTextLayout::size(const QString& text, const Options& options)
{
    const QFontMetricsF metrics(options.font);
    // Wraps at options.width, whereas draw() wraps at the width of its rectangle.
    const auto shown = lines(text, options);
    double width = 0;
    for (const QString& line : shown)
        width = std::max(width, metrics.horizontalAdvance(shownPart(line, options)));
    if (options.wraps)
        width = std::min(width, options.width);
    // Adds line heights plus the leading between lines: with height 16, leading 1 and three lines,
    // 16 * 3 + 1 * 2 = 50. Empty text still gives one line, so the count is at least one.
    const double height = metrics.height() * double(shown.size()) + metrics.leading() * double(shown.size() - 1);
    // Rounded up to whole points so the text never gets less room than it measured.
    return { std::ceil(width), std::ceil(height) };
}

void PlainTextLayout::draw(QPainter& painter, const QRectF& rect, const QString& text, const Options& options,
    TextAlignment alignment, const QColor& color)
{
    Options drawOptions = options;
    // Wrapping at the rectangle's width makes the drawn lines fit the space given, whatever width
    // the options carry.
    drawOptions.width = rect.width();
    bool cut = false;
    const auto shown = lines(text, drawOptions, &cut);
    const QFontMetricsF metrics(options.font);
    painter.save();
    painter.setFont(options.font);
    painter.setPen(color);
    // Intersecting keeps any clip the caller already set; text that reaches past the rectangle is
    // cut off.
    painter.setClipRect(rect, Qt::IntersectClip);
    double y = rect.top();
    for (size_t i = 0; i < shown.size(); ++i) {
        QString line = shownPart(shown[i], options);
        const bool last = i + 1 == shown.size();
        // A line is truncated when it is too wide, or when it is the last line and carries the cut
        // remainder.
        if (metrics.horizontalAdvance(line) > rect.width() || (last && cut)) {
            Qt::TextElideMode mode = elideMode(options.lineBreakMode);
            if (mode == Qt::ElideNone && last && cut)
                mode = Qt::ElideRight; // a cut wrapped text ends in an ellipsis
            if (mode != Qt::ElideNone)
                line = metrics.elidedText(line, mode, rect.width());
        }
        const QRectF lineRect(rect.left(), y, rect.width(), metrics.height());
        // drawText with a plain QString never interprets markup.
        painter.drawText(lineRect, int(qtAlignment(alignment) | Qt::AlignTop | Qt::TextSingleLine), line);
        // Lines advance by the line spacing, which is height plus leading, the same step size()
        // counts.
        y += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace platform
