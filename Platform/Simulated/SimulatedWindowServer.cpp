#include "Platform/Simulated/SimulatedWindowServer.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/SceneModel.h"
#include "Platform/Simulated/SceneRenderer.h"

#include <algorithm>

namespace platform::sim {

namespace {
constexpr int dockLayer = 20;
constexpr int wallpaperLayer = -2147483628;
} // namespace

QList<SimulatedWindowServer::Listed> SimulatedWindowServer::allWindows() const
{
    const SceneModel& d = scene_;
    QList<Listed> list;
    const QString ownName = d.currentApplication()->localizedName();
    // In the application layer's order, with its effective levels.
    for (const ToolWindow& window : ToolWindow::current(d.primaryScreenFrameTopLeft().height())) {
        list.append({ window.windowNumber(), d.ownPid(), ownName, window.entry.title, window.frame, window.entry.level,
            true, window.entry.alpha, Source::Tool });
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
    return scene_.scene().permissions.screenRecording || window.source != Source::Application;
}

std::optional<QVariantList> SimulatedWindowServer::copyWindowInfo(quint32 options, quint32 relative)
{
    return onMainThread<std::optional<QVariantList>>(
        [this, options, relative] { return windowInfo(options, relative); }, std::nullopt);
}

std::optional<QVariantList> SimulatedWindowServer::windowInfo(quint32 options, quint32 relative)
{
    faults_.count(QStringLiteral("CGWindowListCopyWindowInfo"));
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

CaptureDescription SimulatedWindowServer::describe(
    const QList<Listed>& frontToBack, const QRectF& rect, double scale, bool opaque)
{
    CaptureDescription description;
    description.rect = rect;
    description.scale = scale;
    description.opaque = opaque;
    QList<ToolWindow> tools;
    bool toolsRead = false;
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it) {
        CaptureLayer layer;
        layer.bounds = it->bounds;
        layer.alpha = it->alpha;
        switch (it->source) {
        case Source::Application:
            layer.kind = CaptureLayer::Kind::ApplicationWindow;
            layer.window = *scene_.window(it->number);
            break;
        case Source::Dock:
            layer.kind = CaptureLayer::Kind::Dock;
            layer.dock = dockPicture();
            break;
        case Source::Wallpaper:
            layer.kind = CaptureLayer::Kind::Wallpaper;
            layer.dark = scene_.scene().darkAppearance;
            break;
        case Source::Tool:
            if (!std::exchange(toolsRead, true)) {
                tools = ToolWindow::current(scene_.primaryScreenFrameTopLeft().height());
            }
            layer.kind = CaptureLayer::Kind::Picture;
            layer.picture = toolPicture(tools, it->number, scale);
            layer.alpha = 1; // the picture carries the window's alpha
            break;
        }
        description.backToFront.append(layer);
    }
    return description;
}

DockPicture SimulatedWindowServer::dockPicture() const
{
    const SceneModel& d = scene_;
    DockPicture dock;
    dock.band = d.dockBandRect();
    dock.iconSize = d.scene().dock.iconSize;
    for (const SceneDockItem& item : d.scene().dock.items) {
        DockPicture::Item drawn { item.frame, item.kind, item.title, {}, false };
        if (item.kind == DockItemKind::Application) {
            if (const SceneApplication* application = d.applicationByBundleIdentifier(item.bundleIdentifier)) {
                drawn.icon = application->icon;
                drawn.running = application->running;
            }
        }
        dock.items.append(drawn);
    }
    return dock;
}

QImage SimulatedWindowServer::toolPicture(const QList<ToolWindow>& tools, quint32 number, double scale)
{
    for (const ToolWindow& window : tools) {
        if (window.windowNumber() != number || !window.entry.widget) {
            continue;
        }
        const std::optional<quint64> version = Application::shared().contentVersion(window.entry.widget);
        CachedPicture& cached = pictures_[number];
        if (!version || cached.version != *version || cached.scale != scale || cached.size != window.frame.size()
            || cached.picture.isNull()) {
            // Without a version the picture serves this capture only.
            cached = { version.value_or(0), scale, window.frame.size(), window.entry.picture(scale) };
            ++toolPicturesDrawn_;
            // Windows that went away leave the cache.
            for (auto it = pictures_.begin(); it != pictures_.end();) {
                const bool listed = std::any_of(tools.cbegin(), tools.cend(),
                    [&](const ToolWindow& tool) { return tool.windowNumber() == it.key(); });
                it = listed ? std::next(it) : pictures_.erase(it);
            }
            return pictures_.value(number).picture;
        }
        return cached.picture;
    }
    return {};
}

std::optional<CaptureDescription> SimulatedWindowServer::plan(
    const QList<Listed>& frontToBack, const QRectF& screenBounds, quint32 imageOptions)
{
    QList<Listed> windows;
    for (const Listed& window : frontToBack) {
        if (mayRead(window) && (window.source != Source::Tool || window.onscreen)) {
            windows.append(window);
        }
    }
    if (windows.isEmpty()) {
        return std::nullopt;
    }
    QRectF rect = screenBounds;
    if (rect.isNull()) {
        for (const Listed& window : windows) {
            rect = rect.isNull() ? window.bounds : rect.united(window.bounds);
        }
    }
    if (rect.width() <= 0 || rect.height() <= 0) {
        return std::nullopt;
    }
    const double scale = (imageOptions & WindowImageOption::NominalResolution) ? 1.0 : scene_.backingScaleForRect(rect);
    return describe(windows, rect, scale, (imageOptions & WindowImageOption::ShouldBeOpaque) != 0);
}

WindowImage SimulatedWindowServer::capture(std::function<std::optional<CaptureDescription>()> planning)
{
    const std::optional<CaptureDescription> description
        = onMainThread<std::optional<CaptureDescription>>(std::move(planning), std::nullopt);
    if (!description) {
        return {};
    }
    // Drawn here: on a capture worker this costs the main thread nothing.
    return WindowImage::fromImage(SceneRenderer::draw(*description));
}

WindowImage SimulatedWindowServer::createImage(
    const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    return capture([=, this] { return planOfList(screenBounds, listOptions, windowID, imageOptions); });
}

std::optional<CaptureDescription> SimulatedWindowServer::planOfList(
    const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    faults_.count(QStringLiteral("CGWindowListCreateImage"));
    QList<Listed> windows = select(listOptions, windowID);
    if (!screenBounds.isNull()) {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                          [&](const Listed& w) { return !w.bounds.intersects(screenBounds); }),
            windows.end());
        if (windows.isEmpty()) {
            // Nothing there: the platform still hands back an empty picture of the rectangle.
            CaptureDescription blank;
            blank.rect = screenBounds;
            blank.scale = (imageOptions & WindowImageOption::NominalResolution)
                ? 1.0
                : scene_.backingScaleForRect(screenBounds);
            return blank;
        }
    }
    return plan(windows, screenBounds, imageOptions);
}

WindowImage SimulatedWindowServer::createImageFromArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
{
    return capture([=, this] { return planOfArray(screenBounds, windowIDs, imageOptions); });
}

std::optional<CaptureDescription> SimulatedWindowServer::planOfArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
{
    faults_.count(QStringLiteral("CGWindowListCreateImageFromArray"));
    const QList<Listed> all = allWindows();
    QList<Listed> chosen;
    for (quint32 number : windowIDs) {
        for (const Listed& window : all) {
            if (window.number == number) {
                chosen.append(window);
            }
        }
    }
    return plan(chosen, screenBounds, imageOptions);
}

QImage SimulatedWindowServer::screenPicture(
    const QRectF& rect, double scale, bool includeApplications, bool includeToolWindows)
{
    QList<Listed> shown;
    for (const Listed& window : allWindows()) {
        const bool wanted = window.source == Source::Tool ? includeToolWindows
            : window.source == Source::Application        ? includeApplications
                                                          : true;
        if (window.onscreen && wanted) {
            shown.append(window);
        }
    }
    return SceneRenderer::draw(describe(shown, rect, scale, true));
}

bool SimulatedWindowServer::preflightScreenCaptureAccess()
{
    faults_.count(QStringLiteral("CGPreflightScreenCaptureAccess"));
    return scene_.scene().permissions.screenRecording;
}

bool SimulatedWindowServer::requestScreenCaptureAccess()
{
    faults_.count(QStringLiteral("CGRequestScreenCaptureAccess"));
    return scene_.scene().permissions.screenRecording;
}

} // namespace platform::sim
