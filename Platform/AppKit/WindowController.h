#pragma once

// A controller of one window (NSWindowController): owns the window, shows and closes it, and gives it a content
// view controller. Weak references: QPointer.

#include "Platform/AppKit/Responder.h"

#include <QObject>
#include <QPointer>

namespace platform {

class ViewController;
class Window;

class WindowController : public QObject, public Responder {
    Q_OBJECT
public:
    // Takes ownership of the window, when one is given.
    explicit WindowController(Window* window = nullptr, QObject* parent = nullptr);
    ~WindowController() override;

    QObject* responderObject() override { return this; }
    // The application, unless set otherwise.
    Responder* nextResponder() const override;

    Window* window() const { return window_.data(); }
    // Takes ownership; an earlier window is destroyed.
    void setWindow(Window* window);
    virtual void windowDidLoad() { }

    // Orders the window front and makes it key when it can be.
    Q_INVOKABLE void showWindow(QObject* sender = nullptr);
    void close();

    ViewController* contentViewController() const;
    void setContentViewController(ViewController* controller);

private:
    QPointer<Window> window_;
};

} // namespace platform
