#pragma once

// Drawing through a curved outline with soft edges. Qt clips to whole pixels, so the drawing goes into a buffer at
// the destination's resolution, the antialiased outline masks it there, and the buffer is drawn back.

#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

namespace platform {

class SoftClip {
public:
    // Runs `paint` on a painter with `painter`'s transform over `area` and draws what it drew through `clip` at
    // `opacity`, both in `painter`'s coordinates. An empty clip lets all of `area` through. Only the part of `area`
    // that the painter can change is drawn (its clip, its engine's system clip, its device): `paint` is told that
    // part, so that it may leave the rest out.
    using Paint = std::function<void(QPainter& inner, const QRectF& needed)>;
    static void draw(
        QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity, const Paint& paint);

    // The part of `area`, in `painter`'s coordinates, that a drawing through `painter` can change.
    static QRectF reachable(const QPainter& painter, const QRectF& area);

    // Renders `part` of `widget` and its children into `paint`'s painter, the widget's point p landing on the
    // painter's p + `shift`.
    static void renderPart(QWidget& widget, QPainter& inner, const QRect& part, const QPoint& shift);
};

} // namespace platform
