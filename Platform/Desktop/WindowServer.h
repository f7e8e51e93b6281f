#pragma once

// The window server (Core Graphics window services): the window-information list with the platform's keys and
// value types, images of windows and screen rectangles at the backing scale, and the Screen Recording access
// test. Window bounds are top-left-origin points.

#include "Platform/Desktop/WindowImage.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QVariantList>

#include <optional>

namespace platform {

namespace WindowListOption {
inline constexpr quint32 All = 0;
inline constexpr quint32 OnScreenOnly = 1 << 0;
inline constexpr quint32 OnScreenAboveWindow = 1 << 1;
inline constexpr quint32 OnScreenBelowWindow = 1 << 2;
inline constexpr quint32 IncludingWindow = 1 << 3;
inline constexpr quint32 ExcludeDesktopElements = 1 << 4;
} // namespace WindowListOption

namespace WindowImageOption {
inline constexpr quint32 Default = 0;
inline constexpr quint32 BoundsIgnoreFraming = 1 << 0;
inline constexpr quint32 ShouldBeOpaque = 1 << 1;
inline constexpr quint32 OnlyShadows = 1 << 2;
inline constexpr quint32 BestResolution = 1 << 3;
inline constexpr quint32 NominalResolution = 1 << 4;
} // namespace WindowImageOption

// kCGNullWindowID
inline constexpr quint32 NullWindowID = 0;

namespace WindowKey {
inline constexpr const char* Number = "kCGWindowNumber"; // qint64 (32-bit unsigned value)
inline constexpr const char* OwnerPID = "kCGWindowOwnerPID"; // qint64
inline constexpr const char* OwnerName = "kCGWindowOwnerName"; // QString
inline constexpr const char* Name = "kCGWindowName"; // QString, withheld without Screen Recording
inline constexpr const char* Bounds = "kCGWindowBounds"; // QVariantMap "X", "Y", "Width", "Height" (double)
inline constexpr const char* Layer = "kCGWindowLayer"; // qint64
inline constexpr const char* IsOnscreen = "kCGWindowIsOnscreen"; // bool, present only when true
inline constexpr const char* Alpha = "kCGWindowAlpha"; // double
inline constexpr const char* StoreType = "kCGWindowStoreType"; // qint64
inline constexpr const char* SharingState = "kCGWindowSharingState"; // qint64
inline constexpr const char* MemoryUsage = "kCGWindowMemoryUsage"; // qint64
} // namespace WindowKey

class WindowServer {
public:
    virtual ~WindowServer() = default;

    static WindowServer& shared();
    static void install(WindowServer* server);

    // CGWindowListCopyWindowInfo: dictionaries front to back; none when the list cannot be made.
    virtual std::optional<QVariantList> copyWindowInfo(quint32 listOptions, quint32 relativeToWindow) = 0;
    // CGWindowListCreateImage: a null rectangle means the union of the bounds of the windows chosen.
    virtual WindowImage createImage(
        const QRectF& screenBounds, quint32 listOptions, quint32 windowID, quint32 imageOptions)
        = 0;
    // CGWindowListCreateImageFromArray.
    virtual WindowImage createImageFromArray(
        const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions)
        = 0;
    // The same for a picture of `pixelSize` (a capture configured with an output size, as ScreenCaptureKit's):
    // drawn at the smallest scale at which it covers that many pixels on both axes, its aspect kept, never above
    // the backing scale; an empty size asks the backing scale. Here the capture at the backing scale is brought
    // down before it is handed back; a server that draws at any scale draws it at that size.
    virtual WindowImage createImageFromArray(
        const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions, const QSize& pixelSize);
    // The scale, as a factor of the backing scale, at which an image of `available` pixels covers `pixelSize`:
    // at most 1; 1 for an empty size.
    static double coveringFactor(const QSizeF& available, const QSize& pixelSize);

    // CGPreflightScreenCaptureAccess / CGRequestScreenCaptureAccess.
    virtual bool preflightScreenCaptureAccess() = 0;
    virtual bool requestScreenCaptureAccess() = 0;

    // A "kCGWindowBounds" dictionary and back.
    static QVariantMap boundsDictionary(const QRectF& rect);
    static std::optional<QRectF> rectFromBoundsDictionary(const QVariant& value);
};

} // namespace platform
