/*
 * Styles a view through its backing layer. Every setter except the clearing path of
 * setBackgroundColor first turns the layer on and acts only when a layer then exists. Corner
 * rounding clips both the view and the layer, applies an optional corner mask, then the radius.
 * The four-argument setBorder is setBorder followed by setCornerRadius.
 */
#include "PZKit/Foundation/ViewStyle.h"

namespace pz {

namespace {

// Turns the layer on; the layer, when the view has one then.
platform::Layer* backedLayer(platform::View& view)
{
    // Turned on before reading, so a view without a layer gets one whenever the platform provides
    // it.
    view.setWantsLayer(true);
    return view.layer();
}

// Clipping to the bounds, with the masked corners when given, before the radius.
void roundCorners(platform::View& view, double radius, const std::optional<unsigned>& corners)
{
    // The view clips even when no layer comes back.
    view.setClipsToBounds(true);
    if (platform::Layer* layer = backedLayer(view)) {
        layer->setMasksToBounds(true);
        // Without a mask, the layer's masked corners are left as they are.
        if (corners)
            layer->setMaskedCorners(*corners);
        layer->setCornerRadius(radius);
    }
}

} // namespace

std::optional<platform::Color> ViewStyle::backgroundColor(const platform::View& view)
{
    const platform::Layer* layer = view.layer();
    // An invalid colour counts as none, just like a missing layer.
    if (!layer || !layer->backgroundColor().isValid())
        return std::nullopt;
    return platform::Color::fromCGColor(layer->backgroundColor());
}

void ViewStyle::paintBackground(platform::View& view, const platform::Color& color)
{
    if (platform::Layer* layer = backedLayer(view))
        layer->setBackgroundColor(color.cgColor());
}

void ViewStyle::setBackgroundColor(platform::View& view, const std::optional<platform::Color>& color)
{
    // A null colour takes the clearing path, like nullopt.
    if (color && !color->isNull()) {
        paintBackground(view, *color);
        return;
    }
    // A layer may remain after this; its background is set to an invalid colour so
    // backgroundColor() then reports none.
    view.setWantsLayer(false);
    if (platform::Layer* layer = view.layer())
        layer->setBackgroundColor(QColor());
}

void ViewStyle::setBorder(platform::View& view, const platform::Color& color, double width)
{
    if (platform::Layer* layer = backedLayer(view)) {
        layer->setBorderColor(color.cgColor());
        layer->setBorderWidth(width);
    }
}

void ViewStyle::setBorderColor(platform::View& view, const platform::Color& color)
{
    if (platform::Layer* layer = backedLayer(view))
        layer->setBorderColor(color.cgColor());
}

void ViewStyle::setBorderWidth(platform::View& view, double width)
{
    if (platform::Layer* layer = backedLayer(view))
        layer->setBorderWidth(width);
}

void ViewStyle::setCornerRadius(platform::View& view, double radius)
{
    roundCorners(view, radius, std::nullopt);
}

void ViewStyle::setBorder(platform::View& view, const platform::Color& color, double width, double cornerRadius)
{
    // The border goes on first, then clipping and the radius on the same layer.
    setBorder(view, color, width);
    setCornerRadius(view, cornerRadius);
}

void ViewStyle::setCornerRadius(platform::View& view, double radius, unsigned corners)
{
    roundCorners(view, radius, corners);
}

} // namespace pz
