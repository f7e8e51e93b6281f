#pragma once

// One of the tool's own windows as the simulated desktop sees it: where it is, its level and title, and how
// to draw it. The application framework layer supplies them.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform::sim {

struct ToolWindow {
    quint32 windowNumber = 0;
    QRectF frame; // top-left-origin points
    int level = 0;
    QString title;
    bool visible = true;
    double alpha = 1.0;
    QPointer<QWidget> widget; // grabbed for images when set
};

} // namespace platform::sim
