#pragma once

// Subview bookkeeping for a view, what its window holds (controllers, screen), and a snapshot image.

#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/View.h"

#include <QList>

#include <optional>

namespace platform {
class ViewController;
class WindowController;
} // namespace platform

namespace pz {

class ViewHierarchy {
public:
    ViewHierarchy() = delete;

    static void removeAllSubviews(platform::View& view);
    // Each subview that is of the class (or a subclass) leaves the view; a null class does nothing.
    static void removeSubviews(platform::View& view, const QMetaObject* type);
    template <class T> static void removeSubviews(platform::View& view) { removeSubviews(view, &T::staticMetaObject); }
    // Added in list order, so the last one is in front.
    static void addSubviews(platform::View& view, const QList<platform::View*>& subviews);

    // The view's window's content view controller, window controller and screen; nothing without a window.
    static platform::ViewController* contentViewController(const platform::View& view);
    static platform::WindowController* windowController(const platform::View& view);
    static std::optional<platform::Screen> screen(const platform::View& view);

    // The view and its subviews drawn into an image of the bounds' size; a null image when the view
    // cannot give a bitmap.
    static platform::Image snapshotImage(platform::View& view);
};

} // namespace pz
