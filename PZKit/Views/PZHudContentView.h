#pragma once

// The HUD's panel: a flipped view with rounded corners (radius 10) filled by a translucent material whose
// appearance the HUD sets for its style. Owned by the HUD's content view.

#include "PZKit/Views/PZHudStyle.h"

#include "Platform/AppKit/View.h"

namespace platform {
class VisualEffectView;
}

namespace pz {

class PZHudContentView : public platform::View {
    Q_OBJECT
public:
    explicit PZHudContentView(const QRectF& frame = {});

    // Kept for the HUD; the look comes from the material's appearance.
    PZHudStyle style() const { return style_; }
    void setStyle(PZHudStyle style) { style_ = style; }

    // Made on first use: active, blending within the window, vibrant dark.
    platform::VisualEffectView* visualEffectView();

    bool isFlipped() const override { return true; }
    void layout() override;

private:
    PZHudStyle style_ = PZHudStyle::dark;
    platform::VisualEffectView* visualEffectView_ = nullptr;
};

} // namespace pz
