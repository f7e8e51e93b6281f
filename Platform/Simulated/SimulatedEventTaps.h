#pragma once

// Quartz event taps on the simulated desktop: made only while the process is trusted for Accessibility (or
// refused by a test switch), they see key events in order, head-inserted taps first, and may change or swallow
// them. A test can time the listening taps out: each is disabled and told so through its callback.

#include "Platform/Desktop/EventTaps.h"

#include <QList>

#include <memory>

namespace platform::sim {

class SimulatedEventTaps final : public EventTaps {
public:
    std::shared_ptr<EventTapPort> createTap(
        int location, int placement, int options, EventMask mask, CGEventTapCallBack callback, void* userInfo) override;

    // Hands a key event to every listening tap whose mask has its type; false when one swallowed it.
    bool passKeyEvent(Event& event);

    // --- test controls ---
    void setCreationRefused(bool refused) { refused_ = refused; }
    // The system disables each listening tap for a slow callback (kCGEventTapDisabledByTimeout).
    void timeOutTaps();
    // Taps that still exist, in the order events reach them.
    QList<std::shared_ptr<EventTapPort>> taps() const;
    int createdCount() const { return created_; }

private:
    QList<std::weak_ptr<EventTapPort>> taps_; // the order events reach them
    bool refused_ = false;
    int created_ = 0;
};

} // namespace platform::sim
