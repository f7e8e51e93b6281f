#include "PZKit/Foundation/SmoothCorners.h"

#include "PZKit/Foundation/NSViewCornerBezierPath.h"

#include "Platform/Foundation/ProcessInfo.h"

namespace pz {

namespace {

const char radiiKey = 0;
const char maskLayerKey = 0;
const char borderLayerKey = 0;
// Set once the hooks are in; main thread only, like every view.
bool installed = false;

using LayerRef = std::shared_ptr<platform::ShapeLayer>;

LayerRef stored(platform::View& view, const char& key)
{
    const LayerRef* layer = view.attachments().get<LayerRef>(&key);
    return layer ? *layer : nullptr;
}

} // namespace

void SmoothCorners::installHooks()
{
    if (installed)
        return;
    using Hook = platform::View::Hook;
    for (Hook point : { Hook::FrameSizeChanged, Hook::Layout, Hook::WillDraw })
        platform::View::addHook(point, updateSmoothCornerMask);
    installed = true;
}

bool SmoothCorners::hooksInstalled()
{
    return installed;
}

std::optional<NSViewMaskCorner> SmoothCorners::corners(platform::View& view)
{
    const NSViewMaskCorner* radii = view.attachments().get<NSViewMaskCorner>(&radiiKey);
    return radii ? std::optional(*radii) : std::nullopt;
}

LayerRef SmoothCorners::maskLayer(platform::View& view)
{
    return stored(view, maskLayerKey);
}
LayerRef SmoothCorners::borderLayer(platform::View& view)
{
    return stored(view, borderLayerKey);
}

void SmoothCorners::setSmoothCorners(platform::View& view, const NSViewMaskCorner& radii)
{
    if (radii.topLeft > 0 || radii.topRight > 0 || radii.bottomRight > 0 || radii.bottomLeft > 0) {
        installHooks();
        view.setWantsLayer(true);
        view.attachments().set(&radiiKey, radii);
        if (!maskLayer(view))
            view.attachments().set(&maskLayerKey, platform::ShapeLayer::make());
    } else {
        view.attachments().remove(&radiiKey);
        view.attachments().remove(&maskLayerKey);
        if (platform::Layer* layer = view.layer())
            layer->setMask(nullptr);
    }
    view.setNeedsLayout(true);
}

void SmoothCorners::setSmoothCorners(platform::View& view, double radius)
{
    setSmoothCorners(view, NSViewMaskCorner { radius, radius, radius, radius });
}

void SmoothCorners::setSmoothBorder(platform::View& view, const platform::Color& color, double width)
{
    if (width > 0) {
        installHooks();
        view.setWantsLayer(true);
        LayerRef border = borderLayer(view);
        if (!border) {
            border = platform::ShapeLayer::make();
            view.attachments().set(&borderLayerKey, border);
        }
        border->setLineWidth(width * 2);
        border->setStrokeColor(color.cgColor());
    } else if (LayerRef border = borderLayer(view)) {
        border->removeFromSuperlayer();
        view.attachments().remove(&borderLayerKey);
    }
    view.setNeedsLayout(true);
}

void SmoothCorners::updateSmoothCornerMask(platform::View& view)
{
    platform::Layer* layer = view.layer();
    if (!layer)
        return;
    // Every view of the process passes here: one layer read and one attachment read for those without corners.
    const LayerRef mask = maskLayer(view);
    if (!mask)
        return;
    const auto radii = corners(view);
    if (!radii)
        return;
    mask->setFrame(layer->bounds());
    const NSViewCornerBezierPath outline = NSViewCornerBezierPath::smoothCornerPath(
        mask->bounds(), radii->topLeft, radii->topRight, radii->bottomRight, radii->bottomLeft);
    // Before macOS 14 the platform's path had no conversion of its own.
    const bool ownConversion = platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 14, 0, 0 });
    mask->setPath(ownConversion ? outline.painterPath() : outline.cgPathValue());
    if (layer->mask() != mask)
        layer->setMask(mask);
    if (const LayerRef border = borderLayer(view)) {
        border->setFrame(layer->bounds());
        border->setFillColor(platform::Color::clearColor().cgColor());
        border->setPath(mask->path());
        if (border->superlayer() != layer)
            layer->insertSublayer(border, 0);
    }
}

} // namespace pz
