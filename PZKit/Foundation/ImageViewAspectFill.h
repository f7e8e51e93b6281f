#pragma once

// Crops an image view's image to the view's aspect ratio, centred, so that it fills the view without
// distortion. The drawing runs on the thread pool; the result replaces the image on the main queue, only
// while the view still exists and still shows the image it was drawn from.

#include "Platform/AppKit/ImageView.h"

#include <QRectF>
#include <QSizeF>

namespace pz {

class ImageViewAspectFill {
public:
    ImageViewAspectFill() = delete;

    // Nothing without an image or with an empty image or view size.
    static void aspectFillImage(platform::ImageView& view);

    // The part of an image of `imageSize` that has the aspect of `viewSize`, centred, in the image's
    // bottom-left coordinates.
    static QRectF cropRect(const QSizeF& imageSize, const QSizeF& viewSize);
};

} // namespace pz
