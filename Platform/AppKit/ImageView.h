#pragma once

// Shows an image (NSImageView): aligned and scaled in its bounds with the platform's alignment and scaling
// values; template images are tinted with the content tint colour, or the label colour of the appearance.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/View.h"

namespace platform {

enum class ImageAlignment : int {
    Center = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    Left = 4,
    Bottom = 5,
    BottomLeft = 6,
    BottomRight = 7,
    Right = 8,
};

enum class ImageScaling : int {
    ProportionallyDown = 0,
    AxesIndependently = 1,
    None = 2,
    ProportionallyUpOrDown = 3,
};

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const QRectF& frame = {});
    static ImageView* withImage(const Image& image);

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    ImageAlignment imageAlignment() const { return alignment_; }
    void setImageAlignment(ImageAlignment alignment);
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling scaling);
    const Color& contentTintColor() const { return tint_; }
    void setContentTintColor(const Color& color);
    bool isEditable() const { return false; }

    // Where the image is drawn in bounds of that size, top-left origin (y down).
    static QRectF imageRect(
        const QSizeF& bounds, const QSizeF& imageSize, ImageAlignment alignment, ImageScaling scaling);

    QSizeF intrinsicContentSize() const;

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    Image image_;
    ImageAlignment alignment_ = ImageAlignment::Center;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
    Color tint_;
};

} // namespace platform
