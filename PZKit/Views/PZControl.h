#pragma once

// A control that takes first responder when pressed and sends its action on every release while enabled,
// wherever the pointer is by then. Flipped (origin at the top left).

#include "Platform/AppKit/Control.h"

namespace pz {

class PZControl : public platform::Control {
    Q_OBJECT
public:
    explicit PZControl(const QRectF& frame = {});

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    // Only while enabled: the window makes a pressed view first responder when it accepts, and a disabled
    // control must not take it.
    bool acceptsFirstResponder() override { return isEnabled(); }
    bool becomeFirstResponder() override { return true; }
    bool isFlipped() const override { return true; }
};

} // namespace pz
