/*
 * Tests pz::ViewGestures. Each add call puts a new recogniser on the view, with a kind-specific
 * action and an optional delegate. Handlers are stored per kind, so a later click gesture replaces
 * the click handler for every click recogniser already on the view, while pan and press keep
 * theirs. fire stands in for real recognition by invoking each recogniser's action on its target.
 */
#include "PZKit/Foundation/ViewGestures.h"

#include "Platform/AppKit/Selector.h"

#include <gtest/gtest.h>

namespace {

// Sends each recogniser's action to its target, as the recogniser does when it recognises.
void fire(platform::View& view)
{
    // Each recogniser's action is a selector name such as "clickHandler:", invoked with the
    // recogniser itself as the sender.
    for (platform::GestureRecognizer* recognizer : view.gestureRecognizers())
        platform::Selector::invoke(recognizer->target(), recognizer->action().constData(), recognizer);
}

// An empty delegate subclass, needed only for an address to compare against.
struct Delegate : platform::GestureRecognizerDelegate { };

TEST(ViewGesturesTest, ASecondClickGestureAddsARecogniserAndTakesOverTheHandler)
{
    platform::View view;
    Delegate delegate;
    int firstCalls = 0;
    QList<platform::GestureRecognizer*> senders;
    pz::ViewGestures::addClickGesture(
        view, [&](platform::View&, platform::ClickGestureRecognizer&) { ++firstCalls; }, &delegate);
    pz::ViewGestures::addClickGesture(view, [&](platform::View& v, platform::ClickGestureRecognizer& r) {
        EXPECT_EQ(&v, &view);
        senders.append(&r);
    });
    ASSERT_EQ(view.gestureRecognizers().size(), 2);
    EXPECT_EQ(view.gestureRecognizers()[0]->delegate(), &delegate);
    // Without a delegate argument the recogniser gets none.
    EXPECT_EQ(view.gestureRecognizers()[1]->delegate(), nullptr);
    EXPECT_EQ(view.gestureRecognizers()[0]->action(), QByteArray("clickHandler:"));

    fire(view);
    // Both recognisers fired, yet the first handler ran zero times, because the second add
    // replaced it. The second handler saw each recogniser as its sender, in the order they were
    // added.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(senders, view.gestureRecognizers());
}

TEST(ViewGesturesTest, EachKindKeepsItsOwnHandler)
{
    platform::View view;
    QStringList calls;
    pz::ViewGestures::addPanGesture(view, [&](platform::View&, platform::PanGestureRecognizer&) { calls << "pan"; });
    pz::ViewGestures::addPressGesture(
        view, [&](platform::View&, platform::PressGestureRecognizer&) { calls << "press"; });
    fire(view);
    // Pan and press are different kinds, so neither replaces the other and both handlers run.
    EXPECT_EQ(calls, (QStringList { "pan", "press" }));
    EXPECT_EQ(view.gestureRecognizers()[0]->action(), QByteArray("panHandler:"));
    EXPECT_EQ(view.gestureRecognizers()[1]->action(), QByteArray("pressHandler:"));
}

} // namespace
