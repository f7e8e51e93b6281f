#include "PZKit/Views/PZPermissionBoxView.h"

#include "Platform/AppKit/Application.h"

namespace pz {

PZPermissionBoxView::PZPermissionBoxView(const QRectF& frame)
    : Box(frame)
{
    setBoxType(platform::BoxType::Custom);
    setTitlePosition(platform::TitlePosition::NoTitle);
    setCornerRadius(15);
    setBorderWidth(0);
    setContentViewMargins(QSizeF(0, 0));
    updateFillColor();
}

void PZPermissionBoxView::updateFillColor()
{
    using platform::AppearanceNames::aqua;
    using platform::AppearanceNames::darkAqua;
    const bool dark = platform::Application::shared().effectiveAppearance().bestMatch({ darkAqua, aqua }) == darkAqua;
    setFillColor(dark ? platform::Color::white(0, 0.15) : platform::Color::white(1, 0.4));
}

void PZPermissionBoxView::viewDidChangeEffectiveAppearance()
{
    Box::viewDidChangeEffectiveAppearance();
    updateFillColor();
}

} // namespace pz
