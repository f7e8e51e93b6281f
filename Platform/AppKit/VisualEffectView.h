#pragma once

// A translucent material behind content (NSVisualEffectView), painted here as a tinted, partly transparent fill
// that follows the view's effective appearance (or the material's own fixed lightness) and its active state.

#include "Platform/AppKit/View.h"

namespace platform {

enum class VisualEffectMaterial : int {
    AppearanceBased = 0,
    Light = 1,
    Dark = 2,
    Titlebar = 3,
    Selection = 4,
    Menu = 5,
    Popover = 6,
    Sidebar = 7,
    MediumLight = 8,
    UltraDark = 9,
    HeaderView = 10,
    Sheet = 11,
    WindowBackground = 12,
    HUDWindow = 13,
    FullScreenUI = 15,
    ToolTip = 17,
    ContentBackground = 18,
    UnderWindowBackground = 21,
    UnderPageBackground = 22,
};

enum class VisualEffectBlendingMode : int { BehindWindow = 0, WithinWindow = 1 };
enum class VisualEffectState : int { FollowsWindowActiveState = 0, Active = 1, Inactive = 2 };

class VisualEffectView : public View {
    Q_OBJECT
public:
    explicit VisualEffectView(const QRectF& frame = {});

    VisualEffectMaterial material() const { return material_; }
    void setMaterial(VisualEffectMaterial material);
    VisualEffectBlendingMode blendingMode() const { return blendingMode_; }
    void setBlendingMode(VisualEffectBlendingMode mode);
    VisualEffectState state() const { return state_; }
    void setState(VisualEffectState state);
    bool isEmphasized() const { return emphasized_; }
    void setEmphasized(bool emphasized);

    // The colour the material is painted with now: its appearance, lightness and whether it is active.
    QColor materialColor() const;

protected:
    void draw(const QRectF& dirtyRect) override;
    void viewDidChangeEffectiveAppearance() override;

private:
    bool isActiveNow() const;

    VisualEffectMaterial material_ = VisualEffectMaterial::AppearanceBased;
    VisualEffectBlendingMode blendingMode_ = VisualEffectBlendingMode::BehindWindow;
    VisualEffectState state_ = VisualEffectState::FollowsWindowActiveState;
    bool emphasized_ = false;
};

} // namespace platform
