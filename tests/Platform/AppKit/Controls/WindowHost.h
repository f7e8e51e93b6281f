#pragma once

// Hosts a view as the content of a borderless window and sends it clicks through the window, as the
// desktop would.

#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include <memory>

namespace controlstest {

class WindowHost {
public:
    // A borderless window cannot become key; a titled one can.
    explicit WindowHost(platform::View* content, platform::StyleMask style = platform::WindowStyle::borderless)
        : window_(std::make_unique<platform::Window>(QRectF(QPointF(0, 0), content->frame().size()), style))
    {
        window_->setReleasedWhenClosed(false);
        window_->setContentView(content);
        window_->makeKeyAndOrderFront();
    }

    platform::Window& window() { return *window_; }

    // A press and release at a point of the view's own coordinates.
    void click(platform::View* view, const QPointF& point, platform::ModifierFlags flags = 0)
    {
        const QPointF location = view->convertTo(point, nullptr);
        send(platform::EventType::LeftMouseDown, location, flags);
        send(platform::EventType::LeftMouseUp, location, flags);
    }
    void send(platform::EventType type, const QPointF& locationInWindow, platform::ModifierFlags flags = 0)
    {
        platform::Event event;
        event.type = type;
        event.locationInWindow = locationInWindow;
        event.modifierFlags = flags;
        event.clickCount = 1;
        window_->sendEvent(event);
    }

private:
    std::unique_ptr<platform::Window> window_;
};

} // namespace controlstest
