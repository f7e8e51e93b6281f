#pragma once

// The small round button of a preview, drawn in the colours of the window-control buttons: quit, close,
// minimise or full screen. Its release sends its action through the application, which reaches the kit's
// click handler. Owned by its superview.

#include "Main/DisplayManager/OperateButtonType.h"

#include "Platform/AppKit/Control.h"

class OperateButton : public platform::Control {
    Q_OBJECT
public:
    explicit OperateButton(OperateButtonType type);
    // Only made with a type.
    OperateButton(const QRectF& frame) = delete;

    OperateButtonType type() const { return type_; }
    void setType(OperateButtonType type);
    bool isMouseEnter() const { return isMouseEnter_; }
    void setMouseEnter(bool entered);

    void layout() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    bool acceptsFirstResponder() override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool isFlipped() const override { return true; }

    struct Colors {
        QColor gradientStart; // at the centre
        QColor gradientEnd; // at the rim
        QColor ring;
        QColor glyph;
    };
    // The colours of a kind; nothing for `activate`, which has no button.
    static std::optional<Colors> colors(OperateButtonType type);

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    OperateButtonType type_ = OperateButtonType::close;
    bool isMouseEnter_ = false;
};
