#pragma once

// One window of another running application, seen through Accessibility: its title, icon, capabilities and
// screenshot, and the operations on it (quit, close, minimise, full screen, bring to front).

#include "Main/DisplayManager/WindowDisplayMode.h"

#include <QImage>
#include <QSizeF>

class ApplicationWindowModel {
public:
    // Size of the screenshot in points: the preview size for fill and stretch, the window's aspect fitted
    // into the preview for the fit modes (equal ratios take the height branch).
    static QSizeF screenshotSize(const QSizeF& windowSize, const QSizeF& previewSize, WindowDisplayMode mode);
    // The centre of the image cut to the ratio width / height; null for an empty image or a ratio not above 0.
    static QImage cropImage(const QImage& image, double aspectRatio);
    // The pixels a preview keeps of a capture: cropped to the target's ratio for fill, then scaled down
    // smoothly to at most the target size times the backing scale; never scaled up.
    static QImage previewPixels(const QImage& capture, WindowDisplayMode mode, const QSizeF& targetSize,
                                double backingScale);
};
