/*
 * A port records a tap's settings and holds a weak link to its run-loop source, which holds a weak
 * link back. Whether the tap listens is read from both. Without an installed backend, createTap
 * always gives null.
 */
#include "Platform/Desktop/EventTaps.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class NoEventTaps final : public EventTaps {
public:
    std::shared_ptr<EventTapPort> createTap(int, int, int, EventMask, CGEventTapCallBack, void*) override
    {
        return nullptr;
    }
};
} // namespace

EventTapPort::EventTapPort(
    int location, int placement, int options, EventMask mask, CGEventTapCallBack callback, void* userInfo)
    : location_(location)
    , placement_(placement)
    , options_(options)
    , mask_(mask)
    , callback_(std::move(callback))
    , userInfo_(userInfo)
{
}

std::shared_ptr<EventTapRunLoopSource> EventTapPort::createRunLoopSource(int)
{
    // Neither side keeps the other alive, so the caller must hold the source for the tap to
    // listen. A later call replaces the tracked source.
    auto source = std::make_shared<EventTapRunLoopSource>(weak_from_this());
    source_ = source;
    return source;
}

bool EventTapPort::isListening() const
{
    const auto source = source_.lock();
    // A tap whose source was never made or has been destroyed does not listen, even while enabled.
    return enabled_ && source && source->isScheduled();
}

std::optional<QuartzEvent> EventTapPort::call(quint32 type, const QuartzEvent& event) const
{
    // With no callback the event passes on unchanged rather than being swallowed.
    if (!callback_)
        return event;
    return callback_(type, event, userInfo_);
}

EventTaps& EventTaps::shared()
{
    if (auto* taps = ServiceSlot<EventTaps>::get())
        return *taps;
    static NoEventTaps fallback;
    return fallback;
}

void EventTaps::install(EventTaps* taps)
{
    ServiceSlot<EventTaps>::set(taps);
}

} // namespace platform
