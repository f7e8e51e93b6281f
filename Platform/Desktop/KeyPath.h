#pragma once

// The system's path of one key event before the application sees it: the event taps (head-inserted first; a
// tap may swallow the event), then for a key-down the registered hot keys (a match is consumed and its
// handler runs a turn later). Input from the desktop and from the application's own windows passes here
// first. Without an installed backend nothing is taken.

#include "Platform/Desktop/Event.h"

namespace platform {

class KeyPath {
public:
    virtual ~KeyPath() = default;

    static KeyPath& shared();
    static void install(KeyPath* path);

    // True when the event was taken before delivery; a tap may also change it in place.
    virtual bool filterKeyEvent(Event& event) = 0;
};

} // namespace platform
