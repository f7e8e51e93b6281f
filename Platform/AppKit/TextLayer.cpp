#include "Platform/AppKit/TextLayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace platform {

void TextLayer::setString(const QString& text)
{
    string_ = text;
    setNeedsDisplay();
}

void TextLayer::setFont(const Font& font)
{
    font_ = font;
    setNeedsDisplay();
}

void TextLayer::setFontSize(double size)
{
    fontSize_ = size;
    setNeedsDisplay();
}

void TextLayer::setForegroundColor(const QColor& color)
{
    foregroundColor_ = color;
    setNeedsDisplay();
}

void TextLayer::setWrapped(bool on)
{
    wrapped_ = on;
    setNeedsDisplay();
}

void TextLayer::setTruncationMode(Truncation mode)
{
    truncation_ = mode;
    setNeedsDisplay();
}

void TextLayer::setAlignmentMode(Alignment mode)
{
    alignment_ = mode;
    setNeedsDisplay();
}

QFont TextLayer::qtFont() const
{
    const Font sized = Font::systemFont(fontSize_, font_.isNull() ? 0.0 : font_.weight());
    if (font_.isNull()) {
        return sized.qFont();
    }
    QFont font = font_.qFont();
    font.setPointSizeF(sized.qFont().pointSizeF());
    return font;
}

QSizeF TextLayer::preferredSize() const
{
    QFontMetricsF metrics(qtFont());
    return QSizeF(metrics.horizontalAdvance(string_), metrics.height());
}

void TextLayer::drawContents(QPainter& painter) const
{
    if (string_.isEmpty() || !foregroundColor_.isValid()) {
        return;
    }
    const QRectF box = bounds();
    painter.save();
    // Text reads top-down: undo a y axis that points up.
    if (painter.worldTransform().m22() < 0) {
        painter.translate(0, box.height());
        painter.scale(1, -1);
    }
    painter.setFont(qtFont());
    painter.setPen(foregroundColor_);
    Qt::Alignment align = Qt::AlignTop;
    switch (alignment_) {
    case Alignment::Right:
        align |= Qt::AlignRight;
        break;
    case Alignment::Center:
        align |= Qt::AlignHCenter;
        break;
    case Alignment::Justified:
        align |= Qt::AlignJustify;
        break;
    default:
        align |= Qt::AlignLeft;
        break;
    }
    QString text = string_;
    if (!wrapped_ && truncation_ != Truncation::None) {
        const Qt::TextElideMode mode = truncation_ == Truncation::Start ? Qt::ElideLeft
            : truncation_ == Truncation::Middle                         ? Qt::ElideMiddle
                                                                        : Qt::ElideRight;
        text = QFontMetricsF(painter.font()).elidedText(text, mode, box.width());
    }
    const int flags = int(align) | (wrapped_ ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(box, flags, text);
    painter.restore();
}

} // namespace platform
