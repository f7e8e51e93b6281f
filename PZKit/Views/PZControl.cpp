#include "PZKit/Views/PZControl.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"

namespace pz {

PZControl::PZControl(const QRectF& frame)
    : platform::Control(frame)
{
}

void PZControl::mouseDown(const platform::Event& event)
{
    if (isEnabled())
        if (platform::Window* owner = window())
            owner->makeFirstResponder(this);
    platform::Control::mouseDown(event);
}

void PZControl::mouseUp(const platform::Event& event)
{
    if (isEnabled() && !action().isEmpty())
        platform::Application::shared().sendAction(action().constData(), target(), this);
    platform::Control::mouseUp(event);
}

} // namespace pz
