/*
 * Draws a bar or a spinner and animates it with a repeating run-loop timer. Each tick advances a
 * step from 0 to 11 and asks for redisplay. Every setter stores its value and marks the view for
 * redisplay. draw() picks the colour and hands painting to drawSpinner() or drawBar() inside an
 * upright context. While animating, the step decides which spoke is darkest or where the
 * indeterminate bar's fill sits.
 */
#include "Platform/AppKit/ProgressIndicator.h"

#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/Foundation/RunLoop.h"

#include <QPointer>
#include <QtMath>

namespace platform {

namespace {
constexpr int spokes = 12;
// Twelve steps a second, so the spinner makes one full turn per second.
constexpr double stepInterval = 1.0 / 12.0;
} // namespace

ProgressIndicator::ProgressIndicator(const QRectF& frame)
    : View(frame)
{
}

ProgressIndicator::~ProgressIndicator()
{
    // The timer's block holds only a guarded pointer, but invalidating here stops it from firing
    // again.
    if (timer_)
        timer_->invalidate();
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle style)
{
    style_ = style;
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool indeterminate)
{
    indeterminate_ = indeterminate;
    setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value)
{
    // Clamped to the range, and when max lies below min the upper bound is min. For example, min
    // 0, max 100 and a value of 150 give 100. Later changes to min or max leave the stored value
    // as it is.
    value_ = std::clamp(value, min_, std::max(min_, max_));
    setNeedsDisplay(true);
}

void ProgressIndicator::setMinValue(double value)
{
    min_ = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value)
{
    max_ = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setDisplayedWhenStopped(bool displayed)
{
    displayedWhenStopped_ = displayed;
    setNeedsDisplay(true);
}

void ProgressIndicator::setColor(const Color& color)
{
    color_ = color;
    setNeedsDisplay(true);
}

void ProgressIndicator::startAnimation(QObject*)
{
    // Starting again while animating keeps the one existing timer.
    if (timer_)
        return;
    QPointer<ProgressIndicator> self(this);
    timer_ = Timer::scheduled(stepInterval, true, [self](Timer& timer) {
        // If the indicator has been destroyed, the timer stops itself.
        if (!self) {
            timer.invalidate();
            return;
        }
        // Wraps from 11 back to 0.
        self->step_ = (self->step_ + 1) % spokes;
        self->setNeedsDisplay(true);
    });
    // Redraws at once, so an indicator that is hidden while stopped appears.
    setNeedsDisplay(true);
}

void ProgressIndicator::stopAnimation(QObject*)
{
    if (!timer_)
        return;
    timer_->invalidate();
    timer_.reset();
    setNeedsDisplay(true);
}

void ProgressIndicator::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    // Hidden only when stopped and not displayed, and then only for a spinner or an indeterminate
    // bar; a determinate bar always shows its value.
    if (!isAnimating() && !displayedWhenStopped_ && (style_ == ProgressIndicatorStyle::Spinning || indeterminate_))
        return;
    // With no colour set, the label colour stands in; either is resolved for the view's
    // appearance, and it also tints the bar's track.
    const QColor color = (color_.isNull() ? Color::labelColor() : color_).resolved(effectiveAppearance());
    context->drawUpright(bounds(), [&](QPainter& painter, const QRectF&) {
        if (style_ == ProgressIndicatorStyle::Spinning)
            drawSpinner(painter, color);
        else
            drawBar(painter, color);
    });
}

void ProgressIndicator::drawSpinner(QPainter& painter, const QColor& color)
{
    const QRectF area = bounds();
    // The spinner fits the shorter side of the bounds; a view of zero width or height draws
    // nothing.
    const double radius = std::min(area.width(), area.height()) * 0.5;
    if (radius <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(area.center());
    QPen pen(color);
    // Spoke thickness scales with size and is at least 1 point: a radius of 20 gives 3.6.
    pen.setWidthF(std::max(1.0, radius * 0.18));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        QColor spoke = color;
        // Opacity falls from full at age 0 to a quarter at age 11: 1 - 0.75 * 11 / 11 = 0.25.
        spoke.setAlphaF(color.alphaF() * float(1.0 - 0.75 * age / double(spokes - 1)));
        pen.setColor(spoke);
        painter.setPen(pen);
        // Spoke 0 points along the negative y axis, and the others follow at 30-degree steps.
        const double angle = 2 * M_PI * i / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Each spoke runs from 45% to 90% of the radius.
        painter.drawLine(direction * radius * 0.45, direction * radius * 0.9);
    }
    painter.restore();
}

void ProgressIndicator::drawBar(QPainter& painter, const QColor& color)
{
    // Inset by half a point so the antialiased edges stay within the bounds.
    const QRectF area = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor track = color;
    // The track uses the colour at 15% of its opacity; the fill uses the accent colour instead.
    track.setAlphaF(color.alphaF() * 0.15f);
    const double radius = area.height() * 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(area, radius, radius);
    const double span = max_ - min_;
    // An indeterminate bar, or one with an empty or inverted range, shows a 30% fill while
    // animating and no fill when stopped. Otherwise the fill is the value's share of the range: 25
    // in 0 to 100 gives 0.25.
    const double fraction = indeterminate_ || span <= 0 ? (isAnimating() ? 0.3 : 0.0) : (value_ - min_) / span;
    if (fraction > 0) {
        QRectF filled = area;
        filled.setWidth(area.width() * fraction);
        if (indeterminate_)
            filled.moveLeft(area.left() + (area.width() - filled.width()) * step_ / double(spokes - 1));
        painter.setBrush(Color::controlAccentColor().resolved(effectiveAppearance()));
        painter.drawRoundedRect(filled, radius, radius);
    }
    painter.restore();
}

} // namespace platform
