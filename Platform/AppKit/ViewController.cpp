#include "Platform/AppKit/ViewController.h"

#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

namespace platform {

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    if (view_) {
        view_->controller_ = nullptr;
        delete view_.data();
    }
}

Responder* ViewController::nextResponder() const
{
    if (Responder* explicitNext = Responder::nextResponder()) {
        return explicitNext;
    }
    if (!view_) {
        return nullptr;
    }
    if (View* parent = view_->superview()) {
        return parent;
    }
    return qobject_cast<Window*>(view_->parentWidget());
}

View* ViewController::view()
{
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        loading_ = false;
        if (view_) {
            viewDidLoad();
        }
    }
    return view_.data();
}

void ViewController::setView(View* view)
{
    if (view_ == view) {
        return;
    }
    View* old = view_.data();
    if (old && old->controller_ == this) {
        old->controller_ = nullptr;
    }
    view_ = view;
    if (view_) {
        view_->controller_ = this;
    }
    // The view let go of goes, unless a superview, a window or another controller holds it.
    if (old) {
        RetiredObjects::takenOutWithApplication().retire(old);
    }
}

bool ViewController::isViewLoaded() const
{
    return !view_.isNull();
}

void ViewController::loadView()
{
    setView(new View());
}

Window* ViewController::window() const
{
    return view_ ? view_->window() : nullptr;
}

} // namespace platform
