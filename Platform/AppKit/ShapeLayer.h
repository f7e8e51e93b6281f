#pragma once

// A layer that draws a path (CAShapeLayer): filled, stroked, or used as another layer's mask.

#include "Platform/AppKit/Layer.h"

namespace platform {

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

    QPainterPath path() const { return path_; }
    void setPath(const QPainterPath& path);
    // Invalid colours draw nothing; the fill starts opaque black as on the platform.
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

protected:
    ShapeLayer() = default;
    void drawContents(QPainter& painter) const override;

private:
    QPainterPath path_;
    QColor fillColor_ { Qt::black };
    QColor strokeColor_;
    double lineWidth_ = 1.0;
};

} // namespace platform
