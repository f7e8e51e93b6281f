#include "Platform/Desktop/KeyboardLayouts.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class NoKeyboardLayouts final : public KeyboardLayouts {
public:
    std::shared_ptr<const KeyLayoutData> currentASCIICapableLayoutData() override { return nullptr; }
    quint32 keyboardType() override { return 40; } // an ANSI keyboard
};
} // namespace

KeyboardLayouts& KeyboardLayouts::shared()
{
    if (auto* layouts = ServiceSlot<KeyboardLayouts>::get())
        return *layouts;
    static NoKeyboardLayouts fallback;
    return fallback;
}

void KeyboardLayouts::install(KeyboardLayouts* layouts)
{
    ServiceSlot<KeyboardLayouts>::set(layouts);
}

} // namespace platform
