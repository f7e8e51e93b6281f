/*
 * Runs a group of changes with a new context pushed on a static stack, so current() returns it
 * while changes run. The completion is wrapped in a shared token whose last holder, on release,
 * posts it to the main run loop.
 */
#include "Platform/AppKit/AnimationContext.h"

#include "Platform/Foundation/RunLoop.h"

#include <vector>

namespace platform {

namespace {
std::vector<AnimationContext*>& stack()
{
    static std::vector<AnimationContext*> contexts;
    return contexts;
}

// Runs the completion on the main loop when the last holder lets go.
struct Completion {
    std::function<void()> block;
    ~Completion()
    {
        if (block) {
            RunLoop::main().post(std::move(block));
        }
    }
};
} // namespace

void AnimationContext::runAnimationGroup(const Changes& changes, std::function<void()> completion)
{
    AnimationContext context;
    auto done = std::make_shared<Completion>();
    done->block = std::move(completion);
    context.token_ = done;
    // Dropped here so the context holds the only reference until animations copy the token.
    done.reset();
    stack().push_back(&context);
    if (changes) {
        changes(context);
    }
    stack().pop_back();
    // If no animation took the token, this release destroys the Completion and posts the
    // completion to the main loop now.
    context.token_.reset();
}

AnimationContext* AnimationContext::current()
{
    return stack().empty() ? nullptr : stack().back();
}

} // namespace platform
