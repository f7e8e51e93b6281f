#include "Platform/Desktop/KeyPath.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class NoKeyPath final : public KeyPath {
public:
    bool filterKeyEvent(Event&) override { return false; }
};
} // namespace

KeyPath& KeyPath::shared()
{
    if (auto* path = ServiceSlot<KeyPath>::get())
        return *path;
    static NoKeyPath fallback;
    return fallback;
}

void KeyPath::install(KeyPath* path)
{
    ServiceSlot<KeyPath>::set(path);
}

} // namespace platform
