#pragma once

// The window server of the simulated desktop: the tool's own windows, the Dock's window, the applications'
// windows and the wallpaper, front to back; images drawn from the scene at the screens' backing scale.

#include "Platform/Desktop/WindowServer.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedWindowServer final : public WindowServer {
public:
    explicit SimulatedWindowServer(SimulatedDesktop& desktop)
        : desktop_(desktop)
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

private:
    std::optional<QVariantList> windowInfo(quint32 listOptions, quint32 relativeToWindow);
    WindowImage imageOfList(const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions);
    WindowImage imageOfArray(const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions);
    QList<Listed> select(quint32 listOptions, quint32 relativeToWindow) const;
    WindowImage compose(const QList<Listed>& frontToBack, const QRectF& screenBounds, quint32 imageOptions) const;
    bool mayRead(const Listed& window) const;
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
