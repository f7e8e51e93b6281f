/*
 * Gives each view one target object, made on first use, parented to the view and found again
 * through a QPointer in its attachments. Its three slots route gesture actions to the handlers
 * ViewGestures stores. Each slot looks up the handler under its kind's key at call time. It runs
 * the handler only when one is set and the sender casts to that kind's recogniser.
 */
#include "PZKit/Foundation/ViewGestureTarget.h"

#include "PZKit/Foundation/ViewGestures.h"

#include <QPointer>

namespace pz {

// The values are unused; the three distinct addresses are the attachment keys.
const char ViewGestureTarget::clickKey = 0;
const char ViewGestureTarget::panKey = 0;
const char ViewGestureTarget::pressKey = 0;

namespace {

// Calls the handler stored under the key with the sender, when both are there and of the kind.
template <class Recognizer> void dispatch(platform::View& view, const char* key, QObject* sender)
{
    using Handler = std::function<void(platform::View&, Recognizer&)>;
    const Handler* handler = view.attachments().get<Handler>(key);
    auto* recognizer = qobject_cast<Recognizer*>(sender);
    if (handler && *handler && recognizer)
        (*handler)(view, *recognizer);
}

} // namespace

ViewGestureTarget::ViewGestureTarget(platform::View& view)
    : QObject(&view)
    , view_(view)
{
}

ViewGestureTarget& ViewGestureTarget::of(platform::View& view)
{
    static const char targetKey = 0;
    // A QPointer turns null once the target is destroyed, so a stale entry leads to a new target
    // instead of a dangling reference.
    if (auto* stored = view.attachments().get<QPointer<ViewGestureTarget>>(&targetKey); stored && *stored)
        return **stored;
    // Parented to the view, so the view's object tree deletes it.
    auto* target = new ViewGestureTarget(view);
    view.attachments().set(&targetKey, QPointer<ViewGestureTarget>(target));
    return *target;
}

void ViewGestureTarget::clickHandler(QObject* sender)
{
    dispatch<platform::ClickGestureRecognizer>(view_, &ViewGestureTarget::clickKey, sender);
}

void ViewGestureTarget::panHandler(QObject* sender)
{
    dispatch<platform::PanGestureRecognizer>(view_, &ViewGestureTarget::panKey, sender);
}

void ViewGestureTarget::pressHandler(QObject* sender)
{
    dispatch<platform::PressGestureRecognizer>(view_, &ViewGestureTarget::pressKey, sender);
}

} // namespace pz
