#include "Platform/AppKit/WindowAnimator.h"

#include "Platform/AppKit/AnimationClock.h"
#include "Platform/AppKit/AnimationContext.h"
#include "Platform/AppKit/Window.h"

namespace platform {

namespace {
// One generation counter per window and value: a newer animation of it makes older ones stop.
int nextGeneration(Window* window, const void* key)
{
    int* generation = window->attachments().get<int>(key);
    const int next = generation ? *generation + 1 : 1;
    window->attachments().set(key, next);
    return next;
}

bool isCurrent(Window* window, const void* key, int generation)
{
    const int* current = window->attachments().get<int>(key);
    return current && *current == generation;
}

// Runs `apply` with the eased progress every frame over the current group's duration.
void animate(Window* window, const void* key, std::function<void(double)> apply)
{
    AnimationContext* context = AnimationContext::current();
    const double duration = context ? context->duration() : AnimationContext::kDefaultDuration;
    const MediaTimingFunction timing
        = context ? context->timingFunction() : MediaTimingFunction(MediaTimingFunction::Name::Default);
    std::shared_ptr<void> token = context ? context->completionToken() : nullptr;
    const int generation = nextGeneration(window, key);
    AnimationClock& clock = AnimationClock::shared();
    const double start = clock.now();
    QPointer<Window> target(window);
    if (duration <= 0) {
        apply(1.0);
        return;
    }
    clock.addTicker([target, key, generation, start, duration, timing, apply, token](double now) {
        if (!target || !isCurrent(target, key, generation)) {
            return false;
        }
        const double linear = qBound(0.0, (now - start) / duration, 1.0);
        apply(timing.valueAt(linear));
        return linear < 1.0 - 1e-9;
    });
}

const char kAlphaKey = 0;
const char kFrameKey = 0;
} // namespace

void WindowAnimator::setAlphaValue(double alpha)
{
    if (!window_) {
        return;
    }
    QPointer<Window> window = window_;
    const double from = window->alphaValue();
    animate(window, &kAlphaKey, [window, from, alpha](double p) {
        if (window) {
            window->setAlphaValue(from + (alpha - from) * p);
        }
    });
}

void WindowAnimator::setFrame(const QRectF& frame, bool display)
{
    if (!window_) {
        return;
    }
    QPointer<Window> window = window_;
    const QRectF from = window->frame();
    animate(window, &kFrameKey, [window, from, frame, display](double p) {
        if (!window) {
            return;
        }
        auto mix = [p](double a, double b) { return a + (b - a) * p; };
        window->setFrame(QRectF(mix(from.x(), frame.x()), mix(from.y(), frame.y()), mix(from.width(), frame.width()),
                             mix(from.height(), frame.height())),
            display && p >= 1.0);
    });
}

} // namespace platform
