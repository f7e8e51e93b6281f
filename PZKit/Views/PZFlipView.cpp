#include "PZKit/Views/PZFlipView.h"

namespace pz {

PZFlipView::PZFlipView(const QRectF& frame)
    : platform::View(frame)
{
    // A plain view's tag is -1.
    setTag(0);
}

} // namespace pz
