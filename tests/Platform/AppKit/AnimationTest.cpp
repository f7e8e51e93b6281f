// Layer and window animations on the animation clock, stepped by the manual run-loop clock.

#include "Platform/AppKit/AnimationClock.h"
#include "Platform/AppKit/AnimationContext.h"
#include "Platform/AppKit/AnimationGroup.h"
#include "Platform/AppKit/BasicAnimation.h"
#include "Platform/AppKit/TextLayer.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"

#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct StopLog : AnimationDelegate {
    QList<QPair<Animation*, bool>> stops;
    int starts = 0;
    void animationDidStart(Animation&) override { ++starts; }
    void animationDidStop(Animation& animation, bool finished) override { stops.append({ &animation, finished }); }
};

class AnimationTest : public testsupport::ManualClockTest { };

double shownX(const Layer& layer)
{
    return layer.presentationValue("transform.translation.x").toDouble();
}

TEST_F(AnimationTest, TranslationKeptAtTheEndWithFillForwards)
{
    auto layer = TextLayer::make();
    StopLog log;
    auto scroll = BasicAnimation::make("transform.translation.x");
    scroll->setDuration(1.0);
    scroll->setToValue(-100.0);
    scroll->setRemovedOnCompletion(false);
    scroll->setFillMode(FillMode::Forwards);
    scroll->setDelegate(&log);
    layer->addAnimation(scroll, "scroll");
    EXPECT_EQ(log.starts, 1);
    advance(0.5);
    EXPECT_NEAR(shownX(*layer), -50.0, 2.0);
    EXPECT_EQ(layer->translation().x(), 0.0); // the model value is untouched
    advance(0.6);
    EXPECT_DOUBLE_EQ(shownX(*layer), -100.0);
    ASSERT_EQ(log.stops.size(), 1);
    EXPECT_EQ(log.stops[0], qMakePair(static_cast<Animation*>(scroll.get()), true));
    EXPECT_EQ(layer->animationForKey("scroll"), scroll);

    auto back = BasicAnimation::make("transform.translation.x");
    back->setDuration(1.0);
    back->setToValue(0.0);
    layer->addAnimation(back, "reverseScroll");
    EXPECT_DOUBLE_EQ(shownX(*layer), -100.0); // starts where the kept one ends
    layer->removeAllAnimations();
    EXPECT_DOUBLE_EQ(shownX(*layer), 0.0);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    ASSERT_EQ(log.stops.size(), 1); // the finished one is not told twice; `back` had no delegate
}

TEST_F(AnimationTest, RemovedOnCompletionAndRemovalMidway)
{
    auto layer = Layer::make();
    StopLog log;
    auto fade = BasicAnimation::make("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(0.5);
    fade->setDelegate(&log);
    layer->addAnimation(fade, "fade");
    advance(0.6);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity").toDouble(), 1.0);

    auto again = BasicAnimation::make("opacity");
    again->setFromValue(0.0);
    again->setDuration(1.0);
    again->setDelegate(&log);
    layer->addAnimation(again, "fade");
    advance(0.2);
    layer->removeAnimation("fade");
    EXPECT_EQ(log.stops.size(), 1) << "told after the removal has returned";
    loop().runUntilIdle();
    ASSERT_EQ(log.stops.size(), 2);
    EXPECT_EQ(log.stops[1], qMakePair(static_cast<Animation*>(again.get()), false));

    // Replaced under its key, or removed with the rest: told later as well; a delegate cleared before then
    // hears nothing.
    auto first = BasicAnimation::make("opacity");
    first->setDuration(1.0);
    first->setDelegate(&log);
    layer->addAnimation(first, "fade");
    auto second = BasicAnimation::make("opacity");
    second->setDuration(1.0);
    second->setDelegate(&log);
    layer->addAnimation(second, "fade");
    layer->removeAllAnimations();
    second->setDelegate(nullptr);
    EXPECT_EQ(log.stops.size(), 2);
    loop().runUntilIdle();
    ASSERT_EQ(log.stops.size(), 3);
    EXPECT_EQ(log.stops[2], qMakePair(static_cast<Animation*>(first.get()), false));
}

TEST_F(AnimationTest, GroupRunsItsChildrenWithTheirTiming)
{
    auto layer = Layer::make();
    auto opacity = BasicAnimation::make("opacity");
    opacity->setFromValue(0.0);
    opacity->setToValue(1.0);
    opacity->setDuration(1.0);
    auto group = AnimationGroup::make();
    group->setDuration(1.0);
    group->setAnimations({ opacity });
    group->setTimingFunction(MediaTimingFunction(MediaTimingFunction::Name::EaseInEaseOut));
    layer->addAnimation(group, "group");
    advance(0.25);
    const double early = layer->presentationValue("opacity").toDouble();
    EXPECT_LT(early, 0.25); // eased in
    EXPECT_GT(early, 0.0);
    advance(0.25);
    EXPECT_NEAR(layer->presentationValue("opacity").toDouble(), 0.5, 0.02);
}

TEST_F(AnimationTest, WindowAlphaInAnAnimationGroup)
{
    Window window(QRectF(0, 0, 100, 100), WindowStyle::borderless);
    window.setAlphaValue(0);
    bool completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.5);
            context.setTimingFunction(MediaTimingFunction(MediaTimingFunction::Name::EaseInEaseOut));
            window.animator().setAlphaValue(1);
        },
        [&] { completed = true; });
    advance(0.25);
    EXPECT_NEAR(window.alphaValue(), 0.5, 0.05);
    EXPECT_FALSE(completed);
    advance(0.3);
    EXPECT_DOUBLE_EQ(window.alphaValue(), 1.0);
    EXPECT_TRUE(completed);
}

TEST_F(AnimationTest, RootLayerTranslationMovesTheViewNotItsFrame)
{
    View parent(QRectF(0, 0, 200, 100));
    auto* child = new View(QRectF(10, 10, 20, 20));
    parent.addSubview(child);
    child->setWantsLayer(true);
    auto move = BasicAnimation::make("transform.translation.x");
    move->setToValue(50.0);
    move->setDuration(1.0);
    move->setRemovedOnCompletion(false);
    move->setFillMode(FillMode::Forwards);
    child->layer()->addAnimation(move, "move");
    advance(1.1);
    EXPECT_EQ(child->frame(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(child->geometry().x(), 60);
}

TEST_F(AnimationTest, QtAnimationsFollowTheSameClock)
{
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(100.0);
    animation.setDuration(1000);
    AnimationClock::shared().startQtAnimation(&animation);
    advance(0.5);
    EXPECT_NEAR(animation.currentValue().toDouble(), 50.0, 2.0);
    advance(0.6);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 100.0);
}

} // namespace
