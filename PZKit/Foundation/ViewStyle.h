#pragma once

// Layer-backed looks of a view: background colour, border, corner radius with masked corners.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/View.h"

#include <optional>

namespace pz {

class ViewStyle {
public:
    ViewStyle() = delete;

    // The layer's background colour; nothing without a layer or a colour.
    static std::optional<platform::Color> backgroundColor(const platform::View& view);
    // A colour turns the layer on and paints it; nothing turns the layer off and clears a remaining one.
    static void setBackgroundColor(platform::View& view, const std::optional<platform::Color>& color);
    // A new view of the class, layer-backed with the colour as background. The caller owns it.
    template <class T = platform::View> static T* makeWithBackgroundColor(const platform::Color& color)
    {
        T* view = new T();
        paintBackground(*view, color);
        return view;
    }

    static void setBorder(platform::View& view, const platform::Color& color, double width);
    static void setBorderColor(platform::View& view, const platform::Color& color);
    static void setBorderWidth(platform::View& view, double width);
    // Clips to the bounds and rounds every corner of the layer.
    static void setCornerRadius(platform::View& view, double radius);
    static void setBorder(platform::View& view, const platform::Color& color, double width, double cornerRadius);
    // Only the corners in the mask (platform::CornerMask) are rounded.
    static void setCornerRadius(platform::View& view, double radius, unsigned corners);

private:
    static void paintBackground(platform::View& view, const platform::Color& color);
};

} // namespace pz
