#pragma once

// The window server of the simulated desktop: the tool's own windows, the Dock's window, the applications'
// windows and the wallpaper, front to back; images drawn from the scene at the screens' backing scale. A capture
// takes only a description of what it shows from the main thread; the caller's thread draws it.

#include "Platform/Desktop/WindowServer.h"
#include "Platform/Simulated/CaptureDescription.h"
#include "Platform/Simulated/ToolWindow.h"

#include <QHash>

#include <functional>

namespace platform::sim {

class FaultInjector;
class SceneModel;

class SimulatedWindowServer final : public WindowServer {
public:
    SimulatedWindowServer(const SceneModel& scene, FaultInjector& faults)
        : scene_(scene)
        , faults_(faults)
    {
    }

    std::optional<QVariantList> copyWindowInfo(quint32 listOptions, quint32 relativeToWindow) override;
    WindowImage createImage(
        const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions) override;
    WindowImage createImageFromArray(
        const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions) override;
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

private:
    struct CachedPicture {
        quint64 version = 0; // 0: none, never matched
        double scale = 0;
        QSizeF size;
        QImage picture;
    };
    std::optional<QVariantList> windowInfo(quint32 listOptions, quint32 relativeToWindow);
    // Main thread: the description of a capture; none when nothing may be shown.
    std::optional<CaptureDescription> planOfList(
        const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions);
    std::optional<CaptureDescription> planOfArray(
        const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions);
    std::optional<CaptureDescription> plan(
        const QList<Listed>& frontToBack, const QRectF& screenBounds, quint32 imageOptions);
    // The description taken on the main thread, then drawn on the calling thread.
    WindowImage capture(std::function<std::optional<CaptureDescription>()> planning);
    QList<Listed> select(quint32 listOptions, quint32 relativeToWindow) const;
    bool mayRead(const Listed& window) const;
    DockPicture dockPicture() const;
    // The picture of the tool's window, from the cache while its content version holds.
    QImage toolPicture(const QList<ToolWindow>& tools, quint32 number, double scale);
    const SceneModel& scene_;
    FaultInjector& faults_;
    QHash<quint32, CachedPicture> pictures_;
    int toolPicturesDrawn_ = 0;
};

} // namespace platform::sim
