#pragma once

// The current drawing destination (NSGraphicsContext): a QPainter set up in the drawing view's coordinates,
// with the platform's antialiasing switch and state stack. Views make one current while they draw.

#include <QPainter>

namespace platform {

class GraphicsContext {
public:
    // The painter must outlive the context; `flipped` tells whether y points down.
    GraphicsContext(QPainter& painter, bool flipped);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context drawing now; null outside drawing.
    static GraphicsContext* current();

    QPainter& painter() { return painter_; }
    bool isFlipped() const { return flipped_; }

    bool shouldAntialias() const;
    void setShouldAntialias(bool on);

    void saveGraphicsState() { painter_.save(); }
    void restoreGraphicsState() { painter_.restore(); }

    // Runs `draw` with y pointing down over `rect` (text and images come out upright in any view).
    template <class F> void drawUpright(const QRectF& rect, F&& draw)
    {
        painter_.save();
        if (!flipped_) {
            painter_.translate(0, rect.top() + rect.bottom());
            painter_.scale(1, -1);
        }
        draw(painter_, rect);
        painter_.restore();
    }

private:
    QPainter& painter_;
    bool flipped_;
    GraphicsContext* previous_;
};

} // namespace platform
