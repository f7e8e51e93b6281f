/*
 * Builds panels whose default is a titled, closable, resizable window that is not released when
 * closed; the floating switch also picks the window's level.
 */
#include "Platform/AppKit/Panel.h"

namespace platform {

Panel::Panel()
    : Panel(QRectF(), WindowStyle::titled | WindowStyle::closable | WindowStyle::resizable)
{
}

Panel::Panel(const QRectF& contentRect, StyleMask style, BackingStoreType backing, bool defer)
    : Window(contentRect, style, backing, defer)
{
    setReleasedWhenClosed(false);
}

void Panel::setFloatingPanel(bool on)
{
    floating_ = on;
    setLevel(on ? WindowLevel::floating : WindowLevel::normal);
}

} // namespace platform
