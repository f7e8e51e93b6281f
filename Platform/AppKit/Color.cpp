#include "Platform/AppKit/Color.h"

#include "Platform/AppKit/Application.h"

#include <QHash>

namespace platform {

Color::Color(const QColor& color)
    : value_(color)
{
}

Color Color::calibratedRGB(double red, double green, double blue, double alpha)
{
    return Color(QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)));
}

Color Color::white(double white, double alpha)
{
    return calibratedRGB(white, white, white, alpha);
}

Color Color::dynamic(Provider provider, QString name)
{
    Color color;
    color.provider_ = std::make_shared<Provider>(std::move(provider));
    color.name_ = std::move(name);
    return color;
}

namespace {
Color catalog(const QString& name, const QColor& light, const QColor& dark)
{
    Color color = Color::dynamic(
        [light, dark](const Appearance& appearance) { return Color(appearance.isDark() ? dark : light); }, name);
    return color;
}
Color fixed(const QString& name, const QColor& value)
{
    return catalog(name, value, value);
}
} // namespace

Color Color::whiteColor()
{
    return fixed("whiteColor", QColor(255, 255, 255));
}
Color Color::blackColor()
{
    return fixed("blackColor", QColor(0, 0, 0));
}
Color Color::clearColor()
{
    return fixed("clearColor", QColor(0, 0, 0, 0));
}
Color Color::grayColor()
{
    return fixed("grayColor", QColor(128, 128, 128));
}
Color Color::darkGrayColor()
{
    return fixed("darkGrayColor", QColor(85, 85, 85));
}
Color Color::lightGrayColor()
{
    return fixed("lightGrayColor", QColor(170, 170, 170));
}
Color Color::redColor()
{
    return fixed("redColor", QColor(255, 0, 0));
}
Color Color::greenColor()
{
    return fixed("greenColor", QColor(0, 255, 0));
}
Color Color::orangeColor()
{
    return fixed("orangeColor", QColor(255, 128, 0));
}
Color Color::yellowColor()
{
    return fixed("yellowColor", QColor(255, 255, 0));
}
Color Color::blueColor()
{
    return fixed("blueColor", QColor(0, 0, 255));
}
Color Color::systemBlueColor()
{
    return catalog("systemBlueColor", QColor(0, 122, 255), QColor(10, 132, 255));
}
Color Color::controlAccentColor()
{
    return catalog("controlAccentColor", QColor(0, 122, 255), QColor(10, 132, 255));
}
Color Color::labelColor()
{
    return catalog("labelColor", QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}
Color Color::secondaryLabelColor()
{
    return catalog("secondaryLabelColor", QColor(0, 0, 0, 128), QColor(255, 255, 255, 140));
}
Color Color::placeholderTextColor()
{
    return catalog("placeholderTextColor", QColor(0, 0, 0, 64), QColor(255, 255, 255, 64));
}
Color Color::textColor()
{
    return catalog("textColor", QColor(0, 0, 0), QColor(255, 255, 255));
}
Color Color::controlTextColor()
{
    return catalog("controlTextColor", QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}
Color Color::windowBackgroundColor()
{
    return catalog("windowBackgroundColor", QColor(236, 236, 236), QColor(50, 50, 50));
}
Color Color::controlBackgroundColor()
{
    return catalog("controlBackgroundColor", QColor(255, 255, 255), QColor(30, 30, 30));
}
Color Color::separatorColor()
{
    return catalog("separatorColor", QColor(0, 0, 0, 26), QColor(255, 255, 255, 26));
}

Color Color::named(const QString& name)
{
    static const QHash<QString, Color (*)()> table {
        { "whiteColor", &Color::whiteColor },
        { "blackColor", &Color::blackColor },
        { "clearColor", &Color::clearColor },
        { "grayColor", &Color::grayColor },
        { "darkGrayColor", &Color::darkGrayColor },
        { "lightGrayColor", &Color::lightGrayColor },
        { "redColor", &Color::redColor },
        { "greenColor", &Color::greenColor },
        { "orangeColor", &Color::orangeColor },
        { "yellowColor", &Color::yellowColor },
        { "blueColor", &Color::blueColor },
        { "systemBlueColor", &Color::systemBlueColor },
        { "controlAccentColor", &Color::controlAccentColor },
        { "labelColor", &Color::labelColor },
        { "secondaryLabelColor", &Color::secondaryLabelColor },
        { "textColor", &Color::textColor },
        { "controlTextColor", &Color::controlTextColor },
        { "windowBackgroundColor", &Color::windowBackgroundColor },
        { "controlBackgroundColor", &Color::controlBackgroundColor },
        { "separatorColor", &Color::separatorColor },
    };
    auto it = table.find(name);
    return it == table.end() ? Color() : (*it)();
}

QColor Color::resolved(const Appearance& appearance) const
{
    if (provider_) {
        return (*provider_)(appearance.isNull() ? Appearance::aqua() : appearance).resolved(appearance);
    }
    return value_;
}

QColor Color::qColor() const
{
    return resolved(Application::shared().effectiveAppearance());
}

Color Color::withAlphaComponent(double alpha) const
{
    if (isNull()) {
        return {};
    }
    if (!provider_) {
        QColor c = value_;
        c.setAlphaF(float(alpha));
        return Color(c);
    }
    Color base = *this;
    return dynamic([base, alpha](const Appearance& appearance) {
        QColor c = base.resolved(appearance);
        c.setAlphaF(float(alpha));
        return Color(c);
    });
}

bool Color::operator==(const Color& other) const
{
    if (provider_ || other.provider_) {
        return provider_ == other.provider_ || (!name_.isEmpty() && name_ == other.name_);
    }
    return value_ == other.value_;
}

} // namespace platform
