#pragma once

// A click handler for any control, and a mode in which a control lets the pointer through to what lies
// below. The handler lives in the control's attachments; the control's own controlClicked action calls it.

#include "Platform/AppKit/Control.h"

#include <functional>

namespace pz {

class ControlClick {
public:
    using Handler = std::function<void(platform::Control&)>;

    ControlClick() = delete;

    // The stored handler; empty when none.
    static Handler clickHandler(platform::Control& control);
    // Stores the handler (an empty one removes it) and, either way, aims the control's target and action at
    // its own controlClicked, which then does nothing without a handler.
    static void setClickHandler(platform::Control& control, Handler handler);

    // While true the control is left out of hit testing, so clicks reach the view below it.
    static bool ignoresMouseEvents(platform::Control& control);
    static void setIgnoresMouseEvents(platform::Control& control, bool ignores);
};

} // namespace pz
