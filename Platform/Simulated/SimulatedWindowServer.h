#pragma once

// The window server of the simulated desktop: the tool's own windows, the Dock's window, the applications'
// windows and the wallpaper, front to back; images drawn from the scene at the screens' backing scale. Like the
// platform's, it answers any thread without the application's main thread: on the main thread it publishes
// what it knows as plain values whenever the scene changes (and at each call made there), and a call from
// another thread reads the latest of those and draws. Such a call sees the tool's own windows as the main thread
// last drew them, as a window server shows an application's last flushed contents.

#include "Platform/Desktop/WindowServer.h"
#include "Platform/Simulated/CaptureDescription.h"
#include "Platform/Simulated/ToolWindow.h"

#include <QHash>
#include <QMutex>

#include <atomic>

#include <functional>
#include <memory>

namespace platform::sim {

class FaultInjector;
class SceneModel;

class SimulatedWindowServer final : public WindowServer {
public:
    SimulatedWindowServer(const SceneModel& scene, FaultInjector& faults);
    ~SimulatedWindowServer() override;

    std::optional<QVariantList> copyWindowInfo(quint32 listOptions, quint32 relativeToWindow) override;
    WindowImage createImage(
        const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions) override;
    WindowImage createImageFromArray(
        const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions) override;
    // Drawn at the size asked: no picture at the backing scale is made on the way.
    WindowImage createImageFromArray(const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions,
        const QSize& pixelSize) override;
    bool preflightScreenCaptureAccess() override;
    bool requestScreenCaptureAccess() override;

    // Window numbers of the Dock's own windows.
    static constexpr quint32 dockWindowNumber = 1000021;
    static constexpr quint32 wallpaperWindowNumber = 1000022;

    enum class Source { Tool, Dock, Application, Wallpaper };
    struct Listed {
        quint32 number = 0;
        qint64 pid = 0;
        QString owner;
        QString name;
        QRectF bounds;
        int layer = 0;
        bool onscreen = true;
        double alpha = 1.0;
        Source source = Source::Application;
        bool shadow = false; // the tool's windows that have one
    };
    // Every window front to back.
    QList<Listed> allWindows() const;

    // Main thread: what a picture of these windows (front to back) inside `screenBounds` (null: their union)
    // at `scale` shows. The tool's windows come as pictures, drawn once per content version.
    CaptureDescription describe(
        const QList<Listed>& frontToBack, const QRectF& screenBounds, double scale, bool opaque);
    // The screen as the viewer and the tour show it: everything on screen, whatever the permissions.
    QImage screenPicture(const QRectF& rect, double scale, bool includeApplications, bool includeToolWindows);
    // How many times the main thread has drawn a picture of one of the tool's windows.
    int toolPicturesDrawn() const { return toolPicturesDrawn_; }

    // How many times a capture was answered from another thread (benchmarks, tests).
    int capturesOffMainThread() const { return capturesOffMainThread_.loadRelaxed(); }
    // The pixels of the largest picture a capture drew since the last reset (tests).
    qint64 mostPixelsDrawn() const { return mostPixelsDrawn_.load(); }
    void resetMostPixelsDrawn() { mostPixelsDrawn_.store(0); }

private:
    struct CachedPicture {
        quint64 version = 0; // 0: none, never matched
        double scale = 0;
        QSizeF size;
        QImage picture;
        QList<QRectF> behindWindowMaterials; // as the window had them when drawn
    };
    // What a capture or a window list needs, as plain values; made on the main thread.
    struct State {
        QList<Listed> windows; // front to back
        QHash<quint32, SceneWindow> applicationWindows;
        DockPicture dock;
        bool dark = false;
        bool menuBar = true; // hidden behind a full-screen window in front
        bool screenRecording = false;
        QList<ScreenDescription> screens;
        double primaryHeight = 0;
        QList<ToolWindow> tools; // main thread only: they name widgets
        QHash<quint32, CachedPicture> toolPictures; // as the main thread last drew them
        double backingScaleForRect(const QRectF& rect) const;
    };
    // Main thread: the state now, published for other threads. Elsewhere: the latest one published.
    std::shared_ptr<const State> state();
    std::shared_ptr<const State> makeState() const;
    void publish(std::shared_ptr<const State> state);
    bool onMainThread() const;

    std::optional<QVariantList> windowInfo(const State& state, quint32 listOptions, quint32 relativeToWindow);
    // The description of a capture; none when nothing may be shown.
    std::optional<CaptureDescription> planOfList(
        const State& state, const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions);
    std::optional<CaptureDescription> planOfArray(const State& state, const QRectF& screenBounds,
        const QList<quint32>& windowIDs, quint32 imageOptions, const QSize& pixelSize);
    // An empty `pixelSize` draws at the backing scale.
    std::optional<CaptureDescription> plan(const State& state, const QList<Listed>& frontToBack,
        const QRectF& screenBounds, quint32 imageOptions, const QSize& pixelSize = {});
    CaptureDescription describe(
        const State& state, const QList<Listed>& frontToBack, const QRectF& screenBounds, double scale, bool opaque);
    // The description made from the state, drawn on the calling thread.
    WindowImage capture(std::function<std::optional<CaptureDescription>(const State&)> planning);
    static QList<Listed> select(const State& state, quint32 listOptions, quint32 relativeToWindow);
    static bool mayRead(const State& state, const Listed& window);
    DockPicture dockPicture() const;
    // Main thread: the picture of the tool's window, from the cache while its content version holds.
    CachedPicture toolPicture(const QList<ToolWindow>& tools, quint32 number, double scale);
    void count(const QString& operation);
    bool screenRecording();
    const SceneModel& scene_;
    FaultInjector& faults_;
    QMetaObject::Connection sceneConnection_;
    QHash<quint32, CachedPicture> pictures_; // main thread
    int toolPicturesDrawn_ = 0;
    QAtomicInt capturesOffMainThread_;
    std::atomic<qint64> mostPixelsDrawn_ { 0 };
    mutable QMutex mutex_; // guards published_
    std::shared_ptr<const State> published_;
};

} // namespace platform::sim
