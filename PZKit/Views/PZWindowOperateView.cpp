#include "PZKit/Views/PZWindowOperateView.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/OS.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Foundation/ViewTracking.h"
#include "PZKit/Views/PZWindowButton.h"

#include "Platform/AppKit/Window.h"

#include <QPointer>

namespace pz {

PZWindowOperateView::PZWindowOperateView(const QRectF& frame)
    : View(frame)
    , buttonWH_(OS::isMacOS26OrLater() ? 14.5 : 13)
    , buttonMargin_(OS::isMacOS26OrLater() ? 9 : 7.5)
{
}

PZWindowOperateView::PZWindowOperateView(const QList<PZWindowButtonType>& types)
    : PZWindowOperateView(QRectF())
{
    buttonTypes_ = types;
    reloadButtons();
}

void PZWindowOperateView::setButtonTypes(const std::optional<QList<PZWindowButtonType>>& types)
{
    buttonTypes_ = types;
    reloadButtons();
}

QList<PZWindowButton*> PZWindowOperateView::buttons() const
{
    QList<PZWindowButton*> list;
    for (platform::View* view : subviews()) {
        if (auto* button = qobject_cast<PZWindowButton*>(view))
            list.append(button);
    }
    return list;
}

PZWindowButton* PZWindowOperateView::buttonForType(PZWindowButtonType type) const
{
    for (PZWindowButton* button : buttons()) {
        if (button->buttonType() == type)
            return button;
    }
    return nullptr;
}

void PZWindowOperateView::reloadButtons()
{
    // The row may be rebuilt from a button's own click, which goes on in that button: the old ones go on a
    // later turn of the main loop, or with the row should that turn not come.
    for (platform::View* view : subviews())
        retired_.retireFromSuperview(view);
    if (!buttonTypes_)
        return;
    for (PZWindowButtonType type : *buttonTypes_) {
        if (type == PZWindowButtonType::exitFullScreenButton)
            continue;
        auto* button = new PZWindowButton(type);
        button->setIgnoreMouseHover(true);
        button->setTarget(this);
        button->setAction("opreateButtonClicked");
        addSubview(button);
    }
    const double n = double(buttonTypes_->size());
    setFrame(QRectF(frame().topLeft(), QSizeF((buttonWH_ + buttonMargin_) * n - buttonMargin_, 15)));
}

void PZWindowOperateView::layout()
{
    View::layout();
    double x = 0;
    for (PZWindowButton* button : buttons()) {
        button->setFrame(QRectF(x, (bounds().height() - buttonWH_) * 0.5, buttonWH_, buttonWH_));
        x = button->frame().right() + buttonMargin_;
    }
}

void PZWindowOperateView::updateTrackingAreas()
{
    View::updateTrackingAreas();
    ViewTracking::removeAllTrackingAreas(*this);
    ViewTracking::addBoundsTrackingArea(*this);
}

void PZWindowOperateView::setAllHover(bool hover)
{
    for (PZWindowButton* button : buttons())
        button->setHover(hover);
}

void PZWindowOperateView::mouseEntered(const platform::Event&)
{
    setAllHover(true);
}

void PZWindowOperateView::mouseExited(const platform::Event&)
{
    setAllHover(false);
}

void PZWindowOperateView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // The row may be gone by then.
    QPointer<PZWindowOperateView> self(this);
    Async::mainAfter(0.5, [self] {
        if (!self)
            return;
        platform::Window* window = self->window();
        if (!window || !(window->styleMask() & platform::WindowStyle::fullScreen))
            return;
        if (PZWindowButton* button = self->buttonForType(PZWindowButtonType::fullScreenButton))
            button->setButtonType(PZWindowButtonType::exitFullScreenButton);
    });
}

void PZWindowOperateView::opreateButtonClicked(QObject* sender)
{
    handleButtonClick(qobject_cast<PZWindowButton*>(sender));
}

void PZWindowOperateView::handleButtonClick(PZWindowButton* button)
{
    if (!button)
        return;
    const PZWindowButtonType kind = button->buttonType();
    QPointer<PZWindowOperateView> self(this);
    platform::Window* window = this->window();
    auto flipLater = [](PZWindowButton* target, PZWindowButtonType to) {
        QPointer<PZWindowButton> guarded(target);
        Async::mainAfter(0.2, [guarded, to] {
            if (guarded)
                guarded->setButtonType(to);
        });
    };
    switch (kind) {
    case PZWindowButtonType::closeButton:
        if (window)
            window->performClose(button);
        break;
    case PZWindowButtonType::minimizeButton:
        if (window)
            window->performMiniaturize(button);
        break;
    case PZWindowButtonType::fullScreenButton:
        if (window)
            window->toggleFullScreen(button);
        flipLater(button, PZWindowButtonType::exitFullScreenButton);
        break;
    case PZWindowButtonType::exitFullScreenButton:
        if (window)
            window->toggleFullScreen(button);
        flipLater(button, PZWindowButtonType::fullScreenButton);
        break;
    }
    // A window's close may take the row with it.
    if (!self)
        return;
    setAllHover(false);
    if (operateHandler_)
        callStored(operateHandler_, kind);
}

} // namespace pz
