#pragma once

// Readies the desktop the process runs against, before the application finishes launching: on Linux the
// simulated desktop (its scene from the environment, or the demo scene), installed behind the Desktop interfaces.
//
// Environment: VELMO_SCENE, a scene file (the demo scene when unset); VELMO_TOUR, a tour file, or "builtin"
// for the tour over the Dock, or "none" for neither tour nor viewer; VELMO_OUTPUT, the folder for the tour's screenshots and trace.

#include <QString>

namespace platform {
// Also arranges for startDesktopPresentation() once the application has finished launching.
void prepareDesktopForLaunch();

// Once the application has finished launching: with VELMO_TOUR set, or on the offscreen platform, runs the
// pointer tour and prints where its screenshots and trace go; otherwise, on a display, shows the desktop
// viewer. Returns the tour's output folder, or an empty text when the viewer is shown.
QString startDesktopPresentation();
} // namespace platform
