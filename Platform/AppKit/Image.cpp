/*
 * Keeps an image as a point size plus pixel bitmaps sorted by width. contentsOfFile joins a 1x
 * file and its @2x sibling, and named looks files up in a process-wide list of search folders.
 * bestRepresentation picks a bitmap for a pixel density, and cgImage, draw and writePNG build on
 * it.
 */
#include "Platform/AppKit/Image.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {
QStringList& searchFolders()
{
    static QStringList folders;
    return folders;
}

double scaleOf(const QImage& image, const QSizeF& points)
{
    // Pixels per point from widths alone; a zero point width counts as 1.
    return points.width() > 0 ? image.width() / points.width() : 1.0;
}
} // namespace

Image::Image(const QSizeF& size)
    : size_(size)
{
}

Image Image::fromQImage(const QImage& image, double scale)
{
    Image result;
    if (image.isNull()) {
        return result;
    }
    QImage copy = image;
    // Sizes are tracked in size_, so the bitmap's own pixel ratio is set to 1; 64 pixels at scale
    // 2 gives 32 points.
    copy.setDevicePixelRatio(1.0);
    result.size_ = QSizeF(image.width() / scale, image.height() / scale);
    result.representations_.append(copy);
    return result;
}

Image Image::contentsOfFile(const QString& path)
{
    QImage base(path);
    const QFileInfo info(path);
    QString retinaPath
        = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
    QImage retina(retinaPath);
    Image result;
    // A file named for a scale ("success@2x.png") is read at that scale, as the platform does.
    static const QRegularExpression scaleSuffix(QStringLiteral("@([1-9])x$"));
    const QRegularExpressionMatch named = scaleSuffix.match(info.completeBaseName());
    // A file named for a scale is read at that scale. Otherwise the plain file is 1x, with the
    // sibling added as a second bitmap. If only the sibling can be read, it is read at 2x. If
    // neither can be read, the result stays null but still takes the name.
    if (!base.isNull() && named.hasMatch()) {
        result = fromQImage(base, named.captured(1).toDouble());
    } else if (!base.isNull()) {
        result = fromQImage(base, 1.0);
        if (!retina.isNull()) {
            result.addRepresentation(retina);
        }
    } else if (!retina.isNull()) {
        result = fromQImage(retina, 2.0);
    }
    result.name_ = info.completeBaseName();
    return result;
}

void Image::addSearchFolder(const QString& folder)
{
    // Duplicates are ignored; named searches the folders in the order they were added, and the
    // first match wins.
    if (!searchFolders().contains(folder)) {
        searchFolders().append(folder);
    }
}

Image Image::named(const QString& name)
{
    for (const QString& folder : searchFolders()) {
        // ".png" is appended unless present. The @2x check lets a folder that holds only the @2x
        // file match, and contentsOfFile then reads that sibling.
        const QString plain = QDir(folder).filePath(name.endsWith(".png") ? name : name + ".png");
        const QString retina = QDir(folder).filePath(QFileInfo(plain).completeBaseName() + "@2x.png");
        if (QFileInfo::exists(plain) || QFileInfo::exists(retina)) {
            Image image = contentsOfFile(plain);
            if (image.isValid()) {
                image.name_ = name;
                return image;
            }
        }
    }
    return {};
}

void Image::addRepresentation(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    QImage copy = image;
    copy.setDevicePixelRatio(1.0);
    // The first bitmap added to a sizeless image sets its size at one point per pixel. Sorting
    // keeps bestRepresentation's smallest-first scan valid.
    if (size_.isEmpty()) {
        size_ = copy.size();
    }
    representations_.append(copy);
    std::sort(representations_.begin(), representations_.end(),
        [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
}

QImage Image::bestRepresentation(double scale) const
{
    if (representations_.isEmpty()) {
        return {};
    }
    // Returns the smallest bitmap that is dense enough, with 0.01 of slack. For 16 points with 16
    // and 32 pixel bitmaps, scale 2 picks the 32 pixel one, and scale 3 finds none and falls back
    // to the largest.
    for (const QImage& image : representations_) {
        if (scaleOf(image, size_) >= scale - 0.01) {
            return image;
        }
    }
    return representations_.last();
}

QImage Image::cgImage(double scale) const
{
    if (!isValid()) {
        return {};
    }
    // When the sizes differ, the chosen bitmap is rescaled to the exact pixel size: 16 points at
    // scale 1.5 picks the 32 pixel bitmap and scales it to 24.
    const QSize pixels = (size_ * scale).toSize();
    QImage best = bestRepresentation(scale);
    if (best.size() == pixels || pixels.isEmpty()) {
        return best;
    }
    return best.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Image Image::tinted(const QColor& color) const
{
    Image result = *this;
    for (QImage& image : result.representations_) {
        QImage tintedImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&tintedImage);
        // SourceIn keeps each pixel's alpha and replaces its colour. The result is no longer a
        // template, so it is not tinted again.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tintedImage.rect(), color);
        painter.end();
        image = tintedImage;
    }
    result.template_ = false;
    return result;
}

void Image::draw(QPainter& painter, const QRectF& rect, double opacity, const QColor& tint) const
{
    if (!isValid() || rect.isEmpty()) {
        return;
    }
    // Density is the device pixel ratio, at least 1, times the larger scale of the painter's
    // transform: a ratio of 2 with no scaling asks for 2.
    const double scale = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0)
        * std::max(std::abs(painter.worldTransform().m11()), std::abs(painter.worldTransform().m22()));
    QImage pixels = bestRepresentation(scale);
    if (template_ && tint.isValid()) {
        pixels = Image::fromQImage(pixels).tinted(tint).representations_.first();
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, pixels);
    painter.restore();
}

void Image::draw(const QRectF& rect, double opacity) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    context->drawUpright(rect, [&](QPainter& painter, const QRectF& r) { draw(painter, r, opacity); });
}

bool Image::writePNG(const QString& path, double scale) const
{
    const QImage image = cgImage(scale);
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace platform
