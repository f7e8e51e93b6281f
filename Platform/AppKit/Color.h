#pragma once

// A colour (NSColor): calibrated RGB or white components, a catalog colour of the platform, or a dynamic colour
// that a provider resolves per appearance. A value; the null colour stands for "no colour" (nil).

#include "Platform/AppKit/Appearance.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Color {
public:
    using Provider = std::function<Color(const Appearance&)>;

    Color() = default; // null
    // From a Qt colour (the platform's colour from a CGColor).
    Color(const QColor& color);

    static Color calibratedRGB(double red, double green, double blue, double alpha = 1.0);
    static Color white(double white, double alpha = 1.0); // colorWithWhite:alpha:
    static Color fromCGColor(const QColor& color) { return Color(color); }
    // A colour whose provider picks its value for the appearance being drawn.
    static Color dynamic(Provider provider, QString name = {});

    // Catalog colours.
    static Color whiteColor();
    static Color blackColor();
    static Color clearColor();
    static Color grayColor();
    static Color darkGrayColor();
    static Color lightGrayColor();
    static Color redColor();
    static Color greenColor();
    static Color orangeColor();
    static Color yellowColor();
    static Color blueColor();
    static Color systemBlueColor();
    static Color controlAccentColor();
    static Color labelColor();
    static Color secondaryLabelColor();
    static Color placeholderTextColor();
    static Color textColor();
    static Color controlTextColor();
    static Color windowBackgroundColor();
    static Color controlBackgroundColor();
    static Color separatorColor();
    // A catalog colour by its name ("systemBlueColor", ...); null for an unknown name.
    static Color named(const QString& name);

    bool isNull() const { return !provider_ && !value_.isValid(); }
    bool isDynamic() const { return bool(provider_); }
    const QString& name() const { return name_; }

    // The colour's components for an appearance (a dynamic colour asks its provider; others ignore it).
    QColor resolved(const Appearance& appearance) const;
    // For the application's current appearance.
    QColor qColor() const;
    // The platform's CGColor: the value for the current appearance.
    QColor cgColor() const { return qColor(); }

    double redComponent() const { return qColor().redF(); }
    double greenComponent() const { return qColor().greenF(); }
    double blueComponent() const { return qColor().blueF(); }
    double alphaComponent() const { return qColor().alphaF(); }
    Color withAlphaComponent(double alpha) const;

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

private:
    QColor value_;
    std::shared_ptr<Provider> provider_;
    QString name_;
};

} // namespace platform
