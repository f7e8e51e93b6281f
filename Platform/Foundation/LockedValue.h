#pragma once

// A value that any thread may read or replace, under a lock (the settings that tests put in place of the
// environment's, read by workers too).

#include <mutex>
#include <utility>

namespace platform {

template <class T> class LockedValue {
public:
    T get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_ {};
};

} // namespace platform
