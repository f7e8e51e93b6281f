/*
 * Adds click, pan and press recognisers whose actions go, by slot name, to the view's shared
 * target. Each closure is stored under its kind's key, where the target's matching slot reads it.
 * A later add of the same kind overwrites that entry for every recogniser of the kind.
 */
#include "PZKit/Foundation/ViewGestures.h"

#include "PZKit/Foundation/ViewGestureTarget.h"

namespace pz {

namespace {

template <class Recognizer, class Handler>
void addGesture(platform::View& view, const char* key, const char* action, Handler handler,
    platform::GestureRecognizerDelegate* delegate)
{
    // The action string must name the target slot of the same kind, whose key matches the one
    // stored below.
    auto* recognizer = new Recognizer(&ViewGestureTarget::of(view), action);
    if (delegate)
        recognizer->setDelegate(delegate);
    view.addGestureRecognizer(recognizer);
    // The recogniser holds no handler itself; the target reads this entry when the action fires.
    view.attachments().set(key, std::move(handler));
}

} // namespace

void ViewGestures::addClickGesture(
    platform::View& view, ClickHandler handler, platform::GestureRecognizerDelegate* delegate)
{
    addGesture<platform::ClickGestureRecognizer>(
        view, &ViewGestureTarget::clickKey, "clickHandler:", std::move(handler), delegate);
}

void ViewGestures::addPanGesture(
    platform::View& view, PanHandler handler, platform::GestureRecognizerDelegate* delegate)
{
    addGesture<platform::PanGestureRecognizer>(
        view, &ViewGestureTarget::panKey, "panHandler:", std::move(handler), delegate);
}

void ViewGestures::addPressGesture(
    platform::View& view, PressHandler handler, platform::GestureRecognizerDelegate* delegate)
{
    addGesture<platform::PressGestureRecognizer>(
        view, &ViewGestureTarget::pressKey, "pressHandler:", std::move(handler), delegate);
}

} // namespace pz
