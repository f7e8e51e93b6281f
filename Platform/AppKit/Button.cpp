#include "Platform/AppKit/Button.h"

#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/PlainTextLayout.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QPainterPath>
#include <QTextDocument>

#include <cmath>

namespace platform {

namespace {
constexpr double pushHeight = 21; // a regular push button
constexpr double pushPadding = 14; // title to bezel edge, each side
// Before macOS 26 a rounded push button's frame reaches this far past its bezel at each side, transparent
// (layouts of that time place such a button 6 points wider than the bezel they want); from 26 on the bezel
// fills the frame.
double pushInset()
{
    return ProcessInfo::shared().isOperatingSystemAtLeast({ 26, 0, 0 }) ? 0 : 6;
}
constexpr double checkboxSide = 14;
constexpr double checkboxInset = 1; // the box's outline stays inside the frame
constexpr double checkboxGap = 4;
constexpr double imageTitleGap = 4;
} // namespace

Button::Button(const QRectF& frame)
    : Control(frame)
{
}

Button* Button::withTitle(const QString& title, QObject* target, const QByteArray& action)
{
    auto* button = new Button();
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(action);
    button->sizeToFit();
    return button;
}

Button* Button::checkbox(const QString& title, QObject* target, const QByteArray& action)
{
    auto* button = withTitle(title, target, action);
    button->setButtonType(ButtonType::Switch);
    button->sizeToFit();
    return button;
}

Button* Button::withImage(const Image& image, QObject* target, const QByteArray& action)
{
    auto* button = new Button();
    button->setTitle(QString());
    button->setImage(image);
    button->setImagePosition(ImagePosition::ImageOnly);
    button->setBezelStyle(BezelStyle::RegularSquare);
    button->setTarget(target);
    button->setAction(action);
    button->sizeToFit();
    return button;
}

void Button::setButtonType(ButtonType type)
{
    type_ = type;
    setNeedsDisplay(true);
}

void Button::setBezelStyle(BezelStyle style)
{
    bezel_ = style;
    setNeedsDisplay(true);
}

void Button::setToolTipText(const QString& text)
{
    toolTipText_ = text;
    // Qt reads a tool tip that looks like markup as rich text.
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

void Button::setTitle(const QString& title)
{
    title_ = title;
    setNeedsDisplay(true);
}

void Button::setTitleColor(const Color& color)
{
    titleColor_ = color;
    setNeedsDisplay(true);
}

void Button::setFont(const Font& font)
{
    font_ = font.isNull() ? Font::systemFont(Font::systemFontSize()) : font;
    setNeedsDisplay(true);
}

void Button::setState(int state)
{
    if (state == ControlState::mixed && !allowsMixed_)
        state = ControlState::on;
    state_ = state > 0 ? ControlState::on : state;
    setNeedsDisplay(true);
}

void Button::setImage(const Image& image)
{
    image_ = image;
    if (!image.isNull() && imagePosition_ == ImagePosition::NoImage)
        imagePosition_ = title_.isEmpty() ? ImagePosition::ImageOnly : ImagePosition::ImageLeft;
    setNeedsDisplay(true);
}

void Button::setImagePosition(ImagePosition position)
{
    imagePosition_ = position;
    setNeedsDisplay(true);
}

void Button::setBordered(bool bordered)
{
    bordered_ = bordered;
    setNeedsDisplay(true);
}

void Button::setBezelColor(const Color& color)
{
    bezelColor_ = color;
    setNeedsDisplay(true);
}

void Button::setContentTintColor(const Color& color)
{
    contentTint_ = color;
    setNeedsDisplay(true);
}

bool Button::togglesState() const
{
    switch (type_) {
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::Switch:
    case ButtonType::OnOff:
        return true;
    case ButtonType::Radio:
        return state_ != ControlState::on;
    default:
        return false;
    }
}

void Button::performClick()
{
    if (!isEnabled())
        return;
    if (togglesState())
        setState(state_ == ControlState::on ? ControlState::off : ControlState::on);
    sendOwnAction();
}

QSizeF Button::intrinsicContentSize() const
{
    const QSizeF text = title_.isEmpty() ? QSizeF() : font_.sizeOfString(title_);
    const bool showsImage = !image_.isNull() && imagePosition_ != ImagePosition::NoImage;
    const QSizeF imageSize = showsImage ? image_.size() : QSizeF();
    if (isCheckbox())
        return { std::ceil(checkboxInset + checkboxSide + (text.isEmpty() ? 0 : checkboxGap + text.width())),
            std::ceil(std::max(checkboxSide + 2, text.height())) };
    double width = 0;
    double height = 0;
    if (imagePosition_ == ImagePosition::ImageOnly || title_.isEmpty()) {
        width = imageSize.width();
        height = imageSize.height();
    } else if (imagePosition_ == ImagePosition::ImageAbove || imagePosition_ == ImagePosition::ImageBelow) {
        width = std::max(imageSize.width(), text.width());
        height = imageSize.height() + (showsImage ? imageTitleGap : 0) + text.height();
    } else {
        width = text.width() + (showsImage ? imageSize.width() + imageTitleGap : 0);
        height = std::max(text.height(), imageSize.height());
    }
    // The rounded bezel has its own height, with or without a title.
    if (bordered_ && bezel_ == BezelStyle::Rounded)
        return { std::ceil(width + 2 * pushPadding + 2 * pushInset()), pushHeight };
    if (bordered_)
        return { std::ceil(width + 8), std::ceil(height + 6) };
    return { std::ceil(width), std::ceil(height) };
}

QColor Button::resolvedTitleColor(bool onAccent) const
{
    const Appearance appearance = effectiveAppearance();
    if (!titleColor_.isNull())
        return titleColor_.resolved(appearance);
    if (onAccent)
        return Qt::white;
    QColor color = Color::controlTextColor().resolved(appearance);
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.35f);
    return color;
}

void Button::drawPushBezel(QPainter& painter, const QRectF& rect, bool accent)
{
    const Appearance appearance = effectiveAppearance();
    const bool dark = appearance.isDark();
    QColor fill
        = accent ? bezelColor_.resolved(appearance) : (dark ? QColor(255, 255, 255, 64) : QColor(255, 255, 255));
    if (isHighlighted())
        fill = accent ? fill.darker(120) : (dark ? QColor(255, 255, 255, 100) : QColor(220, 220, 220));
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = bezel_ == BezelStyle::Rounded ? std::min(5.0, shape.height() / 2) : 3.0;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 40), 1));
    painter.drawPath(path);
}

void Button::drawCheckbox(QPainter& painter, const QRectF& rect)
{
    const Appearance appearance = effectiveAppearance();
    const QRectF box(rect.left() + checkboxInset, rect.center().y() - checkboxSide / 2, checkboxSide, checkboxSide);
    const bool on = state_ != ControlState::off;
    QPainterPath path;
    if (type_ == ButtonType::Radio)
        path.addEllipse(box);
    else
        path.addRoundedRect(box, 3, 3);
    QColor fill = on ? Color::controlAccentColor().resolved(appearance)
                     : (appearance.isDark() ? QColor(255, 255, 255, 40) : QColor(255, 255, 255));
    if (isHighlighted())
        fill = fill.darker(115);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.fillPath(path, fill);
    painter.setPen(QPen(appearance.isDark() ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 70), 1));
    painter.drawPath(path);
    if (on) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (state_ == ControlState::mixed) {
            painter.drawLine(QPointF(box.left() + 3.5, box.center().y()), QPointF(box.right() - 3.5, box.center().y()));
        } else if (type_ == ButtonType::Radio) {
            painter.setBrush(Qt::white);
            painter.drawEllipse(box.center(), 2.5, 2.5);
        } else {
            const QPointF points[] = { { box.left() + 3.5, box.center().y() + 0.5 },
                { box.left() + 6, box.bottom() - 3.5 }, { box.right() - 3, box.top() + 3.5 } };
            painter.drawPolyline(points, 3);
        }
    }
    if (!title_.isEmpty()) {
        PlainTextLayout::Options options;
        options.font = font_.qFont();
        options.lineBreakMode = LineBreakMode::ByTruncatingTail;
        const QRectF textRect(
            box.right() + checkboxGap, rect.top(), rect.right() - box.right() - checkboxGap, rect.height());
        const QSizeF needed = PlainTextLayout::size(title_, options);
        PlainTextLayout::draw(painter,
            QRectF(textRect.left(), textRect.center().y() - needed.height() / 2, textRect.width(), needed.height()),
            title_, options, TextAlignment::Left, resolvedTitleColor(false));
    }
}

void Button::drawContent(QPainter& painter, const QRectF& rect, bool onAccent)
{
    const bool showsImage = !image_.isNull() && imagePosition_ != ImagePosition::NoImage;
    const bool showsTitle = !title_.isEmpty() && imagePosition_ != ImagePosition::ImageOnly;
    PlainTextLayout::Options options;
    options.font = font_.qFont();
    options.lineBreakMode = LineBreakMode::ByTruncatingMiddle;
    const QSizeF text = showsTitle ? PlainTextLayout::size(title_, options) : QSizeF();
    QSizeF imageSize = showsImage ? image_.size() : QSizeF();
    if (showsImage && (imageSize.width() > rect.width() || imageSize.height() > rect.height()))
        imageSize.scale(rect.size(), Qt::KeepAspectRatio);
    const double gap = showsImage && showsTitle ? imageTitleGap : 0;
    QRectF imageRect;
    QRectF textRect;
    if (imagePosition_ == ImagePosition::ImageAbove || imagePosition_ == ImagePosition::ImageBelow) {
        const double total = imageSize.height() + gap + text.height();
        double y = rect.center().y() - total / 2;
        const bool above = imagePosition_ == ImagePosition::ImageAbove;
        const QRectF first(rect.left(), y, rect.width(), above ? imageSize.height() : text.height());
        y += first.height() + gap;
        const QRectF second(rect.left(), y, rect.width(), above ? text.height() : imageSize.height());
        imageRect = above ? first : second;
        textRect = above ? second : first;
        imageRect
            = QRectF(rect.center().x() - imageSize.width() / 2, imageRect.top(), imageSize.width(), imageSize.height());
    } else {
        // The title gets the width it needs, or what is left; image and title are centred as one.
        const double textWidth = std::max(0.0, std::min(text.width(), rect.width() - imageSize.width() - gap));
        const double total = imageSize.width() + gap + textWidth;
        double x = rect.center().x() - total / 2;
        const bool imageFirst
            = imagePosition_ != ImagePosition::ImageRight && imagePosition_ != ImagePosition::ImageTrailing;
        if (imageFirst) {
            imageRect = QRectF(x, rect.center().y() - imageSize.height() / 2, imageSize.width(), imageSize.height());
            x += imageSize.width() + gap;
            textRect = QRectF(x, rect.center().y() - text.height() / 2, textWidth, text.height());
        } else {
            textRect = QRectF(x, rect.center().y() - text.height() / 2, textWidth, text.height());
            imageRect = QRectF(textRect.right() + gap, rect.center().y() - imageSize.height() / 2, imageSize.width(),
                imageSize.height());
        }
    }
    if (showsImage) {
        QColor tint;
        if (image_.isTemplate())
            tint = contentTint_.isNull() ? resolvedTitleColor(onAccent) : contentTint_.resolved(effectiveAppearance());
        image_.draw(painter, imageRect, isEnabled() ? (isHighlighted() && !bordered_ ? 0.6 : 1.0) : 0.4, tint);
    }
    if (showsTitle)
        PlainTextLayout::draw(painter, textRect, title_, options,
            imagePosition_ == ImagePosition::ImageAbove || imagePosition_ == ImagePosition::ImageBelow || !showsImage
                ? TextAlignment::Center
                : TextAlignment::Left,
            resolvedTitleColor(onAccent));
}

void Button::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    context->drawUpright(bounds(), [&](QPainter& painter, const QRectF& rect) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (isCheckbox()) {
            drawCheckbox(painter, rect);
        } else {
            const bool accent = bordered_ && !bezelColor_.isNull();
            QRectF bezel = rect;
            if (bordered_ && bezel_ == BezelStyle::Rounded) {
                const double inset = std::min(pushInset(), rect.width() / 4);
                bezel.adjust(inset, 0, -inset, 0);
            }
            if (bordered_)
                drawPushBezel(painter, bezel, accent);
            drawContent(painter, bordered_ ? bezel.adjusted(4, 2, -4, -2) : rect, accent);
        }
        painter.restore();
    });
}

} // namespace platform
