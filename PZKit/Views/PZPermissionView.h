#pragma once

// The permission window's root view: flipped, so that its layout reads top down.

#include "Platform/AppKit/View.h"

namespace pz {

class PZPermissionView : public platform::View {
    Q_OBJECT
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace pz
