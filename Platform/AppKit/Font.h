#pragma once

// A font (NSFont): the system font by size in points and weight, or a named family. One point is one unit
// of view coordinates, whatever the device's dots per inch.

#include <QFont>
#include <QSizeF>
#include <QString>

namespace platform {

// The platform's font weights (NSFont.Weight).
namespace FontWeight {
constexpr double ultraLight = -0.8;
constexpr double thin = -0.6;
constexpr double light = -0.4;
constexpr double regular = 0.0;
constexpr double medium = 0.23;
constexpr double semibold = 0.3;
constexpr double bold = 0.4;
constexpr double heavy = 0.56;
constexpr double black = 0.62;
} // namespace FontWeight

class Font {
public:
    Font() = default; // null
    static Font systemFont(double size, double weight = FontWeight::regular);
    static Font boldSystemFont(double size) { return systemFont(size, FontWeight::bold); }
    static Font monospacedDigitSystemFont(double size, double weight = FontWeight::regular);
    // A font of a named family; null when the family is unknown.
    static Font named(const QString& family, double size);
    // The platform's default sizes.
    static double systemFontSize() { return 13.0; }
    static double smallSystemFontSize() { return 11.0; }

    bool isNull() const { return size_ <= 0; }
    double pointSize() const { return size_; }
    double weight() const { return weight_; }
    QString familyName() const { return font_.family(); }

    // The Qt font that draws this one at one point per view unit.
    const QFont& qFont() const { return font_; }

    // Line metrics in points.
    double ascender() const;
    double descender() const; // negative, as on the platform
    double lineHeight() const;
    // The size of a single line of text.
    QSizeF sizeOfString(const QString& text) const;

    bool operator==(const Font& other) const { return size_ == other.size_ && font_ == other.font_; }

private:
    static QFont::Weight qtWeight(double weight);
    double size_ = 0;
    double weight_ = 0;
    QFont font_;
};

} // namespace platform
