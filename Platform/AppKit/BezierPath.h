#pragma once

// A vector path (NSBezierPath) on QPainterPath: building, elements, and stroking or filling into the current
// graphics context. Closing a subpath shows as a close-path element, as on the platform (QPainterPath keeps
// no such element). Subclasses may add fields; copies are independent.

#include "Platform/AppKit/Color.h"

#include <QPainterPath>
#include <QRectF>

#include <array>
#include <vector>

namespace platform {

class BezierPath {
public:
    enum class ElementType { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };
    struct Element {
        ElementType type = ElementType::MoveTo;
        std::array<QPointF, 3> points {}; // curve: control 1, control 2, end point
    };

    BezierPath() = default;
    explicit BezierPath(const QPainterPath& path)
        : path_(path)
    {
    }
    virtual ~BezierPath() = default;
    BezierPath(const BezierPath&) = default;
    BezierPath& operator=(const BezierPath&) = default;

    static BezierPath withRect(const QRectF& rect);
    static BezierPath withOvalInRect(const QRectF& rect);
    static BezierPath withRoundedRect(const QRectF& rect, double xRadius, double yRadius);

    void moveTo(const QPointF& point);
    void lineTo(const QPointF& point);
    // curve(to:controlPoint1:controlPoint2:); a curve whose points all lie on the current point adds nothing.
    void curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2);
    void closePath();
    void removeAllPoints();
    void appendRect(const QRectF& rect);
    void appendOval(const QRectF& rect);
    void appendRoundedRect(const QRectF& rect, double xRadius, double yRadius);
    // An arc about the centre from one angle to another in degrees, counted from the positive x axis towards
    // the positive y axis; counterclockwise unless `clockwise`.
    void appendArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise = false);
    void append(const BezierPath& other);

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

    bool isEmpty() const { return path_.elementCount() == 0; }
    QRectF bounds() const { return path_.boundingRect(); }
    QPointF currentPoint() const { return path_.currentPosition(); }
    bool contains(const QPointF& point) const { return path_.contains(point); }
    int elementCount() const;
    Element elementAt(int index) const;

    // Draw into the current graphics context (nothing outside drawing).
    void stroke(const Color& color = Color::blackColor()) const;
    void fill(const Color& color = Color::blackColor()) const;

    const QPainterPath& painterPath() const { return path_; }
    QPainterPath& painterPath() { return path_; }

private:
    // A closed subpath: the Qt element it ends with, and whether that element is the line Qt drew back to the
    // start (shown as the close itself) or the close follows it.
    struct Close {
        int index = 0;
        bool isLine = false;
    };
    // Records that Qt has just closed the subpath.
    void markClosed(bool endsWithClosingLine);
    const Close* closeAt(int qtIndex) const;

    QPainterPath path_;
    std::vector<Close> closes_;
    double lineWidth_ = 1.0;
};

} // namespace platform
