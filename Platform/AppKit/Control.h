#pragma once

// A control (NSControl): a view that sends an action to a target when the user works it, through the
// application. The action names a slot or Q_INVOKABLE of the target taking the sender (QObject*) or nothing;
// without a target it goes up the responder chain from the key window's first responder. Enabled state is the
// widget's own.

#include "Platform/AppKit/View.h"

#include <QByteArray>
#include <QPointer>

namespace platform {

class Control : public View {
    Q_OBJECT
public:
    explicit Control(const QRectF& frame = {});

    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    const QByteArray& action() const { return action_; }
    void setAction(const QByteArray& action) { action_ = action; }

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The platform's settable tag of a control.
    long controlTag() const { return tag_; }
    void setControlTag(long tag) { tag_ = tag; }

    // Sends the action: to the target when it has the method, else up the responder chain. False when nobody
    // handled it or the action is empty.
    bool sendAction(const QByteArray& action, QObject* target);
    // Sends the control's own action to its target.
    bool sendOwnAction() { return sendAction(action_, target_); }

    // Lets clicks pass through to what lies below (no hit test, no mouse events).
    bool passesMouseEventsThrough() const { return passThrough_; }
    void setPassesMouseEventsThrough(bool passes);

    View* hitTest(const QPointF& point) override;

    // Tracking for controls that have it (buttons): highlighted while pressed and inside, and a release
    // inside clicks. A bare control tracks nothing and keeps the events.
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

    // The size the content needs; none (-1) along an axis where it has no preference.
    virtual QSizeF intrinsicContentSize() const { return { -1, -1 }; }
    // The size that fits the control's content.
    virtual QSizeF fittingSize() const { return intrinsicContentSize().expandedTo(QSizeF(0, 0)); }
    // Resizes to fittingSize(), keeping the origin.
    void sizeToFit();

protected:
    virtual bool tracksMouse() const { return false; }
    // A release inside the control after a press on it: the default sends the action.
    virtual void performClick();

private:
    bool containsEvent(const Event& event) const;

    QPointer<QObject> target_;
    QByteArray action_;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool passThrough_ = false;
    long tag_ = 0;
};

} // namespace platform
