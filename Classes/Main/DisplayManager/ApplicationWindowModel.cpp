#include "Main/DisplayManager/ApplicationWindowModel.h"

#include <algorithm>
#include <cmath>

QSizeF ApplicationWindowModel::screenshotSize(const QSizeF& windowSize, const QSizeF& previewSize,
                                              WindowDisplayMode mode)
{
    if (mode == WindowDisplayMode::fill || mode == WindowDisplayMode::stretch)
        return previewSize;
    const double wW = windowSize.width(), wH = windowSize.height();
    const double sW = previewSize.width(), sH = previewSize.height();
    if (wW / sW > wH / sH)
        return QSizeF(sW, wH / wW * sW);
    return QSizeF(wW / wH * sH, sH);
}

namespace {

// The centre rectangle of a W x H image with the ratio width / height; empty when there is none.
QRect cropRect(const QImage& image, double aspectRatio)
{
    const double W = image.width(), H = image.height();
    if (W <= 0 || H <= 0 || !(aspectRatio > 0))
        return {};
    QRectF crop;
    if (W / H > aspectRatio)
        crop = QRectF((W - H * aspectRatio) / 2, 0, H * aspectRatio, H);
    else
        crop = QRectF(0, (H - W / aspectRatio) / 2, W, W / aspectRatio);
    return crop.toRect().intersected(image.rect());
}

// A view of part of an image without copying its pixels; valid while the image lives.
QImage subImage(const QImage& image, const QRect& rect)
{
    const uchar* start = image.constBits() + qsizetype(rect.y()) * image.bytesPerLine()
                         + qsizetype(rect.x()) * (image.depth() / 8);
    return QImage(start, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

} // namespace

QImage ApplicationWindowModel::cropImage(const QImage& image, double aspectRatio)
{
    const QRect rect = cropRect(image, aspectRatio);
    return rect.isEmpty() ? QImage() : image.copy(rect);
}

QImage ApplicationWindowModel::previewPixels(const QImage& capture, WindowDisplayMode mode, const QSizeF& targetSize,
                                             double backingScale)
{
    QRect rect = capture.rect();
    if (mode == WindowDisplayMode::fill && targetSize.height() > 0) {
        const QRect crop = cropRect(capture, targetSize.width() / targetSize.height());
        if (!crop.isEmpty())
            rect = crop;
    }
    const double scale = backingScale > 0 ? backingScale : 1.0;
    // A hair below whole pixels, so that float noise does not add a pixel row.
    const int maxWidth = std::max(1, int(std::ceil(targetSize.width() * scale - 1e-6)));
    const int maxHeight = std::max(1, int(std::ceil(targetSize.height() * scale - 1e-6)));
    const int width = std::min(rect.width(), maxWidth);
    const int height = std::min(rect.height(), maxHeight);
    if (width == rect.width() && height == rect.height())
        return rect == capture.rect() ? capture : capture.copy(rect);
    // Scaling reads the crop in place and writes a new, small image; the capture's pixels are not copied.
    const bool direct = capture.depth() % 8 == 0 && rect != capture.rect();
    const QImage source = direct ? subImage(capture, rect) : (rect == capture.rect() ? capture : capture.copy(rect));
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
