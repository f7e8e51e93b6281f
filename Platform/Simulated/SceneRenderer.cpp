/*
 * Paints pictures of the simulated desktop. draw() makes an image of the description's rect at its
 * scale and paints each layer onto it, back to front, through paintLayer. A layer is the
 * wallpaper, an application window, the Dock, or a ready picture. Windows and Dock icons without a
 * colour or icon of their own get one derived from a hash of their text. A picture layer may first
 * blur what lies under it and cast a shadow. Painting is in top-left-origin points, and the
 * painter's scale turns points into pixels.
 */
#include "Platform/Simulated/SceneRenderer.h"

#include <QCryptographicHash>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::sim {

namespace {

// Three passes of a box blur of `radius` pixels along each axis: close to a Gaussian, in time linear in the
// picture's pixels whatever the radius. Premultiplied pixels, so edges blend without dark fringes.
QImage boxBlurred(const QImage& source, int radius)
{
    // Converting first makes the blur work on premultiplied pixels. A radius below 1 or a null
    // image comes back converted but unblurred.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 1 || image.isNull()) {
        return image;
    }
    const int w = image.width();
    const int h = image.height();
    // One scratch line, sized for the longer side, serves both rows and columns. Each pass copies
    // its pixels into it first, because results are written back into the image while the original
    // neighbours are still needed.
    std::vector<QRgb> line(size_t(std::max(w, h)));
    // A running-sum box filter over count pixels, spaced stride apart from start.
    const auto pass = [&](int count, int stride, QRgb* start) {
        for (int i = 0; i < count; ++i) {
            line[size_t(i)] = start[qsizetype(i) * stride];
        }
        const int window = 2 * radius + 1;
        int sums[4] = { 0, 0, 0, 0 };
        const auto add = [&](QRgb p, int sign) {
            sums[0] += sign * qAlpha(p);
            sums[1] += sign * qRed(p);
            sums[2] += sign * qGreen(p);
            sums[3] += sign * qBlue(p);
        };
        // Indices are clamped, so the edge pixel stands in for pixels beyond it. For example, with
        // radius 2 the first sum counts line[0] three times, plus line[1] and line[2].
        const auto at = [&](int i) { return line[size_t(std::clamp(i, 0, count - 1))]; };
        // Primes the sums with the window centred on pixel 0.
        for (int i = -radius; i <= radius; ++i) {
            add(at(i), 1);
        }
        for (int i = 0; i < count; ++i) {
            start[qsizetype(i) * stride]
                = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            // Slides the window one pixel by adding the pixel that enters and removing the one
            // that leaves. Each output therefore costs the same whatever the radius.
            add(at(i + radius + 1), 1);
            add(at(i - radius), -1);
        }
    };
    // Three rounds of rows then columns. Repeating a box filter brings it close to a Gaussian.
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            pass(w, 1, reinterpret_cast<QRgb*>(image.scanLine(y)));
        }
        auto* first = reinterpret_cast<QRgb*>(image.bits());
        // Columns step by the scanline length in pixels, which can exceed the width when lines are
        // padded.
        const int stride = int(image.bytesPerLine() / sizeof(QRgb));
        for (int x = 0; x < w; ++x) {
            pass(h, stride, first + x);
        }
    }
    return image;
}

// A strong blur of `radius` pixels at little cost: the picture goes down to about two pixels per radius,
// is blurred there, and comes back up smoothly.
QImage softened(const QImage& source, double radius)
{
    // For example, radius 30 gives factor 7.5: a 300×150 copy shrinks to 40×20 and is blurred
    // there with radius lround(30 / 7.5 / 2) = 2. A radius up to 4 gives factor 1, so nothing
    // shrinks.
    const double factor = std::max(1.0, radius / 4);
    // The max(1, …) keeps a tiny source from scaling down to an empty image.
    const QSize small(std::max(1, int(source.width() / factor)), std::max(1, int(source.height() / factor)));
    const QImage down = source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return boxBlurred(down, std::max(1, int(std::lround(radius / factor / 2))))
        .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Behind-window materials: what the picture so far shows under them, blurred strongly (the platform's
// material radius is about 30 points).
void blurBehind(QPainter& painter, const CaptureLayer& layer, double scale)
{
    // Pixels can only be read back from a painter on an image. On any other device, or with no
    // blur areas, nothing happens.
    auto* target = dynamic_cast<QImage*>(painter.device());
    if (!target || layer.behindWindowBlur.isEmpty()) {
        return;
    }
    const double radius = 30 * scale;
    const QTransform toPixels = painter.worldTransform();
    const QRect all = target->rect();
    for (const QRectF& area : layer.behindWindowBlur) {
        // Areas are relative to the layer's bounds, so they are moved by its top-left and then
        // mapped to pixels. The result is clipped to the image, and areas wholly off it are
        // skipped.
        const QRect pixels = toPixels.mapRect(area.translated(layer.bounds.topLeft())).toAlignedRect() & all;
        if (pixels.isEmpty()) {
            continue;
        }
        // Wider than the area by the radius, so that its edges blend with what lies around them.
        const int margin = int(std::ceil(radius));
        const QRect around = pixels.adjusted(-margin, -margin, margin, margin) & all;
        const QImage soft = softened(target->copy(around), radius);
        painter.save();
        painter.resetTransform();
        // Source composition replaces the pixels instead of blending over them. Only the inner
        // area, offset into the copy, goes back, so the margin only feeds the blur.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(pixels.topLeft(), soft, pixels.translated(-around.topLeft()));
        painter.restore();
    }
}

// The window server's shadow under a window: its outline, blurred, a little below it.
void paintShadow(QPainter& painter, const CaptureLayer& layer)
{
    constexpr double radius = 12; // points
    constexpr double drop = 4; // points down
    constexpr double resolution = 0.5; // pixels per point: it is soft anyway
    constexpr double opacity = 0.45;
    // The margin of 24 points leaves room for the blur to spread beyond the window.
    const double margin = 2 * radius;
    const QRectF area = layer.bounds.adjusted(-margin, -margin, margin, margin);
    // For example, a 200×100 point window gives a 248×148 point area and a 124×74 pixel outline.
    QImage outline(std::max(1, int(area.width() * resolution)), std::max(1, int(area.height() * resolution)),
        QImage::Format_ARGB32_Premultiplied);
    outline.fill(Qt::transparent);
    {
        QPainter shape(&outline);
        shape.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is drawn in, then a SourceIn fill keeps its alpha but turns every colour
        // black, leaving the window's silhouette.
        shape.drawImage(QRectF(QPointF(margin, margin) * resolution, layer.bounds.size() * resolution), layer.picture);
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(outline.rect(), Qt::black);
    }
    // The blur radius is int(12 × 0.5 / 1.7) = 3 pixels.
    const QImage shadow = boxBlurred(outline, int(radius * resolution / 1.7));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Drawing into the point-sized area stretches the half-resolution shadow back up, and moves it
    // down by drop.
    painter.drawImage(area.translated(0, drop), shadow);
    painter.restore();
}

} // namespace

QColor SceneRenderer::colorForText(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    // The first two digest bytes, read as a 16-bit number, give the hue modulo 360. The same text
    // always gets the same colour, with fixed saturation and value.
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
    // An invalid colour falls back to the hue derived from the name.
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
    // Shows only the name's first letter, upper-cased. An empty name draws no letter.
    painter.drawText(box, Qt::AlignCenter, name.left(1).toUpper());
    return image;
}

void SceneRenderer::paintWindow(QPainter& painter, const SceneWindow& window, bool dark)
{
    painter.save();
    // The window is painted at its own origin. paintMinimizedWindow relies on this by moving the
    // frame to (0, 0).
    painter.translate(window.frame.topLeft());
    const QRectF bounds(QPointF(0, 0), window.frame.size());
    // A full-screen window fills the screen edge to edge: no rounded corners, and its title bar hides with the
    // menu bar.
    const double bar = window.fullScreen ? 0.0 : qMin(28.0, bounds.height());
    const double corner = window.fullScreen ? 0.0 : 10.0;
    QPainterPath outline;
    outline.addRoundedRect(bounds, corner, corner);
    // IntersectClip narrows any clip the caller already set, such as the Dock's, rather than
    // replacing it. restore() removes it again.
    painter.setClipPath(outline, Qt::IntersectClip);
    const QColor body = window.color.isValid() ? window.color : colorForText(window.title);
    painter.fillRect(bounds, body);
    // The title bar follows the appearance, as the platform's do.
    painter.fillRect(QRectF(0, 0, bounds.width(), bar), dark ? QColor(56, 56, 58) : QColor(236, 236, 236));
    const QColor buttons[3] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
    const bool present[3] = { window.hasCloseButton, window.hasMinimizeButton, window.hasFullScreenButton };
    QFont font(QStringLiteral("DejaVu Sans"));
    if (bar > 0) {
        for (int i = 0; i < 3; ++i) {
            // Buttons the window lacks are drawn grey.
            painter.setBrush(present[i] ? buttons[i] : dark ? QColor(90, 90, 92) : QColor(200, 200, 200));
            painter.setPen(Qt::NoPen);
            // Button centres sit at x 14, 34 and 54. The title is inset by 70 on each side, so it
            // stays centred and clear of them.
            painter.drawEllipse(QPointF(14 + i * 20, bar / 2), 6, 6);
        }
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(dark ? QColor(220, 220, 220) : QColor(60, 60, 60));
        painter.drawText(QRectF(70, 0, bounds.width() - 140, bar), Qt::AlignCenter, window.title);
    }
    // The body text is sized to an eighth of the height, bounded to 12..48. For example, a window
    // 240 high gets 30-pixel text.
    font.setPixelSize(int(qBound(12.0, bounds.height() / 8, 48.0)));
    painter.setFont(font);
    // Light bodies get dark grey text, and others get nearly opaque white.
    painter.setPen(body.lightnessF() > 0.75 ? QColor(90, 90, 90) : QColor(255, 255, 255, 220));
    painter.drawText(
        QRectF(0, bar, bounds.width(), bounds.height() - bar), Qt::AlignCenter | Qt::TextWordWrap, window.title);
    painter.restore();
}

void SceneRenderer::paintDock(QPainter& painter, const DockPicture& dock)
{
    QPainterPath path;
    path.addRoundedRect(dock.band, 16, 16);
    // Opacity of 0xD0: nearly opaque, as the Dock's own material, light or dark with the appearance.
    painter.fillPath(path, dock.dark ? QColor(40, 40, 45, 0xD0) : QColor(240, 240, 245, 0xD0));
    const QColor separator = dock.dark ? QColor(200, 200, 200, 160) : QColor(120, 120, 120, 200);
    const QColor dot = dock.dark ? QColor(230, 230, 230) : QColor(40, 40, 40);
    for (const DockPicture::Item& item : dock.items) {
        const QRectF frame = item.frame;
        if (item.kind == DockItemKind::Separator) {
            // Across the Dock: upright in a bottom Dock, level in a side one.
            const QRectF line = dock.vertical
                ? QRectF(frame.left() + 10, frame.center().y() - 0.5, frame.width() - 20, 1)
                : QRectF(frame.center().x() - 0.5, frame.top() + 10, 1, frame.height() - 20);
            painter.fillRect(line, separator);
            continue;
        }
        if (item.kind == DockItemKind::MinimizedWindow) {
            paintMinimizedWindow(painter, item,
                QRectF(frame.center().x() - dock.iconSize / 2, frame.center().y() - dock.iconSize / 2, dock.iconSize,
                    dock.iconSize),
                dock.dark);
            continue;
        }
        const QImage icon = !item.icon.isNull()
            ? item.icon
            : drawIcon(item.title, item.kind == DockItemKind::Trash ? QColor(140, 140, 150) : QColor(80, 150, 230));
        // The icon leaves room for the running dot on the screen's edge side.
        const QPointF shift = !dock.vertical ? QPointF(0, -3) : QPointF(dock.onLeft ? 3 : -3, 0);
        const QRectF iconRect(frame.center().x() - dock.iconSize / 2 + shift.x(),
            frame.center().y() - dock.iconSize / 2 + shift.y(), dock.iconSize, dock.iconSize);
        painter.drawImage(iconRect, icon);
        if (item.running) {
            painter.setBrush(dot);
            painter.setPen(Qt::NoPen);
            const QPointF at = !dock.vertical ? QPointF(frame.center().x(), frame.bottom() - 4)
                : dock.onLeft                 ? QPointF(frame.left() + 4, frame.center().y())
                                              : QPointF(frame.right() - 4, frame.center().y());
            painter.drawEllipse(at, 2, 2);
        }
    }
}

void SceneRenderer::paintMinimizedWindow(QPainter& painter, const DockPicture::Item& item, const QRectF& box, bool dark)
{
    const QSizeF size = item.window.frame.size();
    // An empty frame returns early, which also keeps the scale below from dividing by zero.
    if (size.isEmpty()) {
        return;
    }
    // The window keeps its proportions inside the icon's square.
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    const QSizeF shown = size * scale;
    painter.save();
    painter.translate(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2);
    painter.scale(scale, scale);
    SceneWindow window = item.window;
    // The translation above already places the window, so its frame moves to the origin for
    // paintWindow.
    window.frame.moveTopLeft(QPointF(0, 0));
    paintWindow(painter, window, dark);
    painter.restore();
    if (!item.icon.isNull()) {
        // The application's icon, when there is one, is a badge 40% of the box wide in the
        // bottom-right corner.
        const double badge = box.width() * 0.4;
        painter.drawImage(QRectF(box.right() - badge, box.bottom() - badge, badge, badge), item.icon);
    }
}

void SceneRenderer::paintWallpaper(QPainter& painter, const QRectF& screen, bool dark, bool menuBar)
{
    QLinearGradient wallpaper(screen.topLeft(), screen.bottomRight());
    wallpaper.setColorAt(0, dark ? QColor(25, 30, 60) : QColor(70, 110, 190));
    wallpaper.setColorAt(1, dark ? QColor(60, 20, 70) : QColor(200, 120, 160));
    painter.fillRect(screen, wallpaper);
    if (!menuBar) {
        return;
    }
    // The menu bar's strip, light or dark with the appearance.
    painter.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 25),
        dark ? QColor(30, 30, 30, 170) : QColor(255, 255, 255, 150));
}

void SceneRenderer::paintLayer(QPainter& painter, const CaptureLayer& layer, double scale, bool shadows)
{
    if (layer.kind == CaptureLayer::Kind::Picture) {
        if (!layer.picture.isNull()) {
            // First the material blurs what lies beneath, then the shadow goes over that, then the
            // picture over both. A null picture paints none of these.
            blurBehind(painter, layer, scale);
            if (shadows && layer.shadow) {
                paintShadow(painter, layer);
            }
            painter.drawImage(layer.bounds, layer.picture);
        }
        return;
    }
    const auto paint = [&](QPainter& target) {
        switch (layer.kind) {
        case CaptureLayer::Kind::ApplicationWindow:
            paintWindow(target, layer.window, layer.dark);
            break;
        case CaptureLayer::Kind::Dock:
            // The Dock is clipped to its layer's bounds, so items outside it are cut off.
            target.setClipRect(layer.bounds, Qt::IntersectClip);
            paintDock(target, layer.dock);
            break;
        case CaptureLayer::Kind::Wallpaper:
            paintWallpaper(target, layer.bounds, layer.dark, layer.menuBar);
            break;
        case CaptureLayer::Kind::Picture:
            break;
        }
    };
    // Fully opaque layers paint straight onto the target. save/restore undoes the Dock's clip and
    // any other state change.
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
        // Scale first, then shift: a point p lands at (p − bounds.topLeft) × scale, matching the
        // outer painter's pixels.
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
    // An opaque description starts from black, and any other starts fully transparent.
    image.fill(description.opaque ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    // After this, a point p maps to pixel (p − rect.topLeft) × scale.
    painter.translate(-rect.topLeft());
    for (const CaptureLayer& layer : description.backToFront) {
        paintLayer(painter, layer, scale, description.shadows);
    }
    // Ends the painter before the image is returned, so no painter stays attached to it.
    painter.end();
    return image;
}

} // namespace platform::sim
