#include "Platform/Simulated/SimulatedEventTaps.h"

#include "Platform/Desktop/Accessibility.h"

namespace platform::sim {

std::shared_ptr<EventTapPort> SimulatedEventTaps::createTap(
    int location, int placement, int options, EventMask mask, CGEventTapCallBack callback, void* userInfo)
{
    if (refused_ || !Accessibility::shared().isProcessTrusted())
        return nullptr;
    auto port = std::make_shared<EventTapPort>(location, placement, options, mask, std::move(callback), userInfo);
    if (placement == CGEventTaps::kCGHeadInsertEventTap)
        taps_.prepend(port);
    else
        taps_.append(port);
    ++created_;
    return port;
}

QList<std::shared_ptr<EventTapPort>> SimulatedEventTaps::taps() const
{
    QList<std::shared_ptr<EventTapPort>> alive;
    for (const auto& weak : taps_) {
        if (auto port = weak.lock())
            alive.append(port);
    }
    return alive;
}

bool SimulatedEventTaps::passKeyEvent(Event& event)
{
    // Taps stop hearing keys when the process loses its trust.
    if (!Accessibility::shared().isProcessTrusted())
        return true;
    const quint32 type = quint32(event.type);
    QuartzEvent quartz { type, event.modifierFlags, event.keyCode, event.characters };
    for (const auto& port : taps()) {
        if (!port->isListening() || !(port->mask() & (1ull << type)))
            continue;
        const std::optional<QuartzEvent> passed = port->call(type, quartz);
        if (port->options() == CGEventTaps::kCGEventTapOptionListenOnly)
            continue;
        if (!passed)
            return false;
        quartz = *passed;
    }
    event.modifierFlags = quartz.flags;
    event.keyCode = quint16(quartz.keycode);
    event.characters = quartz.characters;
    return true;
}

void SimulatedEventTaps::timeOutTaps()
{
    for (const auto& port : taps()) {
        if (!port->isListening())
            continue;
        port->setEnabled(false);
        port->call(
            CGEventTaps::kCGEventTapDisabledByTimeout, QuartzEvent { CGEventTaps::kCGEventTapDisabledByTimeout });
    }
}

} // namespace platform::sim
