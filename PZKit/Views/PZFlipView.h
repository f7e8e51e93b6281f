#pragma once

// A plain flipped view (origin at the top left, y growing downwards) whose tag starts at 0 and can be set.

#include "Platform/AppKit/View.h"

namespace pz {

class PZFlipView : public platform::View {
    Q_OBJECT
public:
    explicit PZFlipView(const QRectF& frame = {});

    bool isFlipped() const override { return true; }
};

} // namespace pz
