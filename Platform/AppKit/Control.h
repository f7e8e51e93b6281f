#pragma once

// A control (NSControl): a view that sends an action to a target when the user works it, through the
// application. The action names a slot or Q_INVOKABLE of the target taking the sender (QObject*) or nothing;
// without a target it goes up the responder chain from the key window's first responder. Enabled state is the
// widget's own.

#include "Platform/AppKit/View.h"

#include <QByteArray>
#include <QPointer>

#include <functional>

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

    // Sends the action through the application: to the target, or up the responder chain without one. False
    // when nobody handled it, the target lacks the method, or the action is empty.
    bool sendAction(const QByteArray& action, QObject* target);
    // Sends the control's own action to its target.
    bool sendOwnAction() { return sendAction(action_, target_); }

    // An action every control has: runs the process's click hook with the control (the kit keeps its
    // per-control click handlers behind it). Nothing without a hook.
    Q_INVOKABLE void controlClicked(QObject* sender = nullptr);
    using ClickHook = std::function<void(Control&)>;
    static void setControlClickedHook(ClickHook hook);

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
};

} // namespace platform
