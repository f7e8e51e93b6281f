// Draws the kit's images into a bundle's resources folder: velmo-imagegen <Contents/Resources folder>.
// A file is written only when its pixels change, so that an unchanged image keeps its time stamp.

#include "ImageSet.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>

namespace {

double scaleOf(const QString& fileName)
{
    static const QRegularExpression suffix(QStringLiteral("@(\\d)x\\.[^.]+$"));
    const QRegularExpressionMatch match = suffix.match(fileName);
    return match.hasMatch() ? match.captured(1).toDouble() : 1.0;
}

QImage render(const imagegen::ImageRecipe& recipe)
{
    const double scale = scaleOf(recipe.fileName);
    QImage image((recipe.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    recipe.draw(painter, recipe.size);
    painter.end();
    // 72 points per inch at 1x.
    const int dotsPerMeter = qRound(72.0 * scale / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

bool sameImage(const QString& path, const QImage& image)
{
    QImage existing(path);
    return !existing.isNull() && existing.convertToFormat(image.format()) == image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-imagegen <resources folder>\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    for (const imagegen::ImageSet* set : imagegen::ImageSet::all()) {
        const QString folder = resources + u'/' + set->bundle() + QStringLiteral(".bundle");
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "velmo-imagegen: cannot make %s\n", qPrintable(folder));
            ++failures;
            continue;
        }
        for (const imagegen::ImageRecipe& recipe : set->images()) {
            const QString path = folder + u'/' + recipe.fileName;
            const QImage image = render(recipe);
            if (sameImage(path, image))
                continue;
            if (!image.save(path, "PNG")) {
                std::fprintf(stderr, "velmo-imagegen: cannot write %s\n", qPrintable(path));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
