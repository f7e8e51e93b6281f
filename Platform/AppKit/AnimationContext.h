#pragma once

// A group of animated changes (NSAnimationContext): inside runAnimationGroup, changes made through an animator
// (Window::animator()) run over the group's duration with its timing function; the completion runs once all of
// them have finished (on the next turn of the main loop when there were none).

#include "Platform/AppKit/MediaTimingFunction.h"

#include <functional>
#include <memory>

namespace platform {

class AnimationContext {
public:
    using Changes = std::function<void(AnimationContext&)>;

    static void runAnimationGroup(const Changes& changes, std::function<void()> completion = {});
    // The group being set up; null outside runAnimationGroup.
    static AnimationContext* current();

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    MediaTimingFunction timingFunction() const { return timing_; }
    void setTimingFunction(const MediaTimingFunction& function) { timing_ = function; }
    bool allowsImplicitAnimation() const { return implicit_; }
    void setAllowsImplicitAnimation(bool on) { implicit_ = on; }

    // Held by each animation of the group while it runs; the completion runs when the last one is released.
    std::shared_ptr<void> completionToken() const { return token_; }

    // The duration an animator uses outside any group.
    static constexpr double kDefaultDuration = 0.25;

private:
    AnimationContext() = default;
    double duration_ = kDefaultDuration;
    MediaTimingFunction timing_ { MediaTimingFunction::Name::Default };
    bool implicit_ = false;
    std::shared_ptr<void> token_;
};

} // namespace platform
