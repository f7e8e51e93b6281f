#include "Platform/AppKit/Control.h"

#include "Platform/AppKit/Application.h"

namespace platform {

Control::Control(const QRectF& frame)
    : View(frame)
{
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    setNeedsDisplay(true);
}

bool Control::sendAction(const QByteArray& action, QObject* target)
{
    if (action.isEmpty())
        return false;
    return Application::shared().sendAction(action.constData(), target, this);
}

namespace {
Control::ClickHook& clickHook()
{
    static Control::ClickHook hook;
    return hook;
}
} // namespace

void Control::controlClicked(QObject*)
{
    // A copy: the hook may be replaced or cleared by the click it handles.
    if (const ClickHook hook = clickHook())
        hook(*this);
}

void Control::setControlClickedHook(ClickHook hook)
{
    clickHook() = std::move(hook);
}

void Control::setPassesMouseEventsThrough(bool passes)
{
    passThrough_ = passes;
    setAttribute(Qt::WA_TransparentForMouseEvents, passes);
}

View* Control::hitTest(const QPointF& point)
{
    if (passThrough_)
        return nullptr;
    return View::hitTest(point);
}

bool Control::containsEvent(const Event& event) const
{
    return bounds().contains(convertFrom(event.locationInWindow, nullptr));
}

void Control::mouseDown(const Event& event)
{
    if (!isEnabled() || !tracksMouse())
        return;
    tracking_ = true;
    setHighlighted(true);
}

void Control::mouseDragged(const Event& event)
{
    if (tracking_)
        setHighlighted(containsEvent(event));
}

void Control::mouseUp(const Event& event)
{
    if (!tracking_)
        return;
    tracking_ = false;
    setHighlighted(false);
    if (isEnabled() && containsEvent(event))
        performClick();
}

void Control::performClick()
{
    sendOwnAction();
}

void Control::sizeToFit()
{
    const QRectF current = frame();
    setFrame(QRectF(current.topLeft(), fittingSize()));
}

} // namespace platform
