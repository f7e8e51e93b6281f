#include "Platform/AppKit/AnimationClock.h"

#include "Platform/AppKit/Layer.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>

#include <vector>

namespace platform {

struct AnimationClock::State {
    std::vector<std::weak_ptr<Layer>> layers;
    std::vector<std::function<bool(double)>> tickers;
    std::weak_ptr<int> pendingFrame; // alive while a frame waits on the run loop
    bool qtRunning = false;
};

AnimationClock::AnimationClock()
    : QAnimationDriver(nullptr)
    , state_(std::make_unique<State>())
{
}

AnimationClock::~AnimationClock() = default;

AnimationClock& AnimationClock::shared()
{
    static AnimationClock* clock = [] {
        auto* made = new AnimationClock();
        if (QCoreApplication::instance()) {
            made->install();
        }
        return made;
    }();
    return *clock;
}

double AnimationClock::now() const
{
    return RunLoop::main().now();
}

qint64 AnimationClock::elapsed() const
{
    return qint64(now() * 1000.0);
}

void AnimationClock::start()
{
    QAnimationDriver::start();
    state_->qtRunning = true;
    ensureTicking();
}

void AnimationClock::stop()
{
    state_->qtRunning = false;
    QAnimationDriver::stop();
}

void AnimationClock::startQtAnimation(QAbstractAnimation* animation, QAbstractAnimation::DeletionPolicy policy)
{
    if (!animation) {
        return;
    }
    animation->start(policy);
    // Qt hands a started animation to its timer through queued calls; run them so that the animation runs
    // from this moment on this clock.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    ensureTicking();
}

void AnimationClock::addLayer(const std::shared_ptr<Layer>& layer)
{
    for (const auto& known : state_->layers) {
        if (known.lock() == layer) {
            ensureTicking();
            return;
        }
    }
    state_->layers.push_back(layer);
    ensureTicking();
}

void AnimationClock::addTicker(std::function<bool(double)> ticker)
{
    state_->tickers.push_back(std::move(ticker));
    ensureTicking();
}

void AnimationClock::ensureTicking()
{
    if (!state_->pendingFrame.expired()) {
        return;
    }
    auto token = std::make_shared<int>(0);
    state_->pendingFrame = token;
    RunLoop::main().after(1.0 / kFrameRate, [this, token] {
        state_->pendingFrame.reset();
        tick();
    });
}

void AnimationClock::tick()
{
    const double time = now();
    if (state_->qtRunning) {
        advance();
    }
    const auto layers = std::exchange(state_->layers, {});
    for (const auto& weak : layers) {
        if (auto layer = weak.lock()) {
            if (layer->stepAnimations(time)) {
                state_->layers.push_back(layer);
            }
        }
    }
    const auto tickers = std::exchange(state_->tickers, {});
    for (const auto& ticker : tickers) {
        if (ticker(time)) {
            state_->tickers.push_back(ticker);
        }
    }
    if (!state_->layers.empty() || !state_->tickers.empty() || state_->qtRunning) {
        ensureTicking();
    }
}

} // namespace platform
