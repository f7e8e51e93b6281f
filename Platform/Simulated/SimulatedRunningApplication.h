#pragma once

// A running application of the simulated desktop: its requests go to the scene model.

#include "Platform/Desktop/RunningApplication.h"

#include <QPointer>

namespace platform::sim {

class SceneModel;

class SimulatedRunningApplication final : public RunningApplication {
    Q_OBJECT
public:
    SimulatedRunningApplication(Description description, SceneModel* scene);

    bool activate(quint32 options) override;
    bool hide() override;
    bool unhide() override;
    // Accepted requests take effect on the next turn of the main run loop.
    bool terminate() override;
    bool forceTerminate() override;

private:
    bool requestQuit(bool force);
    QPointer<SceneModel> scene_;
};

} // namespace platform::sim
