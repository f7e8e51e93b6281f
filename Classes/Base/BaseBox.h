#pragma once

// The tool's base box: a borderless custom box whose flipped content view has smooth corners and a background
// that follows the appearance. Owned by its superview.

#include "Platform/AppKit/Box.h"
#include "Platform/AppKit/Color.h"

class BaseBox : public platform::Box {
    Q_OBJECT
public:
    explicit BaseBox(const QRectF& frame = {});

    const platform::Color& bgLightColor() const { return bgLightColor_; }
    void setBgLightColor(const platform::Color& color) { bgLightColor_ = color; }
    const platform::Color& bgDarkColor() const { return bgDarkColor_; }
    void setBgDarkColor(const platform::Color& color) { bgDarkColor_ = color; }

    virtual void setupBox();
    void viewDidChangeEffectiveAppearance() override;

private:
    void applyBackground();

    platform::Color bgLightColor_;
    platform::Color bgDarkColor_;
};
