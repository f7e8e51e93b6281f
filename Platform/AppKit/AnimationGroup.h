#pragma once

// Animations that run together (CAAnimationGroup) on the group's clock; each child starts at its begin time
// within the group and is cut off at the group's end.

#include "Platform/AppKit/Animation.h"

#include <QList>

namespace platform {

class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> make() { return std::shared_ptr<AnimationGroup>(new AnimationGroup()); }

    QList<std::shared_ptr<Animation>> animations() const { return animations_; }
    void setAnimations(const QList<std::shared_ptr<Animation>>& animations) { animations_ = animations; }

    void prepare(const Layer& layer) override;
    void evaluate(double progress, std::map<QString, QVariant>& values) const override;

private:
    AnimationGroup() = default;
    QList<std::shared_ptr<Animation>> animations_;
};

} // namespace platform
