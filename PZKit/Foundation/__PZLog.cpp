#include "PZKit/Foundation/__PZLog.h"

#include "PZKit/Foundation/InstalledEventMonitors.h"
#include "PZKit/Foundation/PZLog.h"
#include "Platform/Foundation/RunLoop.h"

#include <mutex>

namespace pz {

namespace {

std::mutex sharedMutex;
std::shared_ptr<__PZLog>& sharedSlot()
{
    static auto* slot = new std::shared_ptr<__PZLog>();
    return *slot;
}

constexpr platform::EventMask keyEvents = platform::EventMasks::keyDown | platform::EventMasks::flagsChanged;

} // namespace

std::shared_ptr<__PZLog> __PZLog::shared()
{
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) {
        slot = make();
    }
    return slot;
}

void __PZLog::setShared(std::shared_ptr<__PZLog> log)
{
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(log);
}

std::shared_ptr<__PZLog> __PZLog::make()
{
    return std::shared_ptr<__PZLog>(new __PZLog());
}

__PZLog::~__PZLog() = default;

void __PZLog::handleKey(const platform::Event& event)
{
    if ((event.modifierFlags & chordModifiers) != chordModifiers) {
        return;
    }
    if (event.keyCode == enableKeyCode) {
        setLogEnabled(!logEnabled());
    } else if (event.keyCode == detailKeyCode) {
        setLogDetail(!logDetail());
    }
}

void __PZLog::startKeyMonitors()
{
    if (!localMonitor_) {
        localMonitor_ = InstalledEventMonitors::addLocal(keyEvents, [](const platform::Event& event) {
            handleKey(event);
            return std::optional<platform::Event>(event);
        });
    }
    if (!globalMonitor_) {
        globalMonitor_ = InstalledEventMonitors::addGlobal(keyEvents, &__PZLog::handleKey);
    }
    // The scheduled stop keeps this object alive until it has run.
    platform::RunLoop::main().after(listeningSeconds, [self = shared_from_this()] { self->stopKeyMonitors(); });
}

void __PZLog::stopKeyMonitors()
{
    InstalledEventMonitors::remove(localMonitor_);
    localMonitor_.reset();
    InstalledEventMonitors::remove(globalMonitor_);
    globalMonitor_.reset();
}

} // namespace pz
