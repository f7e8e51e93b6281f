#include "Platform/AppKit/WindowButton.h"

#include "Platform/AppKit/GraphicsContext.h"

namespace platform {

WindowButton::WindowButton(Window::ButtonType type, const QRectF& frame)
    : View(frame)
    , type_(type)
{
    setTag(int(type));
}

void WindowButton::draw(const QRectF&)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    static const QColor colors[] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
    const QRectF box = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    context->painter().setPen(colors[int(type_)].darker(115));
    context->painter().setBrush(colors[int(type_)]);
    context->painter().drawEllipse(box);
}

void WindowButton::mouseUp(const Event&)
{
    Window* win = window();
    if (!win) {
        return;
    }
    switch (type_) {
    case Window::ButtonType::Close:
        win->performClose(this);
        break;
    case Window::ButtonType::Miniaturize:
        win->performMiniaturize(this);
        break;
    case Window::ButtonType::Zoom:
        win->performZoom(this);
        break;
    }
}

} // namespace platform
