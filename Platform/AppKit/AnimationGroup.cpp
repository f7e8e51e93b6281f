/*
 * Prepares every child on the layer, then evaluates each child at its own local progress within
 * the group time, unless the child's fill mode says to skip it.
 */
#include "Platform/AppKit/AnimationGroup.h"

#include <QtGlobal>

namespace platform {

void AnimationGroup::prepare(const Layer& layer)
{
    for (const auto& animation : animations_) {
        animation->prepare(layer);
    }
}

void AnimationGroup::evaluate(double progress, std::map<QString, QVariant>& values) const
{
    // Example: group duration 2 and progress 0.5 give time 1. A child with begin time 0.4 and
    // duration 0.4 has local time 0.6, past its end, so it is skipped unless it fills forwards.
    const double time = progress * duration();
    for (const auto& animation : animations_) {
        const double local = time - animation->beginTime();
        if (local < 0 && animation->fillMode() != FillMode::Backwards && animation->fillMode() != FillMode::Both) {
            continue;
        }
        const double length = animation->duration();
        // A child of zero length counts as finished at once.
        const double linear = length > 0 ? qBound(0.0, local / length, 1.0) : 1.0;
        if (linear >= 1.0 && local > length && animation->fillMode() != FillMode::Forwards
            && animation->fillMode() != FillMode::Both) {
            continue;
        }
        animation->evaluate(animation->timingFunction().valueAt(linear), values);
    }
}

} // namespace platform
