#include "Base/BaseBox.h"

#include "PZKit/Foundation/Colors.h"
#include "PZKit/Foundation/SmoothCorners.h"
#include "PZKit/Foundation/Theme.h"
#include "PZKit/Foundation/ViewStyle.h"
#include "PZKit/Views/PZFlipView.h"

BaseBox::BaseBox(const QRectF& frame)
    : Box(frame)
    , bgLightColor_(pz::Colors::white(0.4))
    , bgDarkColor_(pz::Colors::black(0.15))
{
    setupBox();
}

void BaseBox::setupBox()
{
    setBoxType(platform::BoxType::Custom);
    setTitlePosition(platform::TitlePosition::NoTitle);
    setBorderWidth(0);
    setContentViewMargins(QSizeF(0, 0));
    auto* content = new pz::PZFlipView();
    pz::SmoothCorners::setSmoothCorners(*content, 16);
    setContentView(content);
    applyBackground();
}

void BaseBox::viewDidChangeEffectiveAppearance()
{
    Box::viewDidChangeEffectiveAppearance();
    applyBackground();
}

void BaseBox::applyBackground()
{
    if (auto* content = contentView())
        pz::ViewStyle::setBackgroundColor(*content, pz::Theme::isDarkMode() ? bgDarkColor_ : bgLightColor_);
}
