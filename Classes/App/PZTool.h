#pragma once

// Class functions that tie the tool to the Dock and the screen: the flip between bottom-left and top-left
// screen coordinates, the Dock's orientation, and the Dock's thickness measured on an image of its window.

#include "App/DockPosition.h"

#include "Platform/Desktop/WindowImage.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>

class PZTool {
public:
    PZTool() = delete;

    // The rectangle of the Dock's visible content in the window's top-left-origin bounds; the zero
    // rectangle when none is found. The image is the window server's capture of the Dock's window:
    // 32-bit words with the opacity in the most significant byte, rows possibly padded.
    static QRectF dockContentRect(const platform::WindowImage& image, const QRectF& bounds);
    // The same on raw pixel data, as the window server hands it over.
    static QRectF dockContentRect(int width, int height, const QByteArray& data, const QRectF& bounds);
    // The Dock's thickness in points (its content's height when horizontal, else its width); 0 when it
    // cannot be measured.
    static double dockThickness(bool isHorizontal);
    // (x, primary screen height - y): converts in both directions between the two coordinate systems.
    static QPointF flip(const QPointF& point);
    // Where the Dock sits, from the Dock's orientation code.
    static DockPosition dockPosition();
};
