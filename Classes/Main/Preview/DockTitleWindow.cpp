/*
 * A borderless, clear, unmovable title window. The constructor hides the standard buttons and
 * installs a flipped content view with corner radius 5, holding a popover-material effect view
 * below a single label. applyTitle writes windowTitle_ into the label, sizes the window to the
 * text width plus 20 points at 25 points tall, capped by the screen, then stretches the effect
 * view over the content and centres the label. Because it is not released on close, the same
 * window can be closed and shown again.
 */
#include "Main/Preview/DockTitleWindow.h"

#include "PZKit/Foundation/Fonts.h"
#include "PZKit/Foundation/StringFunctions.h"
#include "PZKit/Foundation/ViewFrame.h"
#include "PZKit/Foundation/ViewHierarchy.h"
#include "PZKit/Foundation/ViewStyle.h"
#include "PZKit/Foundation/WindowGeometry.h"
#include "PZKit/Views/PZFlipView.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/VisualEffectView.h"

#include <limits>

namespace {

constexpr double horizontalPadding = 20;
constexpr double titleHeight = 25;
constexpr double screenMargin = 10;

} // namespace

DockTitleWindow::DockTitleWindow()
    : Window(QRectF(), platform::WindowStyle::borderless, BackingStoreType::Buffered, true)
{
    for (auto type : { ButtonType::Miniaturize, ButtonType::Close, ButtonType::Zoom }) {
        if (auto* button = standardWindowButton(type))
            button->setHidden(true);
    }
    setBackgroundColor(platform::Color::clearColor());
    setOpaque(false);
    setMovable(false);
    setTitlebarAppearsTransparent(true);
    setReleasedWhenClosed(false);
    auto* content = new pz::PZFlipView();
    pz::ViewStyle::setCornerRadius(*content, 5);
    setContentView(content);
    pz::ViewHierarchy::addSubviews(*content, { effectView(), titleLabel() });
}

platform::VisualEffectView* DockTitleWindow::effectView()
{
    if (!effectView_) {
        effectView_ = new platform::VisualEffectView();
        effectView_->setBlendingMode(platform::VisualEffectBlendingMode::WithinWindow);
        effectView_->setMaterial(platform::VisualEffectMaterial::Popover);
    }
    return effectView_;
}

platform::TextField* DockTitleWindow::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = platform::TextField::labelWithString(QString());
        titleLabel_->setFont(pz::Fonts::regular(12));
        // A title longer than the screen loses its middle.
        titleLabel_->setLineBreakMode(platform::LineBreakMode::ByTruncatingMiddle);
    }
    return titleLabel_;
}

void DockTitleWindow::applyTitle()
{
    titleLabel()->setStringValue(windowTitle_);
    // Measured with no width limit, so `fitting` is the title's full width plus the padding.
    const QSizeF text = pz::textSize(windowTitle_, titleLabel()->font(), std::numeric_limits<double>::max());
    const double fitting = text.width() + horizontalPadding;
    double width = fitting;
    // At most as wide as the screen it will show on, less 10 points a side.
    std::optional<platform::Screen> screen = parentWindow() ? parentWindow()->screen() : std::nullopt;
    if (!screen)
        screen = platform::Screen::main();
    // A 1500-point title on a 1440-point screen gives min(1520, 1420) = 1420 for the window, and
    // the label is narrowed to 1400.
    if (screen)
        width = std::min(width, screen->frame().width() - 2 * screenMargin);
    pz::WindowGeometry::setSize(*this, QSizeF(width, titleHeight));

    auto* content = contentView();
    effectView()->setFrame(content->bounds());
    titleLabel()->sizeToFit();
    // The label's own fit includes its cell's inset, so it is narrowed only when the screen narrowed the window.
    if (width < fitting)
        pz::frame(*titleLabel()).width(std::max(0.0, width - horizontalPadding));
    pz::frame(*titleLabel()).centerInSuperview();
}
