#include "Platform/Simulated/SimulatedRunningApplication.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

namespace platform::sim {

SimulatedRunningApplication::SimulatedRunningApplication(Description description, SimulatedDesktop* desktop)
    : RunningApplication(std::move(description))
    , desktop_(desktop)
{
}

bool SimulatedRunningApplication::activate(quint32)
{
    if (!desktop_ || isTerminated()) {
        return false;
    }
    desktop_->activateApplication(processIdentifier());
    return true;
}

bool SimulatedRunningApplication::hide()
{
    if (!desktop_ || isTerminated()) {
        return false;
    }
    desktop_->hideApplication(processIdentifier());
    return true;
}

bool SimulatedRunningApplication::unhide()
{
    if (!desktop_ || isTerminated()) {
        return false;
    }
    desktop_->unhideApplication(processIdentifier());
    return true;
}

bool SimulatedRunningApplication::terminate()
{
    return requestQuit(false);
}
bool SimulatedRunningApplication::forceTerminate()
{
    return requestQuit(true);
}

bool SimulatedRunningApplication::requestQuit(bool force)
{
    if (!desktop_ || isTerminated()) {
        return false;
    }
    const SceneApplication* application = desktop_->application(processIdentifier());
    if (!application || (force ? application->refuseForceTerminate : application->refuseTerminate)) {
        return false;
    }
    QPointer<SimulatedDesktop> desktop = desktop_;
    const qint64 pid = processIdentifier();
    RunLoop::main().post([desktop, pid] {
        if (desktop) {
            desktop->quitApplication(pid);
        }
    });
    return true;
}

} // namespace platform::sim
