#include "Platform/Desktop/WindowServer.h"

#include "Platform/Desktop/ServiceSlot.h"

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
