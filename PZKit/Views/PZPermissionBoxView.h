#pragma once

// The rounded panel behind the permission rows: a custom box without title or border whose fill follows the
// application's appearance (black at 0.15 in dark mode, white at 0.4 otherwise).

#include "Platform/AppKit/Box.h"

namespace pz {

class PZPermissionBoxView : public platform::Box {
    Q_OBJECT
public:
    explicit PZPermissionBoxView(const QRectF& frame = {});

    virtual void updateFillColor();
    void viewDidChangeEffectiveAppearance() override;
};

} // namespace pz
