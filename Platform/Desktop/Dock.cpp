/*
 * Gives the installed Dock backend, or a fallback whose getter writes nothing, leaving the
 * caller's values as they were.
 */
#include "Platform/Desktop/Dock.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class AbsentDock final : public Dock {
public:
    void getOrientationAndPinning(int*, int*) override { }
};
} // namespace

Dock& Dock::shared()
{
    if (auto* dock = ServiceSlot<Dock>::get()) {
        return *dock;
    }
    static AbsentDock fallback;
    return fallback;
}

void Dock::install(Dock* dock)
{
    ServiceSlot<Dock>::set(dock);
}

} // namespace platform
