#include "Platform/Simulated/SimulatedWindowServer.h"

#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QPainter>

namespace platform::sim {

namespace {
constexpr int dockLayer = 20;
constexpr int wallpaperLayer = -2147483628;
} // namespace

QList<SimulatedWindowServer::Listed> SimulatedWindowServer::allWindows() const
{
    const SimulatedDesktop& d = desktop_;
    QList<Listed> list;
    const QString ownName = d.currentApplication()->localizedName();
    // In the application layer's order, with its effective levels.
    for (const ToolWindow& window : d.toolWindows()) {
        list.append({ window.windowNumber(), d.ownPid(), ownName, window.entry.title, window.frame,
            window.entry.level, true, window.entry.alpha, Source::Tool });
    }
    if (!d.scene().dock.items.isEmpty()) {
        list.append({ dockWindowNumber, d.dockPid(), QStringLiteral("Dock"), QStringLiteral("Dock"),
            d.dockWindowFrame(), dockLayer, true, 1.0, Source::Dock });
    }
    for (quint32 number : d.windowOrder()) {
        const SceneWindow* window = d.window(number);
        const SceneApplication* owner = d.application(d.windowOwner(number));
        list.append({ number, owner->pid, owner->name, window->title, window->frame, window->layer,
            d.isWindowOnScreen(number), window->alpha, Source::Application });
    }
    list.append({ wallpaperWindowNumber, d.dockPid(), QStringLiteral("Dock"), QStringLiteral("Wallpaper-"),
        d.primaryScreenFrameTopLeft(), wallpaperLayer, true, 1.0, Source::Wallpaper });
    return list;
}

QList<SimulatedWindowServer::Listed> SimulatedWindowServer::select(quint32 options, quint32 relative) const
{
    const QList<Listed> all = allWindows();
    qsizetype relativeIndex = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].number == relative) {
            relativeIndex = i;
        }
    }
    QList<Listed> chosen;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Listed& window = all[i];
        if ((options & WindowListOption::ExcludeDesktopElements) && window.source == Source::Wallpaper) {
            continue;
        }
        if (options & WindowListOption::IncludingWindow) {
            const bool onlyThis
                = !(options & (WindowListOption::OnScreenAboveWindow | WindowListOption::OnScreenBelowWindow));
            if (onlyThis && window.number != relative) {
                continue;
            }
        }
        const bool aboveOrBelow
            = options & (WindowListOption::OnScreenAboveWindow | WindowListOption::OnScreenBelowWindow);
        if (aboveOrBelow && relativeIndex >= 0) {
            const bool isRelative = i == relativeIndex;
            const bool above = (options & WindowListOption::OnScreenAboveWindow) && i < relativeIndex;
            const bool below = (options & WindowListOption::OnScreenBelowWindow) && i > relativeIndex;
            if (!(above || below || (isRelative && (options & WindowListOption::IncludingWindow)))) {
                continue;
            }
        }
        const bool onScreenOnly = options
            & (WindowListOption::OnScreenOnly | WindowListOption::OnScreenAboveWindow
                | WindowListOption::OnScreenBelowWindow);
        if (onScreenOnly && !window.onscreen) {
            continue;
        }
        chosen.append(window);
    }
    return chosen;
}

bool SimulatedWindowServer::mayRead(const Listed& window) const
{
    // Without Screen Recording only this process's and the Dock's windows give away their names and pixels.
    return desktop_.scene().permissions.screenRecording || window.source != Source::Application;
}

std::optional<QVariantList> SimulatedWindowServer::copyWindowInfo(quint32 options, quint32 relative)
{
    return onMainThread<std::optional<QVariantList>>(
        [this, options, relative] { return windowInfo(options, relative); }, std::nullopt);
}

std::optional<QVariantList> SimulatedWindowServer::windowInfo(quint32 options, quint32 relative)
{
    desktop_.count(QStringLiteral("CGWindowListCopyWindowInfo"));
    QVariantList list;
    for (const Listed& window : select(options, relative)) {
        QVariantMap info { { WindowKey::Number, qint64(window.number) }, { WindowKey::OwnerPID, window.pid },
            { WindowKey::OwnerName, window.owner },
            { WindowKey::Bounds, WindowServer::boundsDictionary(window.bounds) },
            { WindowKey::Layer, qint64(window.layer) }, { WindowKey::Alpha, window.alpha },
            { WindowKey::StoreType, qint64(1) }, { WindowKey::SharingState, qint64(1) },
            { WindowKey::MemoryUsage, qint64(window.bounds.width() * window.bounds.height() * 4) } };
        if (window.onscreen) {
            info.insert(WindowKey::IsOnscreen, true);
        }
        if (mayRead(window)) {
            info.insert(WindowKey::Name, window.name);
        }
        list.append(info);
    }
    return list;
}

WindowImage SimulatedWindowServer::compose(
    const QList<Listed>& frontToBack, const QRectF& screenBounds, quint32 imageOptions) const
{
    QList<Listed> windows;
    for (const Listed& window : frontToBack) {
        if (mayRead(window) && (window.source != Source::Tool || window.onscreen)) {
            windows.append(window);
        }
    }
    if (windows.isEmpty()) {
        return {};
    }
    QRectF rect = screenBounds;
    if (rect.isNull()) {
        for (const Listed& window : windows) {
            rect = rect.isNull() ? window.bounds : rect.united(window.bounds);
        }
    }
    if (rect.width() <= 0 || rect.height() <= 0) {
        return {};
    }
    const double scale
        = (imageOptions & WindowImageOption::NominalResolution) ? 1.0 : desktop_.backingScaleForRect(rect);
    QImage image(qMax(1, qRound(rect.width() * scale)), qMax(1, qRound(rect.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill((imageOptions & WindowImageOption::ShouldBeOpaque) ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QRectF target((it->bounds.x() - rect.x()) * scale, (it->bounds.y() - rect.y()) * scale,
            it->bounds.width() * scale, it->bounds.height() * scale);
        QImage content;
        double opacity = it->alpha;
        switch (it->source) {
        case Source::Application:
            content = SceneRenderer::drawWindow(*desktop_.window(it->number), scale);
            break;
        case Source::Dock:
            content = SceneRenderer::drawDockWindow(desktop_, scale);
            break;
        case Source::Wallpaper:
            content = SceneRenderer::drawScreen(desktop_, it->bounds, scale, false, false);
            break;
        case Source::Tool:
            for (const ToolWindow& window : desktop_.toolWindows()) {
                if (window.windowNumber() == it->number) {
                    content = window.entry.picture(scale);
                }
            }
            opacity = 1; // the picture carries the window's alpha
            break;
        }
        if (!content.isNull()) {
            painter.setOpacity(opacity);
            painter.drawImage(target, content);
        }
    }
    painter.end();
    return WindowImage::fromImage(image);
}

WindowImage SimulatedWindowServer::createImage(
    const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    return onMainThread<WindowImage>(
        [=, this] { return imageOfList(screenBounds, listOptions, windowID, imageOptions); }, WindowImage());
}

WindowImage SimulatedWindowServer::imageOfList(
    const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    desktop_.count(QStringLiteral("CGWindowListCreateImage"));
    QList<Listed> windows = select(listOptions, windowID);
    if (!screenBounds.isNull()) {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                          [&](const Listed& w) { return !w.bounds.intersects(screenBounds); }),
            windows.end());
        if (windows.isEmpty()) {
            // Nothing there: the platform still hands back an empty picture of the rectangle.
            const double scale = (imageOptions & WindowImageOption::NominalResolution)
                ? 1.0
                : desktop_.backingScaleForRect(screenBounds);
            QImage blank(qMax(1, qRound(screenBounds.width() * scale)), qMax(1, qRound(screenBounds.height() * scale)),
                QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return WindowImage::fromImage(blank);
        }
    }
    return compose(windows, screenBounds, imageOptions);
}

WindowImage SimulatedWindowServer::createImageFromArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
{
    return onMainThread<WindowImage>(
        [=, this] { return imageOfArray(screenBounds, windowIDs, imageOptions); }, WindowImage());
}

WindowImage SimulatedWindowServer::imageOfArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
{
    desktop_.count(QStringLiteral("CGWindowListCreateImageFromArray"));
    const QList<Listed> all = allWindows();
    QList<Listed> chosen;
    for (quint32 number : windowIDs) {
        for (const Listed& window : all) {
            if (window.number == number) {
                chosen.append(window);
            }
        }
    }
    return compose(chosen, screenBounds, imageOptions);
}

bool SimulatedWindowServer::preflightScreenCaptureAccess()
{
    desktop_.count(QStringLiteral("CGPreflightScreenCaptureAccess"));
    return desktop_.scene().permissions.screenRecording;
}

bool SimulatedWindowServer::requestScreenCaptureAccess()
{
    desktop_.count(QStringLiteral("CGRequestScreenCaptureAccess"));
    return desktop_.scene().permissions.screenRecording;
}

} // namespace platform::sim
