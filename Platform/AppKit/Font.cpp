/*
 * Builds fonts from a point size and a platform weight: the weight is bucketed into a Qt weight
 * and the size is scaled before it reaches Qt. Metrics and string sizes are read back from the
 * stored QFont through QFontMetricsF.
 */
#include "Platform/AppKit/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace platform {

QFont::Weight Font::qtWeight(double weight)
{
    if (weight <= -0.7)
        return QFont::ExtraLight;
    if (weight <= -0.5)
        return QFont::Thin;
    if (weight <= -0.2)
        return QFont::Light;
    if (weight < 0.2)
        return QFont::Normal;
    if (weight < 0.27)
        return QFont::Medium;
    if (weight < 0.35)
        return QFont::DemiBold;
    if (weight < 0.5)
        return QFont::Bold;
    if (weight < 0.6)
        return QFont::ExtraBold;
    return QFont::Black;
}

namespace {
// Sizes are set in pixels so that a point is a view unit on every device.
void applySize(QFont& font, double size)
{
    font.setPixelSize(1); // reset any point size
    // Scales by 72/96 before it becomes Qt's point size, so the default 13 becomes 9.75.
    font.setPointSizeF(size * 72.0 / 96.0);
}
} // namespace

Font Font::systemFont(double size, double weight)
{
    Font font;
    if (size <= 0) {
        size = systemFontSize();
    }
    font.size_ = size;
    font.weight_ = weight;
    font.font_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.font_.setWeight(qtWeight(weight));
    applySize(font.font_, size);
    font.font_.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Font Font::monospacedDigitSystemFont(double size, double weight)
{
    Font font = systemFont(size, weight);
    font.font_.setStyleHint(QFont::Monospace);
    return font;
}

Font Font::named(const QString& family, double size)
{
    // The match ignores case; an unknown family returns the default font, whose zero size makes
    // isNull true.
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        return {};
    }
    Font font;
    font.size_ = size > 0 ? size : systemFontSize();
    font.font_ = QFont(family);
    applySize(font.font_, font.size_);
    return font;
}

double Font::ascender() const
{
    return QFontMetricsF(font_).ascent();
}
double Font::descender() const
{
    return -QFontMetricsF(font_).descent();
}
double Font::lineHeight() const
{
    return QFontMetricsF(font_).height();
}

QSizeF Font::sizeOfString(const QString& text) const
{
    QFontMetricsF metrics(font_);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

} // namespace platform
