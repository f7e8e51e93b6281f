#pragma once

// How the simulated desktop names its Accessibility elements: a kind in the top byte, an id below it.

#include <QtGlobal>

namespace platform::sim {

enum class ElementKind : quint8 {
    Invalid = 0,
    SystemWide,
    Application,
    Window,
    CloseButton,
    MinimizeButton,
    FullScreenButton,
    ZoomButton,
    MenuBar,
    MenuBarItem,
    Menu,
    Submenu,
    MenuItem,
    DockList,
    DockItem,
    ToolWindow,
    Desktop,
};

struct ElementHandle {
    static constexpr quint64 encode(ElementKind kind, quint64 id)
    {
        return (quint64(kind) << 56) | (id & 0x00ffffffffffffffull);
    }
    static constexpr ElementKind kind(quint64 handle) { return ElementKind(handle >> 56); }
    static constexpr quint64 id(quint64 handle) { return handle & 0x00ffffffffffffffull; }
};

} // namespace platform::sim
