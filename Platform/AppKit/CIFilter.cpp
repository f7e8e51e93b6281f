#include "Platform/AppKit/CIFilter.h"

#include <algorithm>

namespace platform {

namespace {

const QString colorClamp = QStringLiteral("CIColorClamp");
const QString minComponents = QStringLiteral("inputMinComponents");
const QString maxComponents = QStringLiteral("inputMaxComponents");

QImage clampColors(const QImage& source, const CIVector& low, const CIVector& high)
{
    QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    const double lo[4] = { low.x(), low.y(), low.z(), low.w() };
    const double hi[4] = { high.x(), high.y(), high.z(), high.w() };
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar* px = row + 4 * x;
            double c[4] = { px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, px[3] / 255.0 };
            for (int i = 0; i < 4; ++i) {
                // std::clamp needs lo <= hi; the platform lets the upper bound win.
                c[i] = std::min(std::max(c[i], lo[i]), hi[i]);
                c[i] = std::clamp(c[i], 0.0, 1.0);
                px[i] = uchar(qRound(c[i] * 255.0));
            }
        }
    }
    return image.convertToFormat(source.format());
}

} // namespace

std::shared_ptr<CIFilter> CIFilter::filterWithName(const QString& name)
{
    if (!filterNames().contains(name)) {
        return nullptr;
    }
    return std::shared_ptr<CIFilter>(new CIFilter(name));
}

QStringList CIFilter::filterNames()
{
    return { colorClamp };
}

QStringList CIFilter::inputKeys() const
{
    return { QStringLiteral("inputImage"), minComponents, maxComponents };
}

void CIFilter::setDefaults()
{
    inputs_[minComponents] = QVariant::fromValue(CIVector(0, 0, 0, 0));
    inputs_[maxComponents] = QVariant::fromValue(CIVector(1, 1, 1, 1));
}

void CIFilter::setValue(const QVariant& value, const QString& key)
{
    if ((key == minComponents || key == maxComponents) && value.canConvert<CIVector>()
        && value.metaType() == QMetaType::fromType<CIVector>()) {
        inputs_[key] = value;
    }
}

QImage CIFilter::apply(const QImage& image) const
{
    if (image.isNull()) {
        return image;
    }
    // Unset inputs act as their defaults.
    const CIVector low = inputs_.value(minComponents, QVariant::fromValue(CIVector(0, 0, 0, 0))).value<CIVector>();
    const CIVector high = inputs_.value(maxComponents, QVariant::fromValue(CIVector(1, 1, 1, 1))).value<CIVector>();
    return clampColors(image, low, high);
}

} // namespace platform
