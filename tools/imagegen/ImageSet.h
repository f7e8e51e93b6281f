#pragma once

// The images the build draws into the bundle's resources, grouped by the resource bundle of the kit
// component that shows them ("<bundle>.bundle/<file>"). A component adds its images from a source file of its
// own with one ImageSet object at namespace scope; the generator draws every registered set.

#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <functional>

namespace imagegen {

struct ImageRecipe {
    // With its "@2x" suffix and extension; the suffix gives the pixels per point.
    QString fileName;
    // Size in points.
    QSizeF size;
    // Draws in points into a transparent image of that size, y down.
    std::function<void(QPainter&, const QSizeF&)> draw;
};

class ImageSet {
public:
    ImageSet(QString bundle, QList<ImageRecipe> images);

    const QString& bundle() const { return bundle_; }
    const QList<ImageRecipe>& images() const { return images_; }

    static const QList<const ImageSet*>& all();

private:
    QString bundle_;
    QList<ImageRecipe> images_;
};

} // namespace imagegen
