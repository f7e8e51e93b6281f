#pragma once

// A progress indicator (NSProgressIndicator): a bar, or a spinner that turns on the main run loop's clock
// while animated. The spinner is drawn in its colour (the label colour of the appearance when none is set).

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/View.h"

#include <memory>

namespace platform {

class Timer;

enum class ProgressIndicatorStyle : int { Bar = 0, Spinning = 1 };

class ProgressIndicator : public View {
    Q_OBJECT
public:
    explicit ProgressIndicator(const QRectF& frame = {});
    ~ProgressIndicator() override;

    ProgressIndicatorStyle style() const { return style_; }
    void setStyle(ProgressIndicatorStyle style);
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
    void setDisplayedWhenStopped(bool displayed);
    const Color& color() const { return color_; }
    void setColor(const Color& color);

    void startAnimation(QObject* sender = nullptr);
    void stopAnimation(QObject* sender = nullptr);
    bool isAnimating() const { return bool(timer_); }
    // The spinner's step (0-11); advances while animating.
    int animationStep() const { return step_; }

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    void drawSpinner(QPainter& painter, const QColor& color);
    void drawBar(QPainter& painter, const QColor& color);

    ProgressIndicatorStyle style_ = ProgressIndicatorStyle::Bar;
    bool indeterminate_ = true;
    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    bool displayedWhenStopped_ = true;
    Color color_;
    std::shared_ptr<Timer> timer_;
    int step_ = 0;
};

} // namespace platform
