#include "PZKit/Views/PZHudProgressView.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pz {

PZHudProgressView::PZHudProgressView(const QRectF& frame)
    : View(frame)
{
}

void PZHudProgressView::refreshProgress()
{
    float value = progress_;
    if (std::isnan(value))
        value = 0;
    progress_ = std::clamp(value, 0.0f, 1.0f);
    // In 32-bit arithmetic, as the value is stored: 0.29 gives 29, not 28.
    const float percent = progress_ * 100.0f;
    progressText_ = QString::number(qint64(percent)) + u'%';
    setNeedsDisplay(true);
}

void PZHudProgressView::draw(const QRectF& dirtyRect)
{
    View::draw(dirtyRect);
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    QPainter& painter = context->painter();
    painter.save();
    const QColor color = style_ == PZHudStyle::dark ? QColor(Qt::white) : QColor(Qt::black);
    const QRectF box = bounds();
    const QPointF centre = box.center();
    const double outer = box.height() * 0.5 - 2;
    const double inner = outer - 3;

    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, outer, outer);

    // An arc from -pi/2 to progress * 2pi - pi/2 in y-down coordinates: from the top, clockwise on screen.
    const double start = -std::numbers::pi / 2;
    const double end = double(progress_) * 2 * std::numbers::pi - std::numbers::pi / 2;
    QPainterPath sector;
    sector.setFillRule(Qt::WindingFill);
    sector.moveTo(centre + QPointF(inner * std::cos(start), inner * std::sin(start)));
    // Qt counts degrees counterclockwise with y up; here y points down, so the sign flips.
    sector.arcTo(QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner), -start * 180 / std::numbers::pi,
        -(end - start) * 180 / std::numbers::pi);
    sector.lineTo(centre);
    sector.lineTo(centre + QPointF(0, -inner));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(sector);
    painter.restore();
}

} // namespace pz
