#include "Platform/AppKit/VisualEffectView.h"

#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/Window.h"

namespace platform {

VisualEffectView::VisualEffectView(const QRectF& frame)
    : View(frame)
{
}

void VisualEffectView::setMaterial(VisualEffectMaterial material)
{
    material_ = material;
    setNeedsDisplay(true);
}

void VisualEffectView::setBlendingMode(VisualEffectBlendingMode mode)
{
    blendingMode_ = mode;
    setNeedsDisplay(true);
}

void VisualEffectView::setState(VisualEffectState state)
{
    state_ = state;
    setNeedsDisplay(true);
}

void VisualEffectView::setEmphasized(bool emphasized)
{
    emphasized_ = emphasized;
    setNeedsDisplay(true);
}

bool VisualEffectView::isActiveNow() const
{
    switch (state_) {
    case VisualEffectState::Active:
        return true;
    case VisualEffectState::Inactive:
        return false;
    case VisualEffectState::FollowsWindowActiveState:
        break;
    }
    const Window* host = window();
    return !host || host->isKeyWindow() || host->isMainWindow();
}

QColor VisualEffectView::materialColor() const
{
    bool dark = effectiveAppearance().isDark();
    switch (material_) {
    case VisualEffectMaterial::Light:
    case VisualEffectMaterial::MediumLight:
        dark = false;
        break;
    case VisualEffectMaterial::Dark:
    case VisualEffectMaterial::UltraDark:
        dark = true;
        break;
    default:
        break;
    }
    // A light material is lighter than the window background and a dark one darker, both letting what lies
    // behind show through; the HUD and tool-tip materials are denser, an inactive material is flatter and more
    // opaque, as on the platform.
    int grey = dark ? 30 : 250;
    double alpha = 0.72;
    switch (material_) {
    case VisualEffectMaterial::HUDWindow:
    case VisualEffectMaterial::FullScreenUI:
    case VisualEffectMaterial::UltraDark:
        grey = dark ? 20 : 252;
        alpha = 0.84;
        break;
    case VisualEffectMaterial::ToolTip:
    case VisualEffectMaterial::Menu:
    case VisualEffectMaterial::Popover:
        grey = dark ? 36 : 248;
        alpha = 0.8;
        break;
    case VisualEffectMaterial::Selection:
        return dark ? QColor(10, 95, 205, 200) : QColor(0, 100, 225, emphasized_ ? 230 : 180);
    default:
        break;
    }
    if (!isActiveNow())
        alpha = std::min(1.0, alpha + 0.1);
    QColor color(grey, grey, grey);
    color.setAlphaF(float(alpha));
    return color;
}

void VisualEffectView::draw(const QRectF& dirtyRect)
{
    if (GraphicsContext* context = GraphicsContext::current())
        context->painter().fillRect(bounds(), materialColor());
}

void VisualEffectView::viewDidChangeEffectiveAppearance()
{
    View::viewDidChangeEffectiveAppearance();
    setNeedsDisplay(true);
}

} // namespace platform
