/*
 * Builds snapshots of the scene as plain values: the window list, the Dock picture, the
 * appearance, the screens and the cached tool pictures. It makes them on the main thread and
 * publishes them under a mutex, so window lists and captures can be answered from any thread.
 * Every query goes through state(): on the main thread it rebuilds and republishes, and elsewhere
 * it takes the latest published snapshot. A capture first plans a CaptureDescription from the
 * snapshot, filtering windows by the list options and the screen-recording permission, then
 * SceneRenderer draws it on the calling thread. Tool windows are drawn from their widgets only on
 * the main thread and cached per content version, and later snapshots carry that cache to other
 * threads.
 */
#include "Platform/Simulated/SimulatedWindowServer.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/SceneModel.h"
#include "Platform/Simulated/SceneRenderer.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace platform::sim {

namespace {
// Layers reported for the Dock's and the wallpaper's windows in window lists.
constexpr int dockLayer = 20;
constexpr int wallpaperLayer = -2147483628;
} // namespace

SimulatedWindowServer::SimulatedWindowServer(const SceneModel& scene, FaultInjector& faults)
    : scene_(scene)
    , faults_(faults)
{
    // Each change of the scene is told once, after it happened: what other threads see follows at once.
    sceneConnection_ = QObject::connect(&scene_, &SceneModel::changed, [this] { publish(makeState()); });
    // An initial snapshot, so a call from another thread before any scene change already finds
    // published_ set.
    publish(makeState());
}

SimulatedWindowServer::~SimulatedWindowServer()
{
    // Cuts the connection so a scene that outlives the server no longer calls the lambda that
    // captures this.
    QObject::disconnect(sceneConnection_);
}

bool SimulatedWindowServer::onMainThread() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without a QCoreApplication instance, every thread counts as the main thread and builds its
    // state directly.
    return !application || QThread::currentThread() == application->thread();
}

double SimulatedWindowServer::State::backingScaleForRect(const QRectF& rect) const
{
    return SceneModel::backingScaleForRect(screens, primaryHeight, rect);
}

std::shared_ptr<const SimulatedWindowServer::State> SimulatedWindowServer::makeState() const
{
    // Reads the scene and the tool's widgets, so it may only run on the main thread; the result is
    // never changed after it is returned.
    auto state = std::make_shared<State>();
    const SceneModel& d = scene_;
    state->windows = allWindows();
    for (quint32 number : d.windowOrder()) {
        // Keyed by window number so describe() finds a window's contents without the scene. This
        // relies on window() giving a window for each number in windowOrder().
        state->applicationWindows.insert(number, *d.window(number));
    }
    state->dock = dockPicture();
    state->dark = d.scene().darkAppearance;
    state->menuBar = !d.dockHidden();
    state->screenRecording = d.scene().permissions.screenRecording;
    state->screens = d.scene().screens;
    state->primaryHeight = d.primaryScreenFrameTopLeft().height();
    state->tools = ToolWindow::current(state->primaryHeight);
    // The cache as it stands now; pictures drawn later reach other threads only with the next
    // published state.
    state->toolPictures = pictures_;
    return state;
}

void SimulatedWindowServer::publish(std::shared_ptr<const State> state)
{
    QMutexLocker lock(&mutex_);
    // Readers still holding the previous state keep it alive through their shared pointer until
    // they drop it.
    published_ = std::move(state);
}

std::shared_ptr<const SimulatedWindowServer::State> SimulatedWindowServer::state()
{
    // Each main-thread query also republishes, so other threads catch up with changes that emitted
    // no signal.
    if (onMainThread()) {
        auto now = makeState();
        publish(now);
        return now;
    }
    QMutexLocker lock(&mutex_);
    return published_;
}

void SimulatedWindowServer::count(const QString& operation)
{
    faults_.count(operation);
}

bool SimulatedWindowServer::screenRecording()
{
    if (onMainThread()) {
        // Off the main thread the answer is the published flag, which lags a permission change
        // until the next scene change or main-thread call.
        return scene_.scene().permissions.screenRecording;
    }
    QMutexLocker lock(&mutex_);
    return published_->screenRecording;
}

QList<SimulatedWindowServer::Listed> SimulatedWindowServer::allWindows() const
{
    const SceneModel& d = scene_;
    QList<Listed> list;
    const QString ownName = d.currentApplication()->localizedName();
    // In the application layer's order, with its effective levels.
    for (const ToolWindow& window : ToolWindow::current(d.primaryScreenFrameTopLeft().height())) {
        // Tool windows are always listed as on screen and are the only ones that carry a shadow
        // flag.
        list.append({ window.windowNumber(), d.ownPid(), ownName, window.entry.title, window.frame, window.entry.level,
            true, window.entry.alpha, Source::Tool, window.entry.hasShadow });
    }
    // The Dock window is listed only when it has items, and it counts as on screen unless the Dock
    // is hidden.
    if (!d.scene().dock.items.isEmpty()) {
        list.append({ dockWindowNumber, d.dockPid(), QStringLiteral("Dock"), QStringLiteral("Dock"),
            d.dockWindowFrame(), dockLayer, !d.dockHidden(), 1.0, Source::Dock });
    }
    for (quint32 number : d.windowOrder()) {
        const SceneWindow* window = d.window(number);
        // Assumes every window in the order has an owner application in the scene; the pointer is
        // used unchecked.
        const SceneApplication* owner = d.application(d.windowOwner(number));
        list.append({ number, owner->pid, owner->name, window->title, window->frame, window->layer,
            d.isWindowOnScreen(number), window->alpha, Source::Application });
    }
    // The wallpaper spans the primary screen's frame and is always listed as on screen.
    list.append({ wallpaperWindowNumber, d.dockPid(), QStringLiteral("Dock"), QStringLiteral("Wallpaper-"),
        d.primaryScreenFrameTopLeft(), wallpaperLayer, true, 1.0, Source::Wallpaper });
    return list;
}

QList<SimulatedWindowServer::Listed> SimulatedWindowServer::select(
    const State& state, quint32 options, quint32 relative)
{
    const QList<Listed>& all = state.windows;
    // Holds the last window whose number matches. It stays -1 when relative is not listed, and
    // then the above/below filter is skipped, so every window passes it.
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
        // IncludingWindow alone keeps only the relative window; combined with above or below, it
        // instead lets the relative window through as well.
        if (options & WindowListOption::IncludingWindow) {
            const bool onlyThis
                = !(options & (WindowListOption::OnScreenAboveWindow | WindowListOption::OnScreenBelowWindow));
            if (onlyThis && window.number != relative) {
                continue;
            }
        }
        const bool aboveOrBelow
            = options & (WindowListOption::OnScreenAboveWindow | WindowListOption::OnScreenBelowWindow);
        // Example: list [A, B, C, D] with relative C (index 2) and OnScreenAboveWindow keeps A and
        // B; adding IncludingWindow also keeps C.
        if (aboveOrBelow && relativeIndex >= 0) {
            const bool isRelative = i == relativeIndex;
            const bool above = (options & WindowListOption::OnScreenAboveWindow) && i < relativeIndex;
            const bool below = (options & WindowListOption::OnScreenBelowWindow) && i > relativeIndex;
            if (!(above || below || (isRelative && (options & WindowListOption::IncludingWindow)))) {
                continue;
            }
        }
        // Above and below imply on-screen only, just as OnScreenOnly does.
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

bool SimulatedWindowServer::mayRead(const State& state, const Listed& window)
{
    // Without Screen Recording only this process's and the Dock's windows give away their names and pixels.
    return state.screenRecording || window.source != Source::Application;
}

std::optional<QVariantList> SimulatedWindowServer::copyWindowInfo(quint32 options, quint32 relative)
{
    // Lists from the snapshot chosen for the calling thread; windowInfo() always returns a list,
    // never nullopt.
    return windowInfo(*state(), options, relative);
}

std::optional<QVariantList> SimulatedWindowServer::windowInfo(const State& state, quint32 options, quint32 relative)
{
    count(QStringLiteral("CGWindowListCopyWindowInfo"));
    QVariantList list;
    for (const Listed& window : select(state, options, relative)) {
        // MemoryUsage assumes four bytes per point of the bounds: a 100 by 50 window reports
        // 20000.
        QVariantMap info { { WindowKey::Number, qint64(window.number) }, { WindowKey::OwnerPID, window.pid },
            { WindowKey::OwnerName, window.owner },
            { WindowKey::Bounds, WindowServer::boundsDictionary(window.bounds) },
            { WindowKey::Layer, qint64(window.layer) }, { WindowKey::Alpha, window.alpha },
            { WindowKey::StoreType, qint64(1) }, { WindowKey::SharingState, qint64(1) },
            { WindowKey::MemoryUsage, qint64(window.bounds.width() * window.bounds.height() * 4) } };
        // IsOnscreen is present only when true, so a missing key means off screen.
        if (window.onscreen) {
            info.insert(WindowKey::IsOnscreen, true);
        }
        // The window's name is left out when its contents may not be read.
        if (mayRead(state, window)) {
            info.insert(WindowKey::Name, window.name);
        }
        list.append(info);
    }
    return list;
}

CaptureDescription SimulatedWindowServer::describe(
    const QList<Listed>& frontToBack, const QRectF& rect, double scale, bool opaque)
{
    // Describes against a state built now, which also republishes it for other threads.
    return describe(*state(), frontToBack, rect, scale, opaque);
}

CaptureDescription SimulatedWindowServer::describe(
    const State& state, const QList<Listed>& frontToBack, const QRectF& rect, double scale, bool opaque)
{
    const bool mainThread = onMainThread();
    CaptureDescription description;
    description.rect = rect;
    description.scale = scale;
    description.opaque = opaque;
    // Walks the list in reverse so that backToFront starts with the farthest layer: [tool, app,
    // wallpaper] becomes wallpaper, app, tool.
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it) {
        CaptureLayer layer;
        layer.bounds = it->bounds;
        layer.alpha = it->alpha;
        switch (it->source) {
        case Source::Application:
            layer.kind = CaptureLayer::Kind::ApplicationWindow;
            // value() yields a default SceneWindow when the number is missing from the snapshot.
            layer.window = state.applicationWindows.value(it->number);
            layer.dark = state.dark;
            break;
        case Source::Dock:
            layer.kind = CaptureLayer::Kind::Dock;
            layer.dock = state.dock;
            break;
        case Source::Wallpaper:
            layer.kind = CaptureLayer::Kind::Wallpaper;
            layer.dark = state.dark;
            layer.menuBar = state.menuBar;
            break;
        case Source::Tool:
            layer.kind = CaptureLayer::Kind::Picture;
            if (mainThread) {
                // Only the main thread may draw from the widgets; doing so can also refresh the
                // cache that later snapshots publish.
                const CachedPicture drawn = toolPicture(state.tools, it->number, scale);
                layer.picture = drawn.picture;
                layer.behindWindowBlur = drawn.behindWindowMaterials;
            } else {
                // Another thread sees the window as last drawn here; one never drawn shows nothing.
                const CachedPicture cached = state.toolPictures.value(it->number);
                // A picture drawn finer serves a smaller capture.
                if (cached.picture.isNull() || cached.scale < scale) {
                    // The window is dropped from this capture: a picture cached at scale 2 serves
                    // captures at 1 or 2, but a capture at 3 skips it.
                    continue;
                }
                layer.picture = cached.picture;
                layer.behindWindowBlur = cached.behindWindowMaterials;
            }
            layer.shadow = it->shadow;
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
    dock.vertical = d.scene().dock.orientation == 3 || d.scene().dock.orientation == 4;
    dock.onLeft = d.scene().dock.orientation == 3;
    dock.dark = d.scene().darkAppearance;
    for (const SceneDockItem& item : d.scene().dock.items) {
        // Starts with no window, no icon and not running; only minimized windows and applications
        // fill these in below, and other kinds keep the defaults.
        DockPicture::Item drawn { item.frame, item.kind, item.title, {}, false, {} };
        if (item.kind == DockItemKind::MinimizedWindow) {
            // A minimized item whose window or owner is no longer in the scene keeps the empty
            // defaults.
            if (const SceneWindow* window = d.window(item.windowNumber)) {
                drawn.window = *window;
            }
            if (const SceneApplication* application = d.application(d.windowOwner(item.windowNumber))) {
                drawn.icon = application->icon;
            }
        }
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

SimulatedWindowServer::CachedPicture SimulatedWindowServer::toolPicture(
    const QList<ToolWindow>& tools, quint32 number, double scale)
{
    for (const ToolWindow& window : tools) {
        // Only the first tool window with this number and a widget is used; if none matches, an
        // empty CachedPicture comes back.
        if (window.windowNumber() != number || !window.entry.widget) {
            continue;
        }
        const std::optional<quint64> version = Application::shared().contentVersion(window.entry.widget);
        CachedPicture& cached = pictures_[number];
        // Redraws when the widget reports no content version, when the version, scale or size
        // changed, or when nothing has been drawn yet; otherwise the cached picture is returned as
        // is.
        if (!version || cached.version != *version || cached.scale != scale || cached.size != window.frame.size()
            || cached.picture.isNull()) {
            // Without a version the picture serves this capture only.
            cached = { version.value_or(0), scale, window.frame.size(), window.entry.picture(scale),
                window.entry.behindWindowMaterials() };
            // Counts real draws only; capture() compares this counter to decide whether to
            // republish.
            ++toolPicturesDrawn_;
            // Windows that went away leave the cache.
            for (auto it = pictures_.begin(); it != pictures_.end();) {
                const bool listed = std::any_of(tools.cbegin(), tools.cend(),
                    [&](const ToolWindow& tool) { return tool.windowNumber() == it.key(); });
                it = listed ? std::next(it) : pictures_.erase(it);
            }
            // Looked up again after the erasing loop instead of through the earlier reference; the
            // entry for number stays because its window is in tools.
            return pictures_.value(number);
        }
        return cached;
    }
    return {};
}

std::optional<CaptureDescription> SimulatedWindowServer::plan(const State& state, const QList<Listed>& frontToBack,
    const QRectF& screenBounds, quint32 imageOptions, const QSize& pixelSize)
{
    QList<Listed> windows;
    for (const Listed& window : frontToBack) {
        // Drops windows whose contents may not be read and tool windows that are off screen; if
        // nothing is left, there is no capture.
        if (mayRead(state, window) && (window.source != Source::Tool || window.onscreen)) {
            windows.append(window);
        }
    }
    if (windows.isEmpty()) {
        return std::nullopt;
    }
    QRectF rect = screenBounds;
    if (rect.isNull()) {
        for (const Listed& window : windows) {
            // A null rectangle becomes the union of the remaining windows: (0,0,100,100) and
            // (50,50,100,100) give (0,0,150,150).
            rect = rect.isNull() ? window.bounds : rect.united(window.bounds);
        }
    }
    // An empty area, for example from zero-sized windows, yields no capture.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return std::nullopt;
    }
    const double backing
        = (imageOptions & WindowImageOption::NominalResolution) ? 1.0 : state.backingScaleForRect(rect);
    // NominalResolution draws one pixel per point, and otherwise the screens' backing scale for
    // rect applies. coveringFactor then adjusts that against pixelSize.
    const double scale = backing * coveringFactor(rect.size() * backing, pixelSize);
    return describe(state, windows, rect, scale, (imageOptions & WindowImageOption::ShouldBeOpaque) != 0);
}

WindowImage SimulatedWindowServer::capture(std::function<std::optional<CaptureDescription>(const State&)> planning)
{
    const bool mainThread = onMainThread();
    if (!mainThread) {
        // Counted before the state is read, so even captures that end up empty are included.
        capturesOffMainThread_.fetchAndAddRelaxed(1);
    }
    const std::shared_ptr<const State> now = state();
    // The draw counter before planning, so the check below can tell whether this planning drew a
    // tool picture.
    const int drawn = toolPicturesDrawn_;
    const std::optional<CaptureDescription> description = planning(*now);
    // Republishes only on the main thread and only when a picture was actually drawn, so other
    // threads get the new cache without a rebuild on every capture.
    if (mainThread && toolPicturesDrawn_ != drawn) {
        // Pictures of the tool's windows drawn for this capture serve other threads from now on.
        publish(makeState());
    }
    if (!description) {
        // No description means an empty WindowImage.
        return {};
    }
    // Drawn here: on a capture worker this costs the main thread nothing.
    const QImage drawnPicture = SceneRenderer::draw(*description);
    // Multiplied in 64 bits so the pixel count of a large picture cannot overflow int.
    const qint64 pixels = qint64(drawnPicture.width()) * drawnPicture.height();
    // A lock-free maximum: on failure compare_exchange_weak reloads most, and the loop ends once
    // pixels is no longer larger or the store succeeds.
    for (qint64 most = mostPixelsDrawn_.load();
         pixels > most && !mostPixelsDrawn_.compare_exchange_weak(most, pixels);) { }
    return WindowImage::fromImage(drawnPicture);
}

WindowImage SimulatedWindowServer::createImage(
    const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    // Counting and planning both happen inside capture(), against the state it chooses for the
    // calling thread.
    return capture(
        [=, this](const State& state) { return planOfList(state, screenBounds, listOptions, windowID, imageOptions); });
}

std::optional<CaptureDescription> SimulatedWindowServer::planOfList(
    const State& state, const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
{
    count(QStringLiteral("CGWindowListCreateImage"));
    QList<Listed> windows = select(state, listOptions, windowID);
    // When bounds are given, windows outside them are dropped before planning.
    if (!screenBounds.isNull()) {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                          [&](const Listed& w) { return !w.bounds.intersects(screenBounds); }),
            windows.end());
        if (windows.isEmpty()) {
            // Nothing there: the platform still hands back an empty picture of the rectangle.
            CaptureDescription blank;
            blank.rect = screenBounds;
            // The blank picture uses the same scale rule as plan(), but without a pixel size.
            blank.scale
                = (imageOptions & WindowImageOption::NominalResolution) ? 1.0 : state.backingScaleForRect(screenBounds);
            return blank;
        }
    }
    // plan() can still return none, for example when every remaining window is hidden by the
    // permission check.
    return plan(state, windows, screenBounds, imageOptions);
}

WindowImage SimulatedWindowServer::createImageFromArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
{
    // An empty QSize makes plan() draw at the backing scale.
    return createImageFromArray(screenBounds, windowIDs, imageOptions, QSize());
}

WindowImage SimulatedWindowServer::createImageFromArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions, const QSize& pixelSize)
{
    return capture(
        [=, this](const State& state) { return planOfArray(state, screenBounds, windowIDs, imageOptions, pixelSize); });
}

std::optional<CaptureDescription> SimulatedWindowServer::planOfArray(const State& state, const QRectF& screenBounds,
    const QList<quint32>& windowIDs, quint32 imageOptions, const QSize& pixelSize)
{
    count(QStringLiteral("CGWindowListCreateImageFromArray"));
    const QList<Listed>& all = state.windows;
    QList<Listed> chosen;
    // Keeps the order of windowIDs as front to back, including duplicates, and skips unknown
    // numbers: [5, 99, 5] with 99 unlisted gives window 5 twice.
    for (quint32 number : windowIDs) {
        for (const Listed& window : all) {
            if (window.number == number) {
                chosen.append(window);
            }
        }
    }
    return plan(state, chosen, screenBounds, imageOptions, pixelSize);
}

QImage SimulatedWindowServer::screenPicture(
    const QRectF& rect, double scale, bool includeApplications, bool includeToolWindows)
{
    const std::shared_ptr<const State> now = state();
    QList<Listed> shown;
    for (const Listed& window : now->windows) {
        // The Dock and the wallpaper are always wanted; only tool and application windows depend
        // on the flags.
        const bool wanted = window.source == Source::Tool ? includeToolWindows
            : window.source == Source::Application        ? includeApplications
                                                          : true;
        if (window.onscreen && wanted) {
            shown.append(window);
        }
    }
    // Opaque and without the permission filter, unlike captures made through plan().
    CaptureDescription description = describe(*now, shown, rect, scale, true);
    description.shadows = true;
    return SceneRenderer::draw(description);
}

bool SimulatedWindowServer::preflightScreenCaptureAccess()
{
    count(QStringLiteral("CGPreflightScreenCaptureAccess"));
    // Only reports the current permission; nothing here changes it.
    return screenRecording();
}

bool SimulatedWindowServer::requestScreenCaptureAccess()
{
    count(QStringLiteral("CGRequestScreenCaptureAccess"));
    // Same answer as the preflight: the request never prompts or grants anything.
    return screenRecording();
}

} // namespace platform::sim
