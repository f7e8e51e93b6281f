#include "PZKit/Foundation/ImageViewAspectFill.h"

#include "PZKit/Foundation/Async.h"

#include "Platform/AppKit/Window.h"

#include <QPainter>
#include <QPointer>

#include <cmath>
#include <memory>

namespace pz {

namespace {

// Images are values that share their pixels: the same pixels mean the same image.
bool samePixels(const platform::Image& a, const platform::Image& b)
{
    if (a.size() != b.size() || a.representations().size() != b.representations().size())
        return false;
    for (qsizetype i = 0; i < a.representations().size(); ++i)
        if (a.representations()[i].cacheKey() != b.representations()[i].cacheKey())
            return false;
    return true;
}

} // namespace

QRectF ImageViewAspectFill::cropRect(const QSizeF& imageSize, const QSizeF& viewSize)
{
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double vw = viewSize.width();
    const double vh = viewSize.height();
    // A relatively wider image loses its sides, a taller one its top and bottom.
    const QSizeF crop = vw / vh < iw / ih ? QSizeF(ih * vw / vh, ih) : QSizeF(iw, iw * vh / vw);
    return QRectF(QPointF((iw - crop.width()) * 0.5, (ih - crop.height()) * 0.5), crop);
}

void ImageViewAspectFill::aspectFillImage(platform::ImageView& view)
{
    const platform::Image original = view.image();
    const QSizeF imageSize = original.size();
    const QSizeF viewSize = view.frame().size();
    if (!original.isValid() || imageSize.width() <= 0 || imageSize.height() <= 0 || viewSize.width() <= 0
        || viewSize.height() <= 0)
        return;
    const QRectF crop = cropRect(imageSize, viewSize);
    const double scale = view.window() ? view.window()->backingScaleFactor() : 1.0;

    auto result = std::make_shared<platform::Image>();
    Async::asyncGlobal(
        QualityOfService::Default,
        [original, crop, viewSize, scale, result] {
            // The largest representation keeps the most detail; the crop is mapped onto its pixels, top down.
            const QImage source = original.representations().last();
            const double sx = source.width() / original.size().width();
            const double sy = source.height() / original.size().height();
            const QRectF sourceRect(
                crop.x() * sx, (original.size().height() - crop.bottom()) * sy, crop.width() * sx, crop.height() * sy);
            QImage canvas(QSize(int(std::ceil(viewSize.width() * scale)), int(std::ceil(viewSize.height() * scale))),
                QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(canvas.size())), source, sourceRect);
            painter.end();
            *result = platform::Image::fromQImage(canvas, scale);
            result->setSize(viewSize);
        },
        [target = QPointer<platform::ImageView>(&view), original, result] {
            // A view that went, or was given another image meanwhile, keeps what it shows now.
            if (target && samePixels(target->image(), original))
                target->setImage(*result);
        });
}

} // namespace pz
