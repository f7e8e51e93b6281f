#include "Platform/Desktop/RunningApplication.h"

namespace platform {

RunningApplication::RunningApplication(Description description)
    : d_(std::move(description))
{
}

void RunningApplication::setFinishedLaunching(bool finished)
{
    if (d_.finishedLaunching != finished) {
        d_.finishedLaunching = finished;
        emit finishedLaunchingChanged();
    }
}

void RunningApplication::setTerminated(bool terminated)
{
    if (terminated_ != terminated) {
        terminated_ = terminated;
        emit terminatedChanged();
    }
}

void RunningApplication::setActive(bool active)
{
    if (active_ != active) {
        active_ = active;
        emit activeChanged();
    }
}

void RunningApplication::setHidden(bool hidden)
{
    if (hidden_ != hidden) {
        hidden_ = hidden;
        emit hiddenChanged();
    }
}

} // namespace platform
