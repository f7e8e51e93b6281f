#pragma once

// Recognises a click (NSClickGestureRecognizer): a press and a release inside the view, without the pointer
// wandering off between them.

#include "Platform/AppKit/GestureRecognizer.h"

namespace platform {

class ClickGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfClicksRequired() const { return clicks_; }
    void setNumberOfClicksRequired(int clicks) { clicks_ = std::max(1, clicks); }

protected:
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    int clicks_ = 1;
    bool failed_ = false;
};

} // namespace platform
