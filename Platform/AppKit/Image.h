#pragma once

// An image (NSImage): a size in points and one or more pixel representations (for 1x, 2x, ...), read from PNG
// files (a "name@2x.png" beside "name.png" joins as the 2x representation) or made from drawings. Template
// images are masks tinted with a colour where they are used. A value with shared pixels; null is "no image".

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;

namespace platform {

class Color;

class Image {
public:
    Image() = default;
    // An empty image of that size in points (for drawing into).
    explicit Image(const QSizeF& size);
    // One representation of the given scale (pixels per point).
    static Image fromQImage(const QImage& image, double scale = 1.0);
    // A PNG file, with its "@2x" sibling when there is one; null when the file cannot be read.
    static Image contentsOfFile(const QString& path);
    // A named image from the folders registered with addSearchFolder (the bundle's resources); null when none.
    static Image named(const QString& name);
    static void addSearchFolder(const QString& folder);

    bool isNull() const { return representations_.isEmpty() && size_.isEmpty(); }
    bool isValid() const { return !representations_.isEmpty(); }
    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }
    const QString& name() const { return name_; }

    bool isTemplate() const { return template_; }
    void setTemplate(bool on) { template_ = on; }

    // Pixel representations, smallest first.
    const QList<QImage>& representations() const { return representations_; }
    void addRepresentation(const QImage& image);
    // The representation that suits `scale` pixels per point best.
    QImage bestRepresentation(double scale) const;
    // The image at `scale` as one bitmap (CGImage); empty for a null image.
    QImage cgImage(double scale = 1.0) const;
    // A copy whose opaque pixels take the colour (how template images are shown).
    Image tinted(const QColor& color) const;

    // Draws into `rect` of the painter, upright in view coordinates where y points down; template images are
    // tinted with `tint` when it is valid.
    void draw(QPainter& painter, const QRectF& rect, double opacity = 1.0, const QColor& tint = {}) const;
    // Draws into the current graphics context, upright in flipped and unflipped views alike.
    void draw(const QRectF& rect, double opacity = 1.0) const;

    bool writePNG(const QString& path, double scale = 1.0) const;

private:
    QSizeF size_;
    QList<QImage> representations_;
    bool template_ = false;
    QString name_;
};

} // namespace platform
