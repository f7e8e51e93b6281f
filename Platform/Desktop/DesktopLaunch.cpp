/*
 * Holds one preparation callback in a function-local static, swapped on registration and run by
 * prepare.
 */
#include "Platform/Desktop/DesktopLaunch.h"

#include <utility>

namespace platform {

namespace {
DesktopLaunch::Preparation& registered()
{
    static DesktopLaunch::Preparation preparation;
    return preparation;
}
} // namespace

DesktopLaunch::Preparation DesktopLaunch::registerBackend(Preparation preparation)
{
    return std::exchange(registered(), std::move(preparation));
}

void DesktopLaunch::prepare()
{
    // An empty std::function tests false, so nothing runs while none is registered.
    if (const Preparation& preparation = registered()) {
        preparation();
    }
}

} // namespace platform
