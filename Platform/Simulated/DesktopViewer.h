#pragma once

// A window that shows the simulated screen (wallpaper, windows back to front, the Dock with its icons, the
// tool's own windows at their frames) and turns real pointer movement, presses and releases over it into
// simulated ones; a click on a Dock icon presses it. Opening a System Settings privacy page shows a small dialog
// that grants or revokes that permission.

#include <QPointer>
#include <QWidget>

namespace platform::sim {

class SimulatedDesktop;

class DesktopViewer : public QWidget {
    Q_OBJECT
public:
    explicit DesktopViewer(SimulatedDesktop& desktop, QWidget* parent = nullptr);

    // The picture the viewer shows, at one pixel per point.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointF toDesktop(const QPointF& local) const;
    void askAboutPermission(const QString& page);
    QPointer<SimulatedDesktop> desktop_;
};

} // namespace platform::sim
