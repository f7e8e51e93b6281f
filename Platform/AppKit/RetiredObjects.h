#pragma once

// What an owner let go of and no longer shows (a view taken out, a retired button, an ended dialog): each is
// deleted on a later turn of the main loop, so that it may let itself go from its own event, or when the owner
// goes, whichever comes first; so nothing rests on that turn coming. One that something else took in meanwhile
// (as `isOwned` tells) is left to its new owner. Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace platform {

class View;

class RetiredObjects {
public:
    using OwnedTest = std::function<bool(const QObject&)>;

    // Without a test every retired object is deleted.
    explicit RetiredObjects(OwnedTest isOwned = {});
    ~RetiredObjects();
    RetiredObjects(const RetiredObjects&) = delete;
    RetiredObjects& operator=(const RetiredObjects&) = delete;

    void retire(QObject* object);
    // Takes the view out of its superview and retires it.
    void retireFromSuperview(View* view);
    // Deletes now every retired object that nothing else took in.
    void deleteNow();
    // Retired objects not yet deleted.
    int count() const;

    // The rule for a view: a superview or window holds it, or a view controller owns it.
    static bool isViewOwned(const QObject& object);
    // Retired views of an owner: each view is deleted unless something took it in.
    static OwnedTest viewRule() { return &isViewOwned; }

    // For what has no owner of its own to go with (a window released when closed, an ended dialog, a HUD): every
    // object retired here is deleted on a later turn, or with the application object at the latest.
    static RetiredObjects& withApplication();
    // Likewise for what another may take in meanwhile (a view taken out, a recognizer given up): each is left to
    // whatever took it in, as the view rule tells, and deleted otherwise.
    static RetiredObjects& takenOutWithApplication();

private:
    struct State {
        OwnedTest isOwned;
        QList<QPointer<QObject>> objects;
        // Lives as long as the queued sweep: a loop that drops its work lets the next retire ask again.
        std::weak_ptr<int> sweepPass;
    };
    static void sweep(State& state);

    std::shared_ptr<State> state_;
};

} // namespace platform
