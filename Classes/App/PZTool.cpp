#include "App/PZTool.h"

#include "PZKit/Foundation/ScreenGeometry.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/WindowServer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr int opaqueEnough = 0xA9;
// Boxes grow half a pixel for rounding plus two points of margin on each side.
constexpr double margin = 2.0;

// "kCGWindowNumber" as the 32-bit unsigned number it must be.
std::optional<quint32> windowNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong number = value.toLongLong();
        if (number < 0 || number > qlonglong(UINT32_MAX))
            return std::nullopt;
        return quint32(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QRectF PZTool::dockContentRect(const platform::WindowImage& image, const QRectF& bounds)
{
    return dockContentRect(image.width(), image.height(), image.data(), bounds);
}

QRectF PZTool::dockContentRect(int width, int height, const QByteArray& data, const QRectF& bounds)
{
    const qint64 w = width;
    const qint64 h = height;
    // A bounds width under one point would divide by zero below; one beyond the image's pixels (infinity
    // included) gives no scale, and must not reach the integer conversion.
    if (w <= 0 || h <= 0 || !(bounds.width() >= 1) || !(bounds.width() <= double(w)) || !(bounds.height() > 0)
        || data.isEmpty())
        return {};
    const qint64 length = data.size();
    if (length < w * h * 4)
        return {};
    const qint64 padding = (length - w * h * 4) / h;
    const qint64 stride = w + padding / 4;
    const qint64 wordCount = length / 4;

    const qint64 scale = w / qint64(bounds.width());
    if (scale <= 0)
        return {};
    const qint64 step = 2 * scale;

    qint64 total = 0;
    qint64 clear = 0;
    bool uniform = true;
    bool anyFullyOpaque = false;
    std::uint32_t first = 0;
    qint64 minColumn = 100000, maxColumn = -100000, minRow = 100000, maxRow = -100000;
    const char* bytes = data.constData();
    for (qint64 row = 0; row < h; row += step) {
        for (qint64 column = 0; column < w; column += step) {
            const qint64 index = row * stride + column;
            if (index >= wordCount)
                continue;
            std::uint32_t pixel;
            std::memcpy(&pixel, bytes + index * 4, sizeof pixel);
            const int opacity = int(pixel >> 24);
            if (total == 0)
                first = pixel;
            ++total;
            if (opacity == 0)
                ++clear;
            if (pixel != first)
                uniform = false;
            if (opacity == 255)
                anyFullyOpaque = true;
            if (opacity >= opaqueEnough) {
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
        }
    }
    if (total == 0 || float(clear) / float(total) > 0.99f)
        return {};
    if (uniform && !anyFullyOpaque)
        return {};
    // Nothing opaque enough: no content, rather than a box around the initial extremes.
    if (maxColumn < minColumn)
        return {};

    const double s = double(scale);
    const double left = std::trunc(double(minColumn) / s + 0.5 - margin);
    const double right = std::trunc(double(maxColumn) / s + 0.5 + margin);
    const double top = std::trunc(double(minRow) / s + 0.5 - margin);
    const double bottom = std::trunc(double(maxRow) / s + 0.5 + margin);
    return QRectF(bounds.x() + left, bounds.y() + top, std::abs(left - right), std::abs(top - bottom));
}

double PZTool::dockThickness(bool isHorizontal)
{
    auto& server = platform::WindowServer::shared();
    const auto windows = server.copyWindowInfo(platform::WindowListOption::OnScreenOnly, platform::NullWindowID);
    if (!windows)
        return 0;
    const QString name = QString::fromLatin1(platform::WindowKey::Name);
    for (const QVariant& entry : *windows) {
        const QVariantMap info = entry.toMap();
        const QVariant windowName = info.value(name);
        if (windowName.typeId() != QMetaType::QString || windowName.toString() != QLatin1String("Dock"))
            continue;
        const auto id = windowNumber(info.value(QString::fromLatin1(platform::WindowKey::Number)));
        if (!id)
            return 0;
        const auto bounds = platform::WindowServer::rectFromBoundsDictionary(
            info.value(QString::fromLatin1(platform::WindowKey::Bounds)));
        if (!bounds)
            return 0;
        const platform::WindowImage image = server.createImage(QRectF(), platform::WindowListOption::IncludingWindow,
            *id, platform::WindowImageOption::BoundsIgnoreFraming | platform::WindowImageOption::BestResolution);
        if (image.isNull())
            return 0;
        const QRectF content = dockContentRect(image, *bounds);
        return isHorizontal ? content.height() : content.width();
    }
    return 0;
}

QPointF PZTool::flip(const QPointF& point)
{
    for (const platform::Screen& screen : platform::Screen::screens()) {
        if (pz::ScreenGeometry::origin(screen) == QPointF(0, 0))
            return QPointF(point.x(), pz::ScreenGeometry::height(screen) - point.y());
    }
    return QPointF(point.x(), -point.y());
}

DockPosition PZTool::dockPosition()
{
    int orientation = platform::DockOrientation::Bottom;
    int pinning = 1;
    platform::Dock::shared().getOrientationAndPinning(&orientation, &pinning);
    switch (orientation) {
    case platform::DockOrientation::Bottom:
        return DockPosition::bottom;
    case platform::DockOrientation::Left:
        return DockPosition::left;
    case platform::DockOrientation::Right:
        return DockPosition::right;
    default:
        return DockPosition::unknown;
    }
}
