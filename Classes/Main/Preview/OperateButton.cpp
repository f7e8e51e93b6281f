/*
 * Draws a round window-control button and tracks hover itself. Tracking areas are rebuilt on every
 * layout, and entering or leaving sets isMouseEnter_ and redraws. draw paints the gradient, ring,
 * glyph and a darkening overlay using colors(). A press only takes first responder; the release
 * sends the action through the shared application.
 */
#include "Main/Preview/OperateButton.h"

#include "PZKit/Foundation/ViewTracking.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/BezierPath.h"
#include "Platform/AppKit/Gradient.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/Window.h"

using platform::BezierPath;
using platform::Color;

OperateButton::OperateButton(OperateButtonType type)
    : Control(QRectF())
    , type_(type)
{
}

void OperateButton::setType(OperateButtonType type)
{
    type_ = type;
    // Colours and glyph both depend on the type, so the button is redrawn.
    setNeedsDisplay(true);
}

void OperateButton::setMouseEnter(bool entered)
{
    // Only stores the flag; it shows at the next draw.
    isMouseEnter_ = entered;
}

void OperateButton::layout()
{
    Control::layout();
    // Removing first keeps exactly one tracking area, matching the current bounds; otherwise each
    // layout would add another.
    pz::ViewTracking::removeAllTrackingAreas(*this);
    pz::ViewTracking::addBoundsTrackingArea(*this);
}

void OperateButton::mouseEntered(const platform::Event&)
{
    isMouseEnter_ = true;
    setNeedsDisplay(true);
}

void OperateButton::mouseExited(const platform::Event&)
{
    isMouseEnter_ = false;
    setNeedsDisplay(true);
}

void OperateButton::mouseDown(const platform::Event&)
{
    // No press tracking: the button never shows the platform's highlight.
    if (auto* window = this->window())
        window->makeFirstResponder(this);
}

void OperateButton::mouseUp(const platform::Event&)
{
    // With no action nothing is sent; otherwise the button is passed as both target and sender.
    if (!action().isEmpty())
        platform::Application::shared().sendAction(action().constData(), this, this);
}

std::optional<OperateButton::Colors> OperateButton::colors(OperateButtonType type)
{
    // activate has no colours, so draw paints nothing beyond the Control's own drawing for it.
    switch (type) {
    case OperateButtonType::quit:
        return Colors { QColor(189, 82, 255), QColor(196, 89, 255), QColor(158, 59, 224), QColor(64, 0, 120) };
    case OperateButtonType::close:
        return Colors { QColor(255, 95, 86), QColor(255, 99, 91), QColor(226, 62, 55), QColor(77, 0, 0) };
    case OperateButtonType::minimize:
        return Colors { QColor(255, 189, 46), QColor(255, 197, 47), QColor(223, 157, 24), QColor(153, 88, 1) };
    case OperateButtonType::fullScreen:
        return Colors { QColor(39, 201, 63), QColor(39, 208, 65), QColor(46, 176, 60), QColor(1, 100, 0) };
    case OperateButtonType::activate:
        break;
    }
    return std::nullopt;
}

void OperateButton::draw(const QRectF& dirtyRect)
{
    Control::draw(dirtyRect);
    const auto palette = colors(type_);
    if (!palette)
        return;
    const double w = frame().width();
    const double h = frame().height();

    // Inset by half a point on each side, so the 0.5-wide ring stays within the bounds.
    const BezierPath oval = BezierPath::withOvalInRect(QRectF(0.5, 0.5, w - 1, h - 1));
    platform::Gradient(palette->gradientStart, palette->gradientEnd).draw(oval, QPointF(0, 0));
    BezierPath ring = oval;
    ring.setLineWidth(0.5);
    ring.stroke(palette->ring);

    const Color glyph(palette->glyph);
    switch (type_) {
    case OperateButtonType::quit: {
        // A power symbol: the ring's 80-degree gap is centred on the top, the bar drops into it.
        BezierPath path;
        path.appendArc(QPointF(w / 2, h / 2), 0.27 * w, -50, 230);
        path.setLineWidth(0.75);
        path.stroke(glyph);
        // In this flipped view y grows downward, so the bar runs from near the top edge down to
        // the centre, through the ring's gap.
        path.moveTo(QPointF(w / 2, 0.15 * h));
        path.lineTo(QPointF(w / 2, h / 2));
        path.setLineWidth(1.2);
        path.stroke(glyph);
        break;
    }
    case OperateButtonType::close: {
        BezierPath path;
        // Two diagonals between 30% and 70% of each side form an X.
        path.moveTo(QPointF(0.3 * w, 0.3 * h));
        path.lineTo(QPointF(0.7 * w, 0.7 * h));
        path.moveTo(QPointF(0.7 * w, 0.3 * h));
        path.lineTo(QPointF(0.3 * w, 0.7 * h));
        path.setLineWidth(1);
        path.stroke(glyph);
        break;
    }
    case OperateButtonType::minimize: {
        // A crisp bar: drawn without anti-aliasing.
        auto* context = platform::GraphicsContext::current();
        // Antialiasing is restored straight after the bar, so later drawing is unaffected; with no
        // current context both steps are skipped.
        if (context)
            context->setShouldAntialias(false);
        BezierPath path;
        path.moveTo(QPointF(0.2 * w, 0.5 * h));
        path.lineTo(QPointF(0.8 * w, 0.5 * h));
        path.setLineWidth(2);
        path.stroke(glyph);
        if (context)
            context->setShouldAntialias(true);
        break;
    }
    case OperateButtonType::fullScreen: {
        // Two filled right triangles in opposite corners with their long sides facing: on a
        // 12-point button the upper one has corners (3,9), (3,4) and (8,9).
        BezierPath upper;
        upper.moveTo(QPointF(0.25 * w, 0.75 * h));
        upper.lineTo(QPointF(0.25 * w, h / 3));
        upper.lineTo(QPointF(2 * w / 3, 0.75 * h));
        upper.closePath();
        upper.fill(glyph);
        BezierPath lower;
        lower.moveTo(QPointF(0.75 * w, 0.25 * h));
        lower.lineTo(QPointF(0.75 * w, 2 * h / 3));
        lower.lineTo(QPointF(w / 3, 0.25 * h));
        lower.closePath();
        lower.fill(glyph);
        break;
    }
    case OperateButtonType::activate:
        break;
    }

    // Drawn last, over the glyph; a pressed button's 0.5 darkening wins over hover's 0.25.
    if (isHighlighted())
        oval.fill(Color::blackColor().withAlphaComponent(0.5));
    else if (isMouseEnter_)
        oval.fill(Color::blackColor().withAlphaComponent(0.25));
}
