#pragma once

// The base of click, pan and press recognisers (NSGestureRecognizer): fed the mouse events of the view it is
// added to (and of that view's subviews), it moves through its states and sends its action to its target, or
// calls its handler. The view owns it (QObject parent).

#include "Platform/Desktop/Event.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

namespace platform {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) { return true; }
    virtual bool gestureRecognizerShouldAttemptToRecognize(GestureRecognizer* recognizer, const Event& event)
    {
        return true;
    }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
    static constexpr State Recognized = State::Ended;
    using Handler = std::function<void(GestureRecognizer&)>;

    // `action` names a slot or Q_INVOKABLE of the target taking the recogniser (or nothing).
    explicit GestureRecognizer(QObject* target = nullptr, const char* action = nullptr);
    ~GestureRecognizer() override;

    QObject* target() const { return target_.data(); }
    void setTarget(QObject* target) { target_ = target; }
    QByteArray action() const { return action_; }
    void setAction(const char* action) { action_ = action ? QByteArray(action) : QByteArray(); }
    // Called alongside the action.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    GestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    State state() const { return state_; }
    View* view() const;

    // The last event's pointer in the view's coordinates (null: the window's).
    QPointF location(const View* view) const;

    // Fed by the window for a press that began in the view or a subview of it.
    void handleEvent(const Event& event);

protected:
    virtual void mouseDown(const Event& event) { }
    virtual void mouseDragged(const Event& event) { }
    virtual void mouseUp(const Event& event) { }
    // Enters a state; sends the action for began, changed and ended. Beginning asks the delegate first.
    void setState(State state);
    // Back to possible once a gesture is over.
    void reset();
    QPointF windowLocation() const { return lastLocation_; }
    QPointF startLocation() const { return startLocation_; }

private:
    friend class View;
    void sendAction();
    QPointer<QObject> target_;
    QByteArray action_;
    Handler handler_;
    GestureRecognizerDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    State state_ = State::Possible;
    QPointer<View> view_;
    QPointF lastLocation_;
    QPointF startLocation_;
};

} // namespace platform
