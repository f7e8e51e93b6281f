#pragma once

// The clock every animation runs on: the main run loop's time (the manual clock in tests, so advancing it
// steps the animations). It is Qt's animation driver as well, so Qt's own animations follow the same time,
// and it steps the layer animations and the window animations of this layer.

#include <QAnimationDriver>

#include <functional>
#include <memory>

namespace platform {

class Layer;

class AnimationClock : public QAnimationDriver {
    Q_OBJECT
public:
    // Installed as Qt's driver on first use.
    static AnimationClock& shared();
    ~AnimationClock() override;

    // Frames per second of the steps.
    static constexpr double kFrameRate = 60.0;

    qint64 elapsed() const override;
    double now() const;

    // A layer whose animations need stepping until it has none running.
    void addLayer(const std::shared_ptr<Layer>& layer);
    // A step function run every frame until it returns false.
    void addTicker(std::function<bool(double now)> ticker);

    // Starts a Qt animation on this clock at once (Qt itself would start it on a later turn of its loop).
    void startQtAnimation(
        QAbstractAnimation* animation, QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

    // Runs one step now (also done by the frame timer).
    void tick();

protected:
    void start() override;
    void stop() override;

private:
    AnimationClock();
    void ensureTicking();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
