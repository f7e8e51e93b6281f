#pragma once

// Recognises a drag (NSPanGestureRecognizer): begins once the pointer moves with the button down, changes
// with every drag and ends at the release. The translation is in a view's coordinates.

#include "Platform/AppKit/GestureRecognizer.h"

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    // How far the pointer moved since the gesture began (null view: the window's coordinates).
    QPointF translation(const View* view) const;
    void setTranslation(const QPointF& translation, const View* view);

protected:
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    QPointF origin_; // window coordinates where the translation is zero
};

} // namespace platform
