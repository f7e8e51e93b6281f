#pragma once

// The built-in demo desktop: one 1440 x 900 screen at backing scale 2 and a bottom Dock with six
// applications (one with four windows, one without windows, one iOS application, one that launches when its
// icon is clicked), a folder and the Trash. The main application is not part of it.

#include "Platform/Simulated/Scene.h"

namespace platform::sim {

class DemoScene {
public:
    static Scene make();
};

} // namespace platform::sim
