#include "PZKit/Views/PZWindowButton.h"

#include "PZKit/Foundation/ViewTracking.h"
#include "PZKit/Views/PZWindowOperateView.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/BezierPath.h"
#include "Platform/AppKit/Gradient.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace pz {

namespace {

QColor rgba(int red, int green, int blue, double alpha)
{
    return QColor::fromRgbF(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

} // namespace

PZWindowButton::PZWindowButton(const QRectF& frame)
    : Control(frame)
    , RGBA_(rgba)
{
}

PZWindowButton::PZWindowButton(PZWindowButtonType type)
    : PZWindowButton(QRectF(0, 0, 0, 0))
{
    buttonType_ = type;
}

PZWindowButton::~PZWindowButton()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ViewTracking::removeAllTrackingAreas(*this);
}

void PZWindowButton::setButtonType(PZWindowButtonType type)
{
    buttonType_ = type;
    setHover(false);
    setNeedsDisplay(true);
}

void PZWindowButton::setIgnoreMouseHover(bool ignore)
{
    ignoreMouseHover_ = ignore;
    updateTrackingAreas();
}

void PZWindowButton::setActive(bool active)
{
    isActive_ = active;
    setNeedsDisplay(true);
}

void PZWindowButton::setHover(bool hover)
{
    isHover_ = hover;
    setNeedsDisplay(true);
}

void PZWindowButton::setWindowFullScreen(bool fullScreen)
{
    isWindowFullScreen_ = fullScreen;
    setNeedsDisplay(true);
    if (buttonType_ == PZWindowButtonType::minimizeButton)
        setEnabled(!fullScreen);
}

// Window state -----------------------------------------------------------------------------------------------

void PZWindowButton::viewDidMoveToWindow()
{
    Control::viewDidMoveToWindow();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    platform::Window* window = this->window();
    if (!window)
        return;
    namespace names = platform::WindowNotifications;
    center.addObserver(this, "windowDidBecomeActive", names::didBecomeKey, window);
    center.addObserver(this, "windowDidResignActive", names::didResignKey, window);
    center.addObserver(this, "windowDidFullScreen", names::didEnterFullScreen, window);
    center.addObserver(this, "windowDidExitFullScreen", names::didExitFullScreen, window);
    // The window's state as it is now: a button added to a key or full-screen window would otherwise look
    // wrong until the next change.
    setActive(window->isKeyWindow());
    setWindowFullScreen(window->isFullScreen());
}

void PZWindowButton::windowDidBecomeActive(const platform::Notification&)
{
    setActive(true);
}

void PZWindowButton::windowDidResignActive(const platform::Notification&)
{
    setActive(false);
}

void PZWindowButton::windowDidFullScreen(const platform::Notification&)
{
    setWindowFullScreen(true);
}

void PZWindowButton::windowDidExitFullScreen(const platform::Notification&)
{
    setWindowFullScreen(false);
}

// Pointer ----------------------------------------------------------------------------------------------------

void PZWindowButton::updateTrackingAreas()
{
    Control::updateTrackingAreas();
    ViewTracking::removeAllTrackingAreas(*this);
    if (!ignoreMouseHover_)
        ViewTracking::addBoundsTrackingArea(*this);
}

void PZWindowButton::mouseEntered(const platform::Event& event)
{
    // In a row, the row shows the hover of all its buttons.
    if (qobject_cast<PZWindowOperateView*>(superview())) {
        Control::mouseEntered(event);
        return;
    }
    setHover(true);
}

void PZWindowButton::mouseExited(const platform::Event& event)
{
    if (qobject_cast<PZWindowOperateView*>(superview())) {
        Control::mouseExited(event);
        return;
    }
    setHover(false);
}

void PZWindowButton::mouseDown(const platform::Event& event)
{
    if (isEnabled()) {
        if (platform::Window* window = this->window())
            window->makeFirstResponder(this);
    }
    Control::mouseDown(event);
}

void PZWindowButton::mouseUp(const platform::Event& event)
{
    // Wherever the pointer is now.
    if (isEnabled() && !action().isEmpty())
        platform::Application::shared().sendAction(action().constData(), target(), this);
    Control::mouseUp(event);
}

// Drawing ----------------------------------------------------------------------------------------------------

PZWindowButton::Colors PZWindowButton::colors() const
{
    Colors c;
    switch (buttonType_) {
    case PZWindowButtonType::closeButton:
        c = { RGBA_(255, 95, 86, 1), RGBA_(255, 99, 91, 1), RGBA_(226, 62, 55, 1), RGBA_(118, 52, 51, 1) };
        break;
    case PZWindowButtonType::minimizeButton:
        c = { RGBA_(255, 189, 46, 1), RGBA_(255, 197, 47, 1), RGBA_(223, 157, 24, 1), RGBA_(153, 88, 1, 1) };
        break;
    case PZWindowButtonType::fullScreenButton:
    case PZWindowButtonType::exitFullScreenButton:
        c = { RGBA_(39, 201, 63, 1), RGBA_(39, 208, 65, 1), RGBA_(46, 176, 60, 1), RGBA_(1, 100, 0, 1) };
        break;
    }
    if (!isActive_ && !isHover_) {
        c.gradientCenter = RGBA_(79, 83, 79, 1);
        c.gradientRim = RGBA_(75, 79, 75, 1);
        c.rimLine = RGBA_(65, 65, 65, 1);
    }
    if (buttonType_ == PZWindowButtonType::minimizeButton && isWindowFullScreen_) {
        c.gradientCenter = RGBA_(94, 98, 94, 1);
        c.gradientRim = RGBA_(90, 94, 90, 1);
        c.rimLine = RGBA_(80, 80, 80, 1);
    }
    return c;
}

void PZWindowButton::draw(const QRectF& dirtyRect)
{
    Control::draw(dirtyRect);
    const double w = bounds().width();
    const double h = bounds().height();
    const Colors c = colors();

    const platform::BezierPath oval = platform::BezierPath::withOvalInRect(QRectF(0.5, 0.5, w - 1, h - 1));
    platform::Gradient(c.gradientCenter, c.gradientRim).draw(oval, QPointF(0, 0));
    platform::BezierPath rim = oval;
    rim.setLineWidth(0.5);
    rim.stroke(c.rimLine);

    if (buttonType_ == PZWindowButtonType::minimizeButton && isWindowFullScreen_)
        return;
    if (isHover_)
        drawSymbol(w, h, c.symbol);
}

void PZWindowButton::drawSymbol(double w, double h, const QColor& colour) const
{
    const platform::Color symbol(colour);
    auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        platform::BezierPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closePath();
        path.fill(symbol);
    };
    switch (buttonType_) {
    case PZWindowButtonType::closeButton: {
        platform::BezierPath path;
        path.moveTo(QPointF(0.3 * w, 0.3 * h));
        path.lineTo(QPointF(0.7 * w, 0.7 * h));
        path.moveTo(QPointF(0.7 * w, 0.3 * h));
        path.lineTo(QPointF(0.3 * w, 0.7 * h));
        path.setLineWidth(2);
        path.stroke(symbol);
        break;
    }
    case PZWindowButtonType::minimizeButton: {
        // A crisp bar.
        platform::GraphicsContext* context = platform::GraphicsContext::current();
        if (context)
            context->setShouldAntialias(false);
        platform::BezierPath path;
        path.moveTo(QPointF(0.25 * w, 0.5 * h));
        path.lineTo(QPointF(0.75 * w, 0.5 * h));
        path.setLineWidth(2);
        path.stroke(symbol);
        if (context)
            context->setShouldAntialias(true);
        break;
    }
    case PZWindowButtonType::fullScreenButton:
        triangle(QPointF(0.25 * w, 0.75 * h), QPointF(0.25 * w, h / 3), QPointF(2 * w / 3, 0.75 * h));
        triangle(QPointF(0.75 * w, 0.25 * h), QPointF(0.75 * w, 2 * h / 3), QPointF(w / 3, 0.25 * h));
        break;
    case PZWindowButtonType::exitFullScreenButton:
        triangle(QPointF(0.1 * w, 0.52 * h), QPointF(0.48 * w, 0.52 * h), QPointF(0.48 * w, 0.9 * h));
        triangle(QPointF(0.9 * w, 0.48 * h), QPointF(0.52 * w, 0.48 * h), QPointF(0.52 * w, 0.1 * h));
        break;
    }
}

} // namespace pz
