#include "Platform/Simulated/SimulatedRunningApplication.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SceneModel.h"

namespace platform::sim {

SimulatedRunningApplication::SimulatedRunningApplication(Description description, SceneModel* scene)
    : RunningApplication(std::move(description))
    , scene_(scene)
{
}

bool SimulatedRunningApplication::activate(quint32)
{
    if (!scene_ || isTerminated()) {
        return false;
    }
    scene_->activateApplication(processIdentifier());
    return true;
}

bool SimulatedRunningApplication::hide()
{
    if (!scene_ || isTerminated()) {
        return false;
    }
    scene_->hideApplication(processIdentifier());
    return true;
}

bool SimulatedRunningApplication::unhide()
{
    if (!scene_ || isTerminated()) {
        return false;
    }
    scene_->unhideApplication(processIdentifier());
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
    if (!scene_ || isTerminated()) {
        return false;
    }
    const SceneApplication* application = scene_->application(processIdentifier());
    if (!application || (force ? application->refuseForceTerminate : application->refuseTerminate)) {
        return false;
    }
    QPointer<SceneModel> scene = scene_;
    const qint64 pid = processIdentifier();
    RunLoop::main().post([scene, pid] {
        if (scene) {
            scene->quitApplication(pid);
        }
    });
    return true;
}

} // namespace platform::sim
