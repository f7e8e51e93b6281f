#include "Platform/Simulated/SceneRenderer.h"

#include "Platform/Simulated/SimulatedDesktop.h"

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

QImage SceneRenderer::drawWindow(const SceneWindow& window, double scale)
{
    const QSize pixels(qMax(1, qRound(window.frame.width() * scale)), qMax(1, qRound(window.frame.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QRectF bounds(QPointF(0, 0), window.frame.size());
    const double bar = qMin(28.0, bounds.height());
    QPainterPath outline;
    outline.addRoundedRect(bounds, 10, 10);
    painter.setClipPath(outline);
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
    return image;
}

namespace {

void drawDockContents(QPainter& painter, const SimulatedDesktop& desktop, const QPointF& origin)
{
    const QRectF band = desktop.dockBandRect().translated(-origin);
    QPainterPath path;
    path.addRoundedRect(band, 16, 16);
    // Opacity of 0xD0: nearly opaque, as the Dock's own material.
    painter.fillPath(path, QColor(240, 240, 245, 0xD0));
    for (const SceneDockItem& item : desktop.scene().dock.items) {
        const QRectF frame = item.frame.translated(-origin);
        if (item.kind == DockItemKind::Separator) {
            painter.fillRect(
                QRectF(frame.center().x() - 0.5, frame.top() + 10, 1, frame.height() - 20), QColor(120, 120, 120, 200));
            continue;
        }
        QImage icon;
        if (item.kind == DockItemKind::Application) {
            if (const SceneApplication* application = desktop.applicationByBundleIdentifier(item.bundleIdentifier)) {
                icon = application->icon;
            }
        }
        if (icon.isNull()) {
            icon = SceneRenderer::drawIcon(
                item.title, item.kind == DockItemKind::Trash ? QColor(140, 140, 150) : QColor(80, 150, 230));
        }
        const double size = desktop.scene().dock.iconSize;
        const QRectF iconRect(frame.center().x() - size / 2, frame.center().y() - size / 2 - 3, size, size);
        painter.drawImage(iconRect, icon);
        if (item.kind == DockItemKind::Application) {
            if (const SceneApplication* application = desktop.applicationByBundleIdentifier(item.bundleIdentifier);
                application && application->running) {
                painter.setBrush(QColor(40, 40, 40));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(QPointF(frame.center().x(), frame.bottom() - 4), 2, 2);
            }
        }
    }
}

} // namespace

QImage SceneRenderer::drawDockWindow(const SimulatedDesktop& desktop, double scale)
{
    const QRectF frame = desktop.dockWindowFrame();
    QImage image(qMax(1, qRound(frame.width() * scale)), qMax(1, qRound(frame.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    drawDockContents(painter, desktop, frame.topLeft());
    return image;
}

QImage SceneRenderer::drawScreen(const SimulatedDesktop& desktop, const QRectF& rect, double scale,
    bool includeApplications, bool includeToolWindows)
{
    QImage image(qMax(1, qRound(rect.width() * scale)), qMax(1, qRound(rect.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.translate(-rect.topLeft());
    const QRectF screen = desktop.primaryScreenFrameTopLeft();
    QLinearGradient wallpaper(screen.topLeft(), screen.bottomRight());
    wallpaper.setColorAt(0, desktop.isDarkAppearance() ? QColor(25, 30, 60) : QColor(70, 110, 190));
    wallpaper.setColorAt(1, desktop.isDarkAppearance() ? QColor(60, 20, 70) : QColor(200, 120, 160));
    painter.fillRect(screen, wallpaper);
    painter.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 25), QColor(255, 255, 255, 150));
    if (includeApplications) {
        const QList<quint32> order = desktop.windowOrder();
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            if (!desktop.isWindowOnScreen(*it)) {
                continue;
            }
            const SceneWindow* window = desktop.window(*it);
            painter.setOpacity(window->alpha);
            painter.drawImage(window->frame, drawWindow(*window, scale));
            painter.setOpacity(1);
        }
    }
    drawDockContents(painter, desktop, QPointF(0, 0));
    if (includeToolWindows) {
        // Back to front: the application layer lists them front to back. Pictures carry their alpha.
        const QList<ToolWindow> windows = desktop.toolWindows();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            painter.drawImage(it->frame, it->entry.picture(scale));
        }
    }
    return image;
}

} // namespace platform::sim
