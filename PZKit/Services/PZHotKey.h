#pragma once

// One registered shortcut of the shortcut manager: its id, its action and, when Carbon serves it, the hot-key
// reference, which is unregistered when the hot key goes. Held by std::shared_ptr in the manager's registry.

#include "Platform/Desktop/HotKeys.h"

#include <functional>
#include <optional>

namespace pz {

class PZHotKey {
public:
    explicit PZHotKey(quint32 carbonID)
        : carbonID(carbonID)
    {
    }
    ~PZHotKey();
    PZHotKey(const PZHotKey&) = delete;
    PZHotKey& operator=(const PZHotKey&) = delete;

    quint32 carbonID;
    std::function<void()> action;
    std::optional<platform::EventHotKeyRef> hotKeyRef;
};

} // namespace pz
