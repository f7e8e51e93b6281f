#include "PZKit/Views/PZHudContentView.h"

#include "Platform/AppKit/VisualEffectView.h"

namespace pz {

PZHudContentView::PZHudContentView(const QRectF& frame)
    : View(frame)
{
    setWantsLayer(true);
    if (platform::Layer* layer = this->layer()) {
        layer->setCornerRadius(10);
        // The material is a subview: without the mask its square corners would show past the rounded ones.
        layer->setMasksToBounds(true);
    }
    addSubview(visualEffectView());
}

platform::VisualEffectView* PZHudContentView::visualEffectView()
{
    if (!visualEffectView_) {
        visualEffectView_ = new platform::VisualEffectView();
        visualEffectView_->setState(platform::VisualEffectState::Active);
        visualEffectView_->setBlendingMode(platform::VisualEffectBlendingMode::WithinWindow);
        visualEffectView_->setAppearance(platform::Appearance::named(platform::AppearanceNames::vibrantDark));
    }
    return visualEffectView_;
}

void PZHudContentView::layout()
{
    View::layout();
    visualEffectView()->setFrame(bounds());
}

} // namespace pz
