#pragma once

// The object a view's kit gestures send their actions to: one per view, a child of it, found through the
// view's attachments. Its actions look up the handler stored for their kind and call it.

#include <QObject>

namespace platform {
class View;
}

namespace pz {

class ViewGestureTarget : public QObject {
    Q_OBJECT
public:
    // The view's target, made on first use.
    static ViewGestureTarget& of(platform::View& view);

    // Where each kind's handler is kept in the view's attachments.
    static const char clickKey;
    static const char panKey;
    static const char pressKey;

public slots:
    void clickHandler(QObject* sender);
    void panHandler(QObject* sender);
    void pressHandler(QObject* sender);

private:
    explicit ViewGestureTarget(platform::View& view);
    platform::View& view_;
};

} // namespace pz
