#include "Platform/Desktop/WindowServer.h"

#include "Platform/Desktop/ServiceSlot.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Without a desktop there are no windows to list or capture.
class EmptyWindowServer final : public WindowServer {
public:
    std::optional<QVariantList> copyWindowInfo(quint32, quint32) override { return QVariantList {}; }
    WindowImage createImage(const QRectF&, quint32, quint32, quint32) override { return {}; }
    WindowImage createImageFromArray(const QRectF&, const QList<quint32>&, quint32) override { return {}; }
    bool preflightScreenCaptureAccess() override { return false; }
    bool requestScreenCaptureAccess() override { return false; }
};

} // namespace

WindowServer& WindowServer::shared()
{
    if (auto* server = ServiceSlot<WindowServer>::get()) {
        return *server;
    }
    static EmptyWindowServer fallback;
    return fallback;
}

void WindowServer::install(WindowServer* server)
{
    ServiceSlot<WindowServer>::set(server);
}

double WindowServer::coveringFactor(const QSizeF& available, const QSize& pixelSize)
{
    if (pixelSize.isEmpty() || !(available.width() > 0) || !(available.height() > 0))
        return 1.0;
    const double factor
        = std::max(double(pixelSize.width()) / available.width(), double(pixelSize.height()) / available.height());
    return std::min(1.0, factor);
}

WindowImage WindowServer::createImageFromArray(
    const QRectF& screenBounds, const QList<quint32>& windowIDs, quint32 imageOptions, const QSize& pixelSize)
{
    const WindowImage capture = createImageFromArray(screenBounds, windowIDs, imageOptions);
    const double factor = coveringFactor(QSizeF(capture.width(), capture.height()), pixelSize);
    if (capture.isNull() || factor >= 1.0)
        return capture;
    // Read in place and brought down; the full-size capture goes when this returns.
    const QImage view(reinterpret_cast<const uchar*>(capture.data().constData()), capture.width(), capture.height(),
        capture.bytesPerRow(), QImage::Format_ARGB32_Premultiplied);
    const int width = std::max(1, int(std::ceil(capture.width() * factor - 1e-6)));
    const int height = std::max(1, int(std::ceil(capture.height() * factor - 1e-6)));
    return WindowImage::fromImage(view.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QVariantMap WindowServer::boundsDictionary(const QRectF& rect)
{
    return { { "X", rect.x() }, { "Y", rect.y() }, { "Width", rect.width() }, { "Height", rect.height() } };
}

std::optional<QRectF> WindowServer::rectFromBoundsDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    double numbers[4];
    const char* keys[4] = { "X", "Y", "Width", "Height" };
    for (int i = 0; i < 4; ++i) {
        const QVariant entry = map.value(keys[i]);
        bool ok = false;
        numbers[i] = entry.toDouble(&ok);
        if (!entry.isValid() || !ok) {
            return std::nullopt;
        }
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace platform
