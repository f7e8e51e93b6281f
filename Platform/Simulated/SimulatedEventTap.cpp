#include "Platform/Simulated/SimulatedEventTap.h"

#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"

namespace platform::sim {

std::optional<QPointF> SimulatedEventTap::currentPointerLocation()
{
    const QPointF location = desktop_.mouseLocation();
    return QPointF(location.x(), desktop_.primaryScreenFrameTopLeft().height() - location.y());
}

ModifierFlags SimulatedEventTap::currentModifierFlags()
{
    return desktop_.input().modifiers();
}

bool SimulatedEventTap::postMouseEvent(const SyntheticMouseEvent& event)
{
    desktop_.count(QStringLiteral("CGEventPost"));
    desktop_.postedMouseEvents_.append(event);
    return true;
}

} // namespace platform::sim
