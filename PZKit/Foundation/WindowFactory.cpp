#include "PZKit/Foundation/WindowFactory.h"

#include "Platform/AppKit/View.h"

namespace pz {

platform::Window* WindowFactory::transparentWindow()
{
    using namespace platform::WindowStyle;
    auto* window = new platform::Window(QRectF(0, 0, 0, 0), titled | closable | miniaturizable | fullSizeContentView,
        platform::Window::BackingStoreType::Buffered, true);
    window->setTitlebarAppearsTransparent(true);
    using Button = platform::Window::ButtonType;
    for (Button type : { Button::Miniaturize, Button::Close, Button::Zoom }) {
        if (platform::View* button = window->standardWindowButton(type))
            button->setHidden(true);
    }
    window->setBackgroundColor(platform::Color::clearColor());
    window->setOpaque(false);
    window->setMovableByWindowBackground(true);
    return window;
}

} // namespace pz
