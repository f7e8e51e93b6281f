/*
 * Shows the simulated desktop's primary screen in a widget and passes the user's mouse and keys to
 * the desktop's input router, in screen points with a top-left origin. Each paint asks the window
 * server for a fresh screen picture; repaints come from scene changes, from each input and from a
 * steady timer. When the simulated settings open a page, a message box stands in for System
 * Settings, and for the two privacy pages the button chosen sets the desktop's accessibility or
 * screen-recording grant.
 */
#include "Platform/Simulated/DesktopViewer.h"

#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace platform::sim {

DesktopViewer::DesktopViewer(SimulatedDesktop& desktop, QWidget* parent)
    : QWidget(parent)
    , desktop_(&desktop)
{
    setProperty("velmoDesktopViewer", true);
    setWindowTitle(QStringLiteral("Simulated desktop"));
    // Tracking reports moves with no button held, so the pointer follows hovering; strong focus
    // lets the widget receive keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    const QRectF screen = desktop.primaryScreenFrameTopLeft();
    // Starts at one widget pixel per screen point; toDesktop scales for any later size.
    resize(screen.size().toSize());
    connect(&desktop, &SimulatedDesktop::sceneChanged, this, qOverload<>(&QWidget::update));
    connect(&desktop, &SimulatedDesktop::settingsPageOpened, this, &DesktopViewer::askAboutPermission);
    // The tool's windows are drawn in as well and change on their own (animations): redraw steadily.
    auto* refresh = new QTimer(this);
    refresh->setInterval(33);
    connect(refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    refresh->start();
}

QImage DesktopViewer::render() const
{
    // A null image when there is no desktop, so paintEvent draws nothing.
    if (!desktop_) {
        return {};
    }
    // At the display's pixels, so that a sharp display shows the tool's windows sharp.
    return desktop_->windowServerService().screenPicture(
        desktop_->primaryScreenFrameTopLeft(), qMax(1.0, devicePixelRatioF()), true, true);
}

void DesktopViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is at device pixels and is scaled into the widget's logical rectangle; smoothing
    // keeps that scaling from showing jagged edges.
    painter.drawImage(QRectF(rect()), render());
}

QPointF DesktopViewer::toDesktop(const QPointF& local) const
{
    const QRectF screen = desktop_->primaryScreenFrameTopLeft();
    // Scales widget coordinates to screen points by the size ratio: with the widget 720 wide on a
    // 1440-point screen, x 100 becomes 200; qMax keeps an empty widget from dividing by zero.
    // Callers check desktop_ first.
    return QPointF(local.x() * screen.width() / qMax(1, width()), local.y() * screen.height() / qMax(1, height()));
}

void DesktopViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (desktop_) {
        desktop_->input().movePointerTopLeft(toDesktop(event->position()));
        update();
    }
}

void DesktopViewer::mousePressEvent(QMouseEvent* event)
{
    if (!desktop_ || event->button() != Qt::LeftButton) {
        return;
    }
    desktop_->input().pressTopLeft(toDesktop(event->position()));
    update();
}

void DesktopViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (!desktop_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The pointer moves to the release point first, so the release lands where the button came up.
    desktop_->input().movePointerTopLeft(toDesktop(event->position()));
    desktop_->input().release();
    update();
}

void DesktopViewer::keyPressEvent(QKeyEvent* event)
{
    if (!desktop_)
        return;
    // Keys typed here are typed on the simulated desktop: they take the system's key path.
    const ModifierFlags flags = QtInputBridge::modifierFlags(event->modifiers()) & ~Modifiers::numericPad;
    if (QtInputBridge::isModifierKey(event->key())) {
        desktop_->input().flagsChanged(flags);
        return;
    }
    const QtInputBridge::KeyInput input = QtInputBridge::keyInput(*event);
    // Keys that keyInput gives the code 0xFFFF are dropped.
    if (input.keyCode != 0xFFFF)
        desktop_->input().keyDown(input.keyCode, input.characters, flags);
}

void DesktopViewer::keyReleaseEvent(QKeyEvent* event)
{
    // Only modifier releases are passed on, as new flags; other key releases are not.
    if (desktop_ && QtInputBridge::isModifierKey(event->key()))
        desktop_->input().flagsChanged(QtInputBridge::modifierFlags(event->modifiers()) & ~Modifiers::numericPad);
}

void DesktopViewer::askAboutPermission(const QString& page)
{
    if (!desktop_) {
        return;
    }
    const bool accessibility = page.endsWith(QLatin1String("Privacy_Accessibility"));
    const bool screen = page.endsWith(QLatin1String("Privacy_ScreenCapture"));
    if (!accessibility && !screen) {
        auto* note = new QMessageBox(QMessageBox::Information, QStringLiteral("System Settings"),
            QStringLiteral("The simulated settings opened the page:\n%1").arg(page), QMessageBox::Ok, this);
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->setTextFormat(Qt::PlainText);
        note->open();
        return;
    }
    const QString name = accessibility ? QStringLiteral("Accessibility") : QStringLiteral("Screen Recording");
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("System Settings"),
        QStringLiteral("Allow Velmo Dock to use %1?").arg(name), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton* grant = box->addButton(QStringLiteral("Grant"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Revoke"), QMessageBox::RejectRole);
    // The lambda holds a guarded pointer, so a click after the desktop is gone changes nothing;
    // the box is the connection's context, so the connection ends when the box is deleted on
    // close.
    QPointer<SimulatedDesktop> desktop = desktop_;
    connect(box, &QMessageBox::buttonClicked, box, [desktop, grant, accessibility](QAbstractButton* button) {
        if (!desktop) {
            return;
        }
        const bool granted = button == grant;
        accessibility ? desktop->setAccessibilityTrusted(granted) : desktop->setScreenRecordingGranted(granted);
    });
    box->open();
}

} // namespace platform::sim
