#include "Platform/Simulated/ToolWindow.h"

#include "Platform/AppKit/Application.h"

namespace platform::sim {

QList<ToolWindow> ToolWindow::current(double primaryHeight)
{
    QList<ToolWindow> windows;
    for (const OnScreenWindow& entry : Application::shared().onScreenWindows()) {
        const QRectF f = entry.frame;
        windows.append({ entry, QRectF(f.x(), primaryHeight - f.y() - f.height(), f.width(), f.height()) });
    }
    return windows;
}

} // namespace platform::sim
