#pragma once

// A one-line label that shows its text truncated in the middle at rest and, while the pointer is over it and
// the text is wider than the label, scrolls the text to its end, pauses 0.5 s, scrolls back, pauses, and so on
// until the pointer leaves. The text is a text layer inside the view's layer, scrolled by a layer animation,
// so hovering never redraws the view. A click calls the handler. Main thread only; owned by its superview.

#include "Platform/AppKit/Animation.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/LineBreakMode.h"
#include "Platform/AppKit/TextLayer.h"
#include "Platform/AppKit/View.h"
#include "Platform/Foundation/RunLoop.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class BasicAnimation;
}

namespace pz {

class PZScrollLabel : public platform::View, public platform::AnimationDelegate {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(PZScrollLabel&)>;

    explicit PZScrollLabel(const QRectF& frame = {});
    ~PZScrollLabel() override;

    // Kept in the text layer; setting measures the text (none clears it and stops any scrolling).
    std::optional<QString> text() const;
    void setText(const std::optional<QString>& text);
    platform::Font font() const;
    // Also measures the current text again.
    void setFont(const platform::Font& font);
    // None: no colour, nothing drawn.
    std::optional<platform::Color> textColor() const;
    void setTextColor(const std::optional<platform::Color>& color);
    // Head, tail or middle truncation (3, 4, 5); other modes are ignored.
    platform::LineBreakMode lineBreakMode() const;
    void setLineBreakMode(platform::LineBreakMode mode);

    bool isScrollEnable() const { return isScrollEnable_; }
    void setScrollEnable(bool enable) { isScrollEnable_ = enable; }
    // Points per second; 0 stores 40.
    unsigned speed() const { return speed_; }
    void setSpeed(unsigned speed);
    const ClickHandler& clickHandler() const { return clickHandler_; }
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

    // The measured text, each side raised to a whole number.
    QSizeF textSize() const { return textSize_; }
    // Sizes the view to the text, keeping its origin; returns the text's size.
    QSizeF fitToText();

    platform::TextLayer& textLayer();

    void layout() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void animationDidStop(platform::Animation& animation, bool finished) override;

private:
    void handleAnimationStop(platform::Animation& animation, bool finished);
    std::shared_ptr<platform::BasicAnimation> makeScrollAnimation();
    std::shared_ptr<platform::BasicAnimation> makeReverseAnimation();
    std::shared_ptr<platform::BasicAnimation> makeAnimation(double toValue);
    // The pause before the next scroll; one at a time.
    void addLater(const QString& key, bool forward);
    void cancelPending();
    void measure();
    std::shared_ptr<platform::TextLayer> textLayerRef();

    bool isScrollEnable_ = true;
    unsigned speed_ = 40;
    ClickHandler clickHandler_;
    QSizeF textSize_;
    bool canScroll_ = false;
    double animationDuration_ = 0;
    QRectF scrollOriginFrame_;
    QRectF originFrame_;
    std::shared_ptr<platform::TextLayer> textLayer_;
    platform::WorkItemRef pending_;
    // Every animation made here that still exists, so that none outlives the label as its delegate.
    std::vector<std::weak_ptr<platform::Animation>> made_;
};

} // namespace pz
