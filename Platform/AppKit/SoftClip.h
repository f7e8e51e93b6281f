#pragma once

// Drawing through a curved outline with soft edges. Qt clips to whole pixels, so the drawing goes into a buffer at
// the destination's resolution, the antialiased outline masks it there, and the buffer is drawn back.

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <deque>
#include <functional>

class QPainter;
class QWidget;

namespace platform {

class SoftClip {
public:
    // Drawing buffers a window keeps across paints, one per depth of nested soft clips (a clipped view inside a
    // clipped view draws into the next), each as large as the largest drawing at its depth: a repaint neither
    // maps nor faults in fresh memory.
    class Buffers {
    public:
        qsizetype bytes() const;

    private:
        friend class SoftClip;
        std::deque<QImage> byDepth_; // a deeper drawing adds one while the shallower ones are in use
    };
    // What an outline keeps of itself across paints: the part of its bounds it leaves out.
    class Outline {
    private:
        friend class SoftClip;
        QPainterPath clip_;
        QRectF covered_;
        QPainterPath outside_;
    };

    // Runs `paint` on a painter with `painter`'s transform over `area` and draws what it drew through `clip` at
    // `opacity`, both in `painter`'s coordinates. An empty clip lets all of `area` through. Only the part of `area`
    // that the painter can change is drawn (its clip, its engine's system clip, its device): `paint` is told that
    // part, so that it may leave the rest out. With `buffers` the drawing goes into the one of its depth, made
    // again only to grow; without, into one made for this drawing. `outline`, where given, keeps what `clip` leaves
    // out while `clip` stays.
    using Paint = std::function<void(QPainter& inner, const QRectF& needed)>;
    static void draw(QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity,
        const Paint& paint, Buffers* buffers = nullptr, Outline* outline = nullptr);

    // The buffers of the window the widget is in; null outside a window.
    static Buffers* buffersOf(QWidget& widget);

    // The part of `area`, in `painter`'s coordinates, that a drawing through `painter` can change.
    static QRectF reachable(const QPainter& painter, const QRectF& area);

    // Renders `part` of `widget` and its children into `paint`'s painter, the widget's point p landing on the
    // painter's p + `shift`.
    static void renderPart(QWidget& widget, QPainter& inner, const QRect& part, const QPoint& shift);
};

} // namespace platform
