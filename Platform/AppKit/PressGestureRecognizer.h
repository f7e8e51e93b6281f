#pragma once

// Recognises a long press (NSPressGestureRecognizer): the button held for the minimum duration without the
// pointer moving further than allowed. Time runs on the main run loop's clock.

#include "Platform/AppKit/GestureRecognizer.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

class PressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~PressGestureRecognizer() override;

    double minimumPressDuration() const { return duration_; }
    void setMinimumPressDuration(double seconds) { duration_ = seconds; }
    double allowableMovement() const { return movement_; }
    void setAllowableMovement(double points) { movement_ = points; }

protected:
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    void cancelTimer();
    double duration_ = 0.5;
    double movement_ = 10.0;
    WorkItemRef pending_;
};

} // namespace platform
