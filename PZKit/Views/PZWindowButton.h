#pragma once

// A self-drawn round window button in the colours of the system's title-bar buttons: close, minimise, enter
// or leave full screen. Grey while its window is not key and the pointer is away; its symbol shows while it
// is hovered (or its row is). It follows its window's key and full-screen state; a minimise button is disabled
// in full screen. Its release sends its action through the application. Owned by its superview.

#include "PZKit/Views/PZWindowButtonType.h"

#include "Platform/AppKit/Control.h"

#include <QColor>

#include <functional>

namespace platform {
struct Notification;
}

namespace pz {

class PZWindowButton : public platform::Control {
    Q_OBJECT
public:
    explicit PZWindowButton(const QRectF& frame = {});
    // A zero frame and the kind stored as it is.
    explicit PZWindowButton(PZWindowButtonType type);
    ~PZWindowButton() override;

    PZWindowButtonType buttonType() const { return buttonType_; }
    // Also clears the hover and redraws.
    void setButtonType(PZWindowButtonType type);
    bool ignoreMouseHover() const { return ignoreMouseHover_; }
    // Also renews the tracking areas: none while hover is ignored.
    void setIgnoreMouseHover(bool ignore);
    // The window is key.
    bool isActive() const { return isActive_; }
    void setActive(bool active);
    bool isHover() const { return isHover_; }
    void setHover(bool hover);
    bool isWindowFullScreen() const { return isWindowFullScreen_; }

    void viewDidMoveToWindow() override;
    void updateTrackingAreas() override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    bool acceptsFirstResponder() override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool acceptsFirstMouse(const platform::Event&) override { return true; }

    // The notification receivers.
    Q_INVOKABLE void windowDidBecomeActive(const platform::Notification& notification);
    Q_INVOKABLE void windowDidResignActive(const platform::Notification& notification);
    Q_INVOKABLE void windowDidFullScreen(const platform::Notification& notification);
    Q_INVOKABLE void windowDidExitFullScreen(const platform::Notification& notification);

    struct Colors {
        QColor gradientCenter;
        QColor gradientRim;
        QColor rimLine;
        QColor symbol;
    };
    // The colours the button draws with now.
    Colors colors() const;

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    void setWindowFullScreen(bool fullScreen);
    void drawSymbol(double w, double h, const QColor& colour) const;

    PZWindowButtonType buttonType_ = PZWindowButtonType::closeButton;
    bool ignoreMouseHover_ = false;
    bool isActive_ = false;
    bool isHover_ = false;
    bool isWindowFullScreen_ = false;
    // Every colour of the drawing: red, green, blue from 0 to 255 and the opacity.
    std::function<QColor(int, int, int, double)> RGBA_;
};

} // namespace pz
