/*
 * Removes or adds subviews, reaches through a view's window to its controllers and screen, and
 * draws a view into an image. Removal goes through the platform's retired-objects list rather than
 * detaching subviews directly.
 */
#include "PZKit/Foundation/ViewHierarchy.h"

#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/Window.h"

namespace pz {

void ViewHierarchy::removeAllSubviews(platform::View& view)
{
    // A copy is taken first, so the loop does not walk a list that shrinks as each subview leaves.
    const QList<platform::View*> subviews = view.subviews();
    for (platform::View* subview : subviews)
        platform::RetiredObjects::takenOutWithApplication().retireFromSuperview(subview);
}

void ViewHierarchy::removeSubviews(platform::View& view, const QMetaObject* type)
{
    if (!type)
        return;
    const QList<platform::View*> subviews = view.subviews();
    for (platform::View* subview : subviews) {
        // inherits also matches the class itself, not only subclasses.
        if (subview->metaObject()->inherits(type))
            platform::RetiredObjects::takenOutWithApplication().retireFromSuperview(subview);
    }
}

void ViewHierarchy::addSubviews(platform::View& view, const QList<platform::View*>& subviews)
{
    for (platform::View* subview : subviews)
        view.addSubview(subview);
}

platform::ViewController* ViewHierarchy::contentViewController(const platform::View& view)
{
    platform::Window* window = view.window();
    // A view outside any window gives null.
    return window ? window->contentViewController() : nullptr;
}

platform::WindowController* ViewHierarchy::windowController(const platform::View& view)
{
    platform::Window* window = view.window();
    return window ? window->windowController() : nullptr;
}

std::optional<platform::Screen> ViewHierarchy::screen(const platform::View& view)
{
    platform::Window* window = view.window();
    if (!window)
        return std::nullopt;
    return window->screen();
}

platform::Image ViewHierarchy::snapshotImage(platform::View& view)
{
    const QRectF bounds = view.bounds();
    // Asks for a bitmap sized for the bounds; a null one returns an empty image before any
    // drawing.
    QImage bitmap = view.bitmapImageRepForCachingDisplay(bounds);
    if (bitmap.isNull())
        return {};
    // The view draws itself and its subviews into the bitmap.
    view.cacheDisplay(bounds, bitmap);
    // Sized to the bounds, with the bitmap as its only representation.
    platform::Image image(bounds.size());
    image.addRepresentation(bitmap);
    return image;
}

} // namespace pz
