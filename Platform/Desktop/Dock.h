#pragma once

// The Dock's private services (CoreDockGetOrientationAndPinning). Its items are read through Accessibility:
// the Dock process's application element holds an "AXList" whose children are the items.

#include <QtGlobal>

namespace platform {

namespace DockOrientation {
inline constexpr int Top = 1;
inline constexpr int Bottom = 2;
inline constexpr int Left = 3;
inline constexpr int Right = 4;
} // namespace DockOrientation

class Dock {
public:
    virtual ~Dock() = default;

    static Dock& shared();
    static void install(Dock* dock);

    // Writes the orientation code and the pinning; leaves both untouched when the Dock cannot be asked.
    virtual void getOrientationAndPinning(int* orientation, int* pinning) = 0;
};

} // namespace platform
