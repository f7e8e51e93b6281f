#pragma once

// Frame properties and chainable frame functions for a view. All arithmetic is on the view's frame (its
// superview's coordinates, bottom-left unless the superview is flipped); every change is one setFrame.
// A ViewFrame is a short-lived handle: pz::frame(view).width(120).centerYInSuperview().xAfter(icon, 8).

#include "Platform/AppKit/EdgeInsets.h"
#include "Platform/AppKit/View.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace pz {

class ViewFrame {
public:
    explicit ViewFrame(platform::View& view)
        : view_(&view)
    {
    }
    platform::View& view() const { return *view_; }

    // Properties; each setter writes the frame once and keeps the components it does not name.
    double x() const;
    void setX(double value);
    double y() const;
    void setY(double value);
    double width() const;
    void setWidth(double value);
    double height() const;
    void setHeight(double value);
    QSizeF size() const;
    void setSize(const QSizeF& value);
    QPointF origin() const;
    void setOrigin(const QPointF& value);
    QPointF center() const;
    void setCenter(const QPointF& value);
    double centerX() const;
    void setCenterX(double value);
    double centerY() const;
    void setCenterY(double value);
    double maxX() const;
    void setMaxX(double value);
    // origin.y + height, also for a negative height (frameMaxY gives the standardised maximum).
    double maxY() const;
    void setMaxY(double value);
    double frameMaxX() const;
    double frameMaxY() const;
    QPointF localCenter() const;

    // Chainable functions: one setFrame each, then the same handle.
    ViewFrame& x(double value);
    ViewFrame& y(double value);
    ViewFrame& width(double value);
    ViewFrame& height(double value);
    ViewFrame& maxX(double value);
    ViewFrame& maxY(double value);
    ViewFrame& centerX(double value);
    ViewFrame& centerY(double value);
    ViewFrame& origin(const QPointF& value);
    ViewFrame& size(const QSizeF& value);
    ViewFrame& center(const QPointF& value);
    ViewFrame& frame(const QRectF& value);
    ViewFrame& moveX(double by);
    ViewFrame& moveY(double by);
    ViewFrame& move(const QPointF& by);

    // Matching another view's frame.
    ViewFrame& x(const platform::View& other);
    ViewFrame& y(const platform::View& other);
    ViewFrame& origin(const platform::View& other);
    ViewFrame& width(const platform::View& other);
    ViewFrame& height(const platform::View& other);
    ViewFrame& size(const platform::View& other);
    ViewFrame& maxX(const platform::View& other);
    ViewFrame& maxY(const platform::View& other);
    ViewFrame& centerX(const platform::View& other);
    ViewFrame& centerY(const platform::View& other);
    ViewFrame& center(const platform::View& other);
    ViewFrame& x(const platform::View& other, double offset);
    ViewFrame& y(const platform::View& other, double offset);
    ViewFrame& maxX(const platform::View& other, double offset);
    ViewFrame& maxY(const platform::View& other, double offset);
    ViewFrame& centerX(const platform::View& other, double offset);
    ViewFrame& centerY(const platform::View& other, double offset);
    // Beside another view: after its right edge / above its top (below it in a flipped superview), or before.
    ViewFrame& xAfter(const platform::View& other, double gap);
    ViewFrame& yAfter(const platform::View& other, double gap);
    ViewFrame& xBefore(const platform::View& other, double gap);
    ViewFrame& yBefore(const platform::View& other, double gap);

    // In the superview, measured from its frame size as if its bounds began at zero; without a superview
    // the frame stays as it is.
    ViewFrame& centerInSuperview();
    ViewFrame& centerXInSuperview();
    ViewFrame& centerYInSuperview();
    ViewFrame& maxXToSuperview();
    ViewFrame& maxYToSuperview();
    ViewFrame& maxXToSuperview(double inset);
    ViewFrame& maxYToSuperview(double inset);
    // origin = (left, top): in an unflipped superview the top inset is the distance from the bottom.
    ViewFrame& fillSuperview(const platform::EdgeInsets& insets);

private:
    QRectF current() const { return view_->frame(); }
    ViewFrame& apply(const QRectF& frame);
    bool superviewSize(QSizeF* size) const;

    platform::View* view_;
};

inline ViewFrame frame(platform::View& view)
{
    return ViewFrame(view);
}

} // namespace pz
