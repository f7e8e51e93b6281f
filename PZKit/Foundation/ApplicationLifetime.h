#pragma once

// Shared objects that own widgets or timers go with the application object, while Qt is still there; left to
// the exit handlers they would be destroyed after it.

#include <QCoreApplication>

#include <memory>

namespace pz {

// Empties the slot (a function giving the shared object's holder) when the application object is destroyed.
// Asking again changes nothing.
template <typename T, std::unique_ptr<T>& (*Slot)()> void releaseWithApplication()
{
    static const bool registered = [] {
        qAddPostRoutine([] { Slot().reset(); });
        return true;
    }();
    (void)registered;
}

} // namespace pz
