/*
 * Drives a recogniser's state from the mouse events its view forwards. handleEvent records the
 * pointer and hands presses, drags and releases to the subclass hooks, which call setState;
 * setState consults the delegate and fires the target's action and then the handler.
 */
#include "Platform/AppKit/GestureRecognizer.h"

#include "Platform/AppKit/Selector.h"
#include "Platform/AppKit/View.h"

namespace platform {

GestureRecognizer::GestureRecognizer(QObject* target, const char* action)
    : target_(target)
{
    setAction(action);
}

GestureRecognizer::~GestureRecognizer() = default;

View* GestureRecognizer::view() const
{
    return view_.data();
}

QPointF GestureRecognizer::location(const View* view) const
{
    return view ? view->convertFrom(lastLocation_, nullptr) : lastLocation_;
}

void GestureRecognizer::handleEvent(const Event& event)
{
    // Events are ignored while disabled or before a view has attached the recogniser.
    if (!enabled_ || !view_) {
        return;
    }
    lastLocation_ = event.locationInWindow;
    switch (event.type) {
    case EventType::LeftMouseDown:
        if (delegate_ && !delegate_->gestureRecognizerShouldAttemptToRecognize(this, event)) {
            return;
        }
        // A state left over from the previous gesture is cleared, so each press starts from
        // Possible.
        if (state_ != State::Possible) {
            reset();
        }
        startLocation_ = event.locationInWindow;
        mouseDown(event);
        break;
    case EventType::LeftMouseDragged:
        mouseDragged(event);
        break;
    case EventType::LeftMouseUp:
        mouseUp(event);
        break;
    default:
        break;
    }
}

void GestureRecognizer::setState(State state)
{
    // The delegate is asked on Began, and on Ended reached straight from Possible (a gesture
    // recognised in one step); a refusal sets Failed and sends nothing.
    if (state == State::Began || (state == State::Ended && state_ == State::Possible)) {
        if (delegate_ && !delegate_->gestureRecognizerShouldBegin(this)) {
            state_ = State::Failed;
            return;
        }
    }
    state_ = state;
    if (state == State::Began || state == State::Changed || state == State::Ended) {
        sendAction();
    }
}

void GestureRecognizer::reset()
{
    state_ = State::Possible;
}

void GestureRecognizer::sendAction()
{
    // The action may delete this recogniser, and the guard then skips the handler; the handler is
    // copied so the callable stays alive if it calls setHandler.
    QPointer<GestureRecognizer> self(this);
    if (target_ && !action_.isEmpty()) {
        Selector::invoke(target_.data(), action_.constData(), this);
    }
    if (self && handler_) {
        Handler handler = handler_;
        handler(*this);
    }
}

} // namespace platform
