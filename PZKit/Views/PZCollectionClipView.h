#pragma once

// The clip view of PZCollectionView: under a horizontally scrolling flow layout the wheel scrolls sideways,
// whichever axis the device reports; otherwise it scrolls as any clip view.

#include "Platform/AppKit/ClipView.h"

namespace pz {

class PZCollectionClipView : public platform::ClipView {
    Q_OBJECT
public:
    // Points one line step of a wheel moves the view sideways.
    static constexpr double lineStep = 20.0;

    explicit PZCollectionClipView(const QRectF& frame = {});

    void scrollWheel(const platform::Event& event) override;
};

} // namespace pz
