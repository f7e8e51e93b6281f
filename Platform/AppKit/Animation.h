#pragma once

// The base of layer animations (CAAnimation): duration, timing function, fill mode, whether it is removed when
// it completes, and a delegate told when it starts and stops. An animation changes what a layer shows, never the
// layer's own values. Shared objects (std::shared_ptr); the delegate is not owned and must outlive the animation
// or be cleared.

#include "Platform/AppKit/MediaTimingFunction.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>

namespace platform {

class Animation;
class Layer;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) { }
    virtual void animationDidStop(Animation& animation, bool finished) { }
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation : public std::enable_shared_from_this<Animation> {
public:
    virtual ~Animation() = default;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Offset within a group.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double seconds) { beginTime_ = seconds; }
    MediaTimingFunction timingFunction() const { return timing_; }
    void setTimingFunction(const MediaTimingFunction& function) { timing_ = function; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }
    AnimationDelegate* delegate() const { return delegate_; }
    void setDelegate(AnimationDelegate* delegate) { delegate_ = delegate; }

    // Run by the layer: takes the starting values it needs when added, and writes the shown values for a
    // progress from 0 to 1 (already eased) into `values` by key path.
    virtual void prepare(const Layer& layer) { }
    virtual void evaluate(double progress, std::map<QString, QVariant>& values) const = 0;

protected:
    Animation() = default;

private:
    double duration_ = 0.25;
    double beginTime_ = 0;
    MediaTimingFunction timing_ { MediaTimingFunction::Name::Linear };
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    AnimationDelegate* delegate_ = nullptr;
};

} // namespace platform
