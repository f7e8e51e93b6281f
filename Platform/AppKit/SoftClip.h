#pragma once

// Drawing through a curved outline with soft edges. Qt clips to whole pixels, so the drawing goes into a buffer at
// the destination's resolution, the antialiased outline masks it there, and the buffer is drawn back.

#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

namespace platform {

class SoftClip {
public:
    // Runs `paint` on a painter with `painter`'s transform over `area` and draws what it drew through `clip` at
    // `opacity`, both in `painter`'s coordinates. An empty clip lets all of `area` through.
    static void draw(QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity,
        const std::function<void(QPainter&)>& paint);
};

} // namespace platform
