#pragma once

// Per-object state that other layers keep on a platform object (the kit's corner masks, handlers, ...):
// values under keys of their own, one static key per purpose. Values live as long as the object.

#include <any>
#include <map>

namespace platform {

class AttachmentSlot {
public:
    using Key = const void*;

    // The stored value when there is one of type T; null otherwise.
    template <class T> T* get(Key key)
    {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    bool contains(Key key) const { return values_.count(key) != 0; }
    // Setting replaces an earlier value; an empty value removes it.
    void set(Key key, std::any value)
    {
        if (!value.has_value()) {
            values_.erase(key);
        } else {
            values_[key] = std::move(value);
        }
    }
    void remove(Key key) { values_.erase(key); }

private:
    std::map<Key, std::any> values_;
};

} // namespace platform
