#include "Platform/Simulated/SimulatedEventTap.h"

#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/OutsideWorld.h"
#include "Platform/Simulated/SceneModel.h"

namespace platform::sim {

std::optional<QPointF> SimulatedEventTap::currentPointerLocation()
{
    const QPointF location = scene_.scene().mouseLocation;
    return QPointF(location.x(), scene_.primaryScreenFrameTopLeft().height() - location.y());
}

ModifierFlags SimulatedEventTap::currentModifierFlags()
{
    return input_.modifiers();
}

bool SimulatedEventTap::postMouseEvent(const SyntheticMouseEvent& event)
{
    faults_.count(QStringLiteral("CGEventPost"));
    outside_.recordPostedMouseEvent(event);
    return true;
}

} // namespace platform::sim
