#include "PZKit/Foundation/ControlClick.h"

namespace pz {

namespace {

const char clickHandlerKey = 0;
const char ignoresMouseEventsKey = 0;

void runStoredHandler(platform::Control& control)
{
    if (const ControlClick::Handler handler = ControlClick::clickHandler(control))
        handler(control);
}

} // namespace

ControlClick::Handler ControlClick::clickHandler(platform::Control& control)
{
    const Handler* handler = control.attachments().get<Handler>(&clickHandlerKey);
    return handler ? *handler : Handler();
}

void ControlClick::setClickHandler(platform::Control& control, Handler handler)
{
    // One process-wide hook serves every control; installing it again changes nothing.
    static const bool hookInstalled = [] {
        platform::Control::setControlClickedHook(runStoredHandler);
        return true;
    }();
    (void)hookInstalled;
    if (handler)
        control.attachments().set(&clickHandlerKey, std::move(handler));
    else
        control.attachments().remove(&clickHandlerKey);
    control.setTarget(&control);
    control.setAction(QByteArrayLiteral("controlClicked"));
}

bool ControlClick::ignoresMouseEvents(platform::Control& control)
{
    const bool* ignores = control.attachments().get<bool>(&ignoresMouseEventsKey);
    return ignores && *ignores;
}

void ControlClick::setIgnoresMouseEvents(platform::Control& control, bool ignores)
{
    control.attachments().set(&ignoresMouseEventsKey, ignores);
    control.setPassesMouseEventsThrough(ignores);
}

} // namespace pz
