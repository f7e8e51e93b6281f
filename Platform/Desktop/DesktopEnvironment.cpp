/*
 * Keeps the process-wide desktop-environment pointer and supplies the default single-screen
 * layout.
 */
#include "Platform/Desktop/DesktopEnvironment.h"

namespace platform {

namespace {
DesktopEnvironment*& installed()
{
    static DesktopEnvironment* environment = nullptr;
    return environment;
}
} // namespace

DesktopEnvironment& DesktopEnvironment::current()
{
    if (!installed()) {
        // The fallback is allocated once and never deleted, so references to it stay valid;
        // installing null later returns to it.
        static DesktopEnvironment* fallback = new DesktopEnvironment();
        return *fallback;
    }
    return *installed();
}

void DesktopEnvironment::install(DesktopEnvironment* environment)
{
    installed() = environment;
}

QList<ScreenDescription> DesktopEnvironment::defaultScreens()
{
    ScreenDescription main;
    main.frame = QRectF(0, 0, 1440, 900);
    // With y up, this leaves out 70 points at the bottom and 900 - 70 - 805 = 25 at the top.
    main.visibleFrame = QRectF(0, 70, 1440, 805);
    main.backingScaleFactor = 2.0;
    main.displayID = 1;
    main.builtIn = true;
    return { main };
}

} // namespace platform
