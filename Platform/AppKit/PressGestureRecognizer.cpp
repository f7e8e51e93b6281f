/*
 * Recognises a long press with a one-shot work item on the main run loop. The press schedules the
 * item, and if it fires while the gesture is still Possible, the gesture begins. Moving farther
 * than allowed cancels the timer and any begun gesture. The release cancels the timer, ends a
 * begun gesture and resets.
 */
#include "Platform/AppKit/PressGestureRecognizer.h"

#include <QPointer>

#include <cmath>

namespace platform {

PressGestureRecognizer::~PressGestureRecognizer()
{
    // Cancels any pending work item so it does not fire after the recognizer is gone.
    cancelTimer();
}

void PressGestureRecognizer::cancelTimer()
{
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
}

void PressGestureRecognizer::mouseDown(const Event&)
{
    // A new press replaces any item still pending from an earlier one.
    cancelTimer();
    // The guarded pointer lets the scheduled block see that the recognizer was destroyed before it
    // ran.
    QPointer<PressGestureRecognizer> self(this);
    pending_ = RunLoop::main().after(duration_, [self] {
        if (self && self->state() == State::Possible) {
            self->pending_.reset();
            self->setState(State::Began);
        }
    });
}

void PressGestureRecognizer::mouseDragged(const Event& event)
{
    // Measures the distance from where the press began. For example, a move of (6, 8) is 10
    // points, which is still within the default allowance of 10.
    const QPointF moved = event.locationInWindow - startLocation();
    if (std::hypot(moved.x(), moved.y()) <= movement_) {
        if (state() == State::Began || state() == State::Changed) {
            setState(State::Changed);
        }
        return;
    }
    cancelTimer();
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Cancelled);
    }
}

void PressGestureRecognizer::mouseUp(const Event&)
{
    cancelTimer();
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Ended);
    }
    // Reset follows every release, whether or not the press was recognised.
    reset();
}

} // namespace platform
