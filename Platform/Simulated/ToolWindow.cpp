#include "Platform/Simulated/ToolWindow.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"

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

QString ToolWindow::kind() const
{
    QWidget* widget = entry.widget;
    if (!widget) {
        return {};
    }
    const auto* window = qobject_cast<Window*>(widget);
    const QObject* maker = widget;
    if (window && window->metaObject() == &Window::staticMetaObject && window->windowController()) {
        maker = window->windowController();
    }
    QString name = QString::fromLatin1(maker->metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (maker != widget && name.endsWith(QLatin1String("Controller"))) {
        name.chop(int(qstrlen("Controller")));
    }
    return name;
}

} // namespace platform::sim
