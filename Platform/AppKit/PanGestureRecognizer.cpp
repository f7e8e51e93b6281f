/*
 * Tracks a drag by keeping the window point where the translation is zero. A press sets that
 * point, translation() measures the current window location against it, and setTranslation() moves
 * it so the current location reads as the given translation. Drags take the state from Possible to
 * Began and then Changed, and the release ends a begun gesture.
 */
#include "Platform/AppKit/PanGestureRecognizer.h"

#include "Platform/AppKit/View.h"

namespace platform {

QPointF PanGestureRecognizer::translation(const View* view) const
{
    if (!view) {
        return windowLocation() - origin_;
    }
    // Both ends are converted into the view before subtracting, so the result follows the view's
    // own axes rather than the window's.
    return view->convertFrom(windowLocation(), nullptr) - view->convertFrom(origin_, nullptr);
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view)
{
    QPointF shift = translation;
    if (view) {
        // Subtracting the converted origin turns the point conversion into an offset conversion,
        // so the view's position does not enter the shift. For example, an unscaled view at x 100
        // turns a translation x of 10 into 110 - 100 = 10.
        const QPointF zero = view->convertTo(QPointF(0, 0), nullptr);
        shift = view->convertTo(translation, nullptr) - zero;
    }
    origin_ = windowLocation() - shift;
}

void PanGestureRecognizer::mouseDown(const Event& event)
{
    // The press location is where the translation is zero, even though the gesture has not begun
    // yet.
    origin_ = event.locationInWindow;
}

void PanGestureRecognizer::mouseDragged(const Event&)
{
    if (state() == State::Possible) {
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::mouseUp(const Event&)
{
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Ended);
    }
    // Reset follows every release, whether or not the gesture began.
    reset();
}

} // namespace platform
