#include "Platform/AppKit/WindowController.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"

namespace platform {

WindowController::WindowController(Window* window, QObject* parent)
    : QObject(parent)
{
    if (window) {
        setWindow(window);
    }
}

WindowController::~WindowController()
{
    if (window_) {
        window_->windowController_ = nullptr;
        delete window_.data();
    }
}

Responder* WindowController::nextResponder() const
{
    if (Responder* explicitNext = Responder::nextResponder()) {
        return explicitNext;
    }
    return &Application::shared();
}

void WindowController::setWindow(Window* window)
{
    if (window_ == window) {
        return;
    }
    if (window_) {
        window_->windowController_ = nullptr;
        delete window_.data();
    }
    window_ = window;
    if (window_) {
        window_->windowController_ = this;
        windowDidLoad();
    }
}

void WindowController::showWindow(QObject*)
{
    if (!window_) {
        return;
    }
    if (window_->canBecomeKeyWindow()) {
        window_->makeKeyAndOrderFront(this);
    } else {
        window_->orderFront(this);
    }
}

void WindowController::close()
{
    if (window_) {
        window_->close();
    }
}

ViewController* WindowController::contentViewController() const
{
    return window_ ? window_->contentViewController() : nullptr;
}

void WindowController::setContentViewController(ViewController* controller)
{
    if (window_) {
        window_->setContentViewController(controller);
    }
}

} // namespace platform
