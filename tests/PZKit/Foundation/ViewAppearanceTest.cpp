/*
 * Tests pz::ViewAppearance. Per-view theme handlers are served by one process-wide hook, which
 * goes in with the first handler assignment. Each handler runs at once with the view's current
 * dark state, then again on each appearance change of that view. The first test depends on running
 * before anything else in the process installs the hook.
 */
#include "PZKit/Foundation/ViewAppearance.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// First in this file on purpose: the hook goes in with the process's first assignment, even of nothing.
TEST(ViewAppearanceTest, AssigningNothingFirstStillInstallsTheHook)
{
    // The hook is process-wide and never checked as removed, so once another test installs it this
    // case cannot be observed.
    if (pz::ViewAppearance::isHookInstalled())
        GTEST_SKIP() << "an earlier test in this process installed the hook";
    platform::View view;
    // Even an empty handler installs the hook, but it stores nothing for the view.
    pz::ViewAppearance::setThemeChangeHandler(view, {});
    EXPECT_TRUE(pz::ViewAppearance::isHookInstalled());
    EXPECT_FALSE(pz::ViewAppearance::themeChangeHandler(view));
}

TEST(ViewAppearanceTest, DarkAppearanceFollowsTheView)
{
    platform::View view;
    view.setAppearance(platform::Appearance::darkAqua());
    EXPECT_TRUE(pz::ViewAppearance::isDarkAppearance(view));
    view.setAppearance(platform::Appearance::aqua());
    EXPECT_FALSE(pz::ViewAppearance::isDarkAppearance(view));
}

TEST(ViewAppearanceTest, HandlerRunsAtOnceAndOnEachChange)
{
    platform::View first;
    platform::View second;
    platform::View bystander;
    first.setAppearance(platform::Appearance::aqua());
    second.setAppearance(platform::Appearance::aqua());
    std::vector<bool> firstCalls;
    std::vector<bool> secondCalls;
    // Each handler receives the view it was registered on, so one lambda can serve several views.
    pz::ViewAppearance::setThemeChangeHandler(first, [&](platform::View& view, bool dark) {
        EXPECT_EQ(&view, &first);
        firstCalls.push_back(dark);
    });
    pz::ViewAppearance::setThemeChangeHandler(second, [&](platform::View&, bool dark) { secondCalls.push_back(dark); });
    // The handler already ran once, during registration, with false because the view is aqua.
    EXPECT_EQ(firstCalls, std::vector<bool> { false });

    // Many handlers, one hook: each change reaches each handler once.
    first.setAppearance(platform::Appearance::darkAqua());
    second.setAppearance(platform::Appearance::darkAqua());
    // A view with no handler changes without calling either registered handler.
    bystander.setAppearance(platform::Appearance::darkAqua());
    EXPECT_EQ(firstCalls, (std::vector<bool> { false, true }));
    EXPECT_EQ(secondCalls, (std::vector<bool> { false, true }));

    // Assigning an empty handler detaches the view, so the later change leaves its call count at
    // 2.
    pz::ViewAppearance::setThemeChangeHandler(first, {});
    first.setAppearance(platform::Appearance::aqua());
    EXPECT_EQ(firstCalls.size(), 2u);
}

} // namespace
