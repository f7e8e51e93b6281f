#pragma once

// The HUD's progress ring: a circle with a filled sector that grows clockwise from the top, white on the dark
// style and black otherwise, and the percentage as text for the HUD's label. Owned by its superview.

#include "PZKit/Views/PZHudStyle.h"

#include "Platform/AppKit/View.h"

#include <QString>

namespace pz {

class PZHudProgressView : public platform::View {
    Q_OBJECT
public:
    explicit PZHudProgressView(const QRectF& frame = {});

    // Its creator stores a resolved style.
    PZHudStyle style() const { return style_; }
    void setStyle(PZHudStyle style) { style_ = style; }
    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }
    QString progressText() const { return progressText_; }
    void setProgressText(const QString& text) { progressText_ = text; }

    // Clamps the progress to 0...1 (not a number: 0), sets the text to the whole percent ("29%") and redraws.
    void refreshProgress();

    bool isFlipped() const override { return true; }

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    PZHudStyle style_ = PZHudStyle::automatic;
    float progress_ = 0;
    QString progressText_;
};

} // namespace pz
