#include "Platform/AppKit/ClickGestureRecognizer.h"

#include "Platform/AppKit/View.h"

namespace platform {

namespace {
constexpr double kSlop = 4.0; // how far the pointer may move and still click
}

void ClickGestureRecognizer::mouseDown(const Event& event)
{
    failed_ = event.clickCount > 0 && event.clickCount < clicks_;
}

void ClickGestureRecognizer::mouseDragged(const Event& event)
{
    const QPointF moved = event.locationInWindow - startLocation();
    if (std::hypot(moved.x(), moved.y()) > kSlop) {
        failed_ = true;
    }
}

void ClickGestureRecognizer::mouseUp(const Event& event)
{
    View* target = view();
    const bool inside = target && target->bounds().contains(location(target));
    if (!failed_ && inside && (event.clickCount == 0 || event.clickCount >= clicks_)) {
        setState(State::Ended);
    } else {
        setState(State::Failed);
    }
    reset();
}

} // namespace platform
