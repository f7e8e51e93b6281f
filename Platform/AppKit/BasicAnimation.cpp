/*
 * Resolves the start and end once against the layer, then interpolates linearly between them for
 * each progress value.
 */
#include "Platform/AppKit/BasicAnimation.h"

#include "Platform/AppKit/Layer.h"

namespace platform {

void BasicAnimation::prepare(const Layer& layer)
{
    const double shown = layer.presentationValue(keyPath_).toDouble();
    const double model = layer.valueForKeyPath(keyPath_).toDouble();
    start_ = from_.isValid() ? from_.toDouble() : shown;
    if (to_.isValid()) {
        end_ = to_.toDouble();
    } else if (by_.isValid()) {
        // A by value counts from the resolved start, so from 2 by 3 ends at 5.
        end_ = start_ + by_.toDouble();
    } else {
        end_ = model;
    }
}

void BasicAnimation::evaluate(double progress, std::map<QString, QVariant>& values) const
{
    values[keyPath_] = start_ + (end_ - start_) * progress;
}

} // namespace platform
