#include "Platform/Simulated/SceneRenderer.h"

#include <QCryptographicHash>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace platform::sim {

QColor SceneRenderer::colorForText(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    const int hue = (quint8(digest[0]) << 8 | quint8(digest[1])) % 360;
    return QColor::fromHsv(hue, 150, 220);
}

QImage SceneRenderer::drawIcon(const QString& name, const QColor& color, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(pixels * 0.1, pixels * 0.1, pixels * 0.8, pixels * 0.8);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    const QColor base = color.isValid() ? color : colorForText(name);
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(1, base.darker(120));
    QPainterPath path;
    path.addRoundedRect(box, pixels * 0.18, pixels * 0.18);
    painter.fillPath(path, gradient);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(pixels * 0.42));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, name.left(1).toUpper());
    return image;
}

void SceneRenderer::paintWindow(QPainter& painter, const SceneWindow& window)
{
    painter.save();
    painter.translate(window.frame.topLeft());
    const QRectF bounds(QPointF(0, 0), window.frame.size());
    const double bar = qMin(28.0, bounds.height());
    QPainterPath outline;
    outline.addRoundedRect(bounds, 10, 10);
    painter.setClipPath(outline, Qt::IntersectClip);
    const QColor body = window.color.isValid() ? window.color : colorForText(window.title);
    painter.fillRect(bounds, body);
    painter.fillRect(QRectF(0, 0, bounds.width(), bar), QColor(236, 236, 236));
    const QColor buttons[3] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
    const bool present[3] = { window.hasCloseButton, window.hasMinimizeButton, window.hasFullScreenButton };
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(present[i] ? buttons[i] : QColor(200, 200, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(14 + i * 20, bar / 2), 6, 6);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRectF(70, 0, bounds.width() - 140, bar), Qt::AlignCenter, window.title);
    font.setPixelSize(int(qBound(12.0, bounds.height() / 8, 48.0)));
    painter.setFont(font);
    painter.setPen(body.lightnessF() > 0.75 ? QColor(90, 90, 90) : QColor(255, 255, 255, 220));
    painter.drawText(
        QRectF(0, bar, bounds.width(), bounds.height() - bar), Qt::AlignCenter | Qt::TextWordWrap, window.title);
    painter.restore();
}

void SceneRenderer::paintDock(QPainter& painter, const DockPicture& dock)
{
    QPainterPath path;
    path.addRoundedRect(dock.band, 16, 16);
    // Opacity of 0xD0: nearly opaque, as the Dock's own material.
    painter.fillPath(path, QColor(240, 240, 245, 0xD0));
    for (const DockPicture::Item& item : dock.items) {
        const QRectF frame = item.frame;
        if (item.kind == DockItemKind::Separator) {
            painter.fillRect(
                QRectF(frame.center().x() - 0.5, frame.top() + 10, 1, frame.height() - 20), QColor(120, 120, 120, 200));
            continue;
        }
        const QImage icon = !item.icon.isNull()
            ? item.icon
            : drawIcon(item.title, item.kind == DockItemKind::Trash ? QColor(140, 140, 150) : QColor(80, 150, 230));
        const QRectF iconRect(
            frame.center().x() - dock.iconSize / 2, frame.center().y() - dock.iconSize / 2 - 3, dock.iconSize, dock.iconSize);
        painter.drawImage(iconRect, icon);
        if (item.running) {
            painter.setBrush(QColor(40, 40, 40));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(frame.center().x(), frame.bottom() - 4), 2, 2);
        }
    }
}

void SceneRenderer::paintWallpaper(QPainter& painter, const QRectF& screen, bool dark)
{
    QLinearGradient wallpaper(screen.topLeft(), screen.bottomRight());
    wallpaper.setColorAt(0, dark ? QColor(25, 30, 60) : QColor(70, 110, 190));
    wallpaper.setColorAt(1, dark ? QColor(60, 20, 70) : QColor(200, 120, 160));
    painter.fillRect(screen, wallpaper);
    // The menu bar's strip.
    painter.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 25), QColor(255, 255, 255, 150));
}

void SceneRenderer::paintLayer(QPainter& painter, const CaptureLayer& layer, double scale)
{
    if (layer.kind == CaptureLayer::Kind::Picture) {
        if (!layer.picture.isNull()) {
            painter.drawImage(layer.bounds, layer.picture);
        }
        return;
    }
    const auto paint = [&](QPainter& target) {
        switch (layer.kind) {
        case CaptureLayer::Kind::ApplicationWindow:
            paintWindow(target, layer.window);
            break;
        case CaptureLayer::Kind::Dock:
            target.setClipRect(layer.bounds, Qt::IntersectClip);
            paintDock(target, layer.dock);
            break;
        case CaptureLayer::Kind::Wallpaper:
            paintWallpaper(target, layer.bounds, layer.dark);
            break;
        case CaptureLayer::Kind::Picture:
            break;
        }
    };
    if (layer.alpha >= 1.0) {
        painter.save();
        paint(painter);
        painter.restore();
        return;
    }
    if (layer.alpha <= 0.0) {
        return;
    }
    // A translucent window is drawn whole first, then blended once.
    QImage content(qMax(1, qRound(layer.bounds.width() * scale)), qMax(1, qRound(layer.bounds.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        QPainter inner(&content);
        inner.setRenderHints(painter.renderHints());
        inner.scale(scale, scale);
        inner.translate(-layer.bounds.topLeft());
        paint(inner);
    }
    painter.save();
    painter.setOpacity(layer.alpha);
    painter.drawImage(layer.bounds, content);
    painter.restore();
}

QImage SceneRenderer::draw(const CaptureDescription& description)
{
    const QRectF& rect = description.rect;
    const double scale = description.scale;
    QImage image(qMax(1, qRound(rect.width() * scale)), qMax(1, qRound(rect.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(description.opaque ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.translate(-rect.topLeft());
    for (const CaptureLayer& layer : description.backToFront) {
        paintLayer(painter, layer, scale);
    }
    painter.end();
    return image;
}

} // namespace platform::sim
