/*
 * Holds what owners let go of as QPointers, so an object deleted elsewhere simply drops out. The
 * first retire posts one sweep to the main run loop, and later retires join that sweep until it
 * runs. The sweep deletes each object still alive that the owned test does not claim. deleteNow
 * sweeps at once, and the two shared instances are swept when the Qt application object goes.
 */
#include "Platform/AppKit/RetiredObjects.h"

#include "Platform/AppKit/View.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QWidget>

namespace platform {

RetiredObjects::RetiredObjects(OwnedTest isOwned)
    : state_(std::make_shared<State>())
{
    state_->isOwned = std::move(isOwned);
}

RetiredObjects::~RetiredObjects()
{
    deleteNow();
}

bool RetiredObjects::isViewOwned(const QObject& object)
{
    // Any QObject parent counts; a parentless View counts only while a view controller holds it.
    if (object.parent())
        return true;
    const auto* view = qobject_cast<const View*>(&object);
    return view && view->viewController();
}

void RetiredObjects::retire(QObject* object)
{
    if (!object)
        return;
    state_->objects.append(object);
    // A live sweepPass means a sweep is already queued. The posted closure owns pass, so if the
    // loop drops the closure, pass expires and the next retire posts again.
    if (!state_->sweepPass.expired())
        return;
    auto pass = std::make_shared<int>(0);
    state_->sweepPass = pass;
    // Held weakly, so a sweep that runs after this object is gone does nothing.
    std::weak_ptr<State> weak = state_;
    RunLoop::main().post([weak, pass] {
        if (auto state = weak.lock()) {
            // Reset before sweeping, so an object retired while this sweep deletes gets a sweep of
            // its own.
            state->sweepPass.reset();
            sweep(*state);
        }
    });
}

void RetiredObjects::retireFromSuperview(View* view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    retire(view);
}

namespace {

// Made on first use, swept with the application object at the latest.
template <RetiredObjects& (*Self)()> RetiredObjects* madeWithApplication(RetiredObjects::OwnedTest isOwned)
{
    auto* made = new RetiredObjects(std::move(isOwned));
    // The post routine runs when the application object is destroyed; it empties the instance,
    // which itself stays.
    qAddPostRoutine([] { Self().deleteNow(); });
    return made;
}

} // namespace

RetiredObjects& RetiredObjects::withApplication()
{
    static RetiredObjects* objects = madeWithApplication<&withApplication>({});
    return *objects;
}

RetiredObjects& RetiredObjects::takenOutWithApplication()
{
    static RetiredObjects* objects = madeWithApplication<&takenOutWithApplication>(viewRule());
    return *objects;
}

void RetiredObjects::deleteNow()
{
    sweep(*state_);
}

int RetiredObjects::count() const
{
    int alive = 0;
    for (const auto& object : state_->objects)
        alive += object ? 1 : 0;
    return alive;
}

void RetiredObjects::sweep(State& state)
{
    // Deleting one may retire others: take the list first.
    const QList<QPointer<QObject>> objects = std::exchange(state.objects, {});
    for (const auto& object : objects) {
        // An owned object leaves the list without being deleted and is never looked at again.
        if (object && !(state.isOwned && state.isOwned(*object)))
            delete object.data();
    }
}

} // namespace platform
