#pragma once

// One prepared file-access request: its open panel with the delegate that enables the target, what to call
// when it ends, and whether the new bookmark stays unstored.

#include "PZKit/Services/PZFileAccessOpenPanelDelegate.h"

#include "Platform/AppKit/OpenPanel.h"

#include <functional>
#include <memory>

namespace pz {

struct PZFileAccessOpenPanelModel {
    std::shared_ptr<platform::OpenPanel> openPanel;
    std::shared_ptr<PZFileAccessOpenPanelDelegate> delegate;
    std::function<void(bool)> completionHandler;
    bool tempAuth = false;
};

} // namespace pz
