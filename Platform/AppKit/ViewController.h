#pragma once

// A controller of one view (NSViewController): loads the view on first use, hears when it has loaded and
// laid out, and sits in the responder chain right after its view. The controller owns its view; the view
// dies with the controller unless a window or superview destroyed it first. Weak references: QPointer.

#include "Platform/AppKit/Responder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace platform {

class View;
class Window;

class ViewController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QObject* responderObject() override { return this; }
    // The view's superview, or the window it is the content of.
    Responder* nextResponder() const override;

    // Loads the view when needed (loadView, then viewDidLoad).
    View* view();
    void setView(View* view);
    bool isViewLoaded() const;
    void loadViewIfNeeded() { view(); }

    // Makes the view; the default is a plain empty view.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear() { }
    virtual void viewDidAppear() { }
    virtual void viewWillDisappear() { }
    virtual void viewDidDisappear() { }
    virtual void viewDidLayout() { }

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QVariant representedObject() const { return representedObject_; }
    void setRepresentedObject(const QVariant& value) { representedObject_ = value; }

    // The window of the view; null when the view is in none.
    Window* window() const;

private:
    QPointer<View> view_;
    bool loading_ = false;
    QString title_;
    QVariant representedObject_;
};

} // namespace platform
