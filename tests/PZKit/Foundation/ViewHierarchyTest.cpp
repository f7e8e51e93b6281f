/*
 * Tests pz::ViewHierarchy. It covers adding subviews in order and removing them all or by class,
 * where removal by class also takes subclasses. It also checks the lookups from a view to its
 * window's content view controller, window controller and screen, and a snapshot image. Removed
 * views are not destroyed at once: they go on the next event-loop turn, driven here by a manual
 * clock. A view re-added elsewhere meanwhile survives, and a controller's view is only detached.
 * The badge classes declare Q_OBJECT, so the moc output is included at the end.
 */
#include "PZKit/Foundation/ViewHierarchy.h"
#include "PZKit/Foundation/ViewStyle.h"

#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"

#include "ManualClock.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class HierarchyTestBadge : public platform::View {
    Q_OBJECT
};

class HierarchyTestSmallBadge : public HierarchyTestBadge {
    Q_OBJECT
};

namespace {

TEST(ViewHierarchyTest, AddsInOrderAndRemovesByClass)
{
    platform::View view;
    auto* plain = new platform::View;
    auto* badge = new HierarchyTestBadge;
    auto* small = new HierarchyTestSmallBadge;
    pz::ViewHierarchy::addSubviews(view, { plain, badge, small });
    EXPECT_EQ(view.subviews(), (QList<platform::View*> { plain, badge, small }));

    // A null class removes nothing.
    pz::ViewHierarchy::removeSubviews(view, nullptr);
    EXPECT_EQ(view.subviews().size(), 3);
    // The badge and its HierarchyTestSmallBadge subclass both go, while the plain view stays.
    pz::ViewHierarchy::removeSubviews<HierarchyTestBadge>(view);
    EXPECT_EQ(view.subviews(), QList<platform::View*> { plain });
    // Removal left these views alive, and no event-loop turn runs in this test, so it frees them
    // itself.
    delete badge;
    delete small;

    pz::ViewHierarchy::removeAllSubviews(view);
    EXPECT_TRUE(view.subviews().isEmpty());
    delete plain;
}

TEST(ViewHierarchyTest, WithoutAWindowThereIsNothingAround)
{
    platform::View view(QRectF(0, 0, 10, 10));
    EXPECT_EQ(pz::ViewHierarchy::contentViewController(view), nullptr);
    EXPECT_EQ(pz::ViewHierarchy::windowController(view), nullptr);
    // Without a window there is no screen, and the lookup reports none rather than failing.
    EXPECT_FALSE(pz::ViewHierarchy::screen(view));
}

TEST(ViewHierarchyTest, AViewInAWindowReachesWhatTheWindowHolds)
{
    // Declared first, so it outlives the window that shows its view.
    platform::ViewController controller;
    auto* content = new platform::View(QRectF(0, 0, 300, 200));
    controller.setView(content);
    auto* window = new platform::Window;
    platform::WindowController windowController(window); // owns the window
    window->setFrame(QRectF(100, 100, 300, 200), false);
    window->setContentViewController(&controller);
    auto* child = new platform::View(QRectF(0, 0, 10, 10));
    content->addSubview(child);

    EXPECT_EQ(pz::ViewHierarchy::contentViewController(*child), &controller);
    EXPECT_EQ(pz::ViewHierarchy::windowController(*child), &windowController);
    EXPECT_EQ(pz::ViewHierarchy::screen(*child), window->screen());
    // The window has a screen, so the result is not empty.
    EXPECT_TRUE(pz::ViewHierarchy::screen(*child));
}

TEST(ViewHierarchyTest, SnapshotHasTheBoundsSize)
{
    platform::View view(QRectF(0, 0, 40, 20));
    pz::ViewStyle::setBackgroundColor(view, platform::Color(QColor(Qt::red)));
    // The snapshot is sized by the view's bounds, 40x20. At scale 1.0 its pixels show the red
    // background at the centre.
    const platform::Image image = pz::ViewHierarchy::snapshotImage(view);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.size(), QSizeF(40, 20));
    const QImage pixels = image.cgImage(1.0);
    ASSERT_FALSE(pixels.isNull());
    EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
}

class ViewHierarchyTakenOutTest : public testsupport::ManualClockTest {
protected:
    // Counts every live widget in the application. A drop in this count is how deferred deletion
    // is observed.
    static int widgets() { return int(QApplication::allWidgets().size()); }
};

struct TakeOutCase {
    const char* name;
    bool byClass;
    int left; // of each parent's ten subviews, five of them badges
};

void PrintTo(const TakeOutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewHierarchyTakeOutTest : public ViewHierarchyTakenOutTest,
                                 public ::testing::WithParamInterface<TakeOutCase> { };

TEST_P(ViewHierarchyTakeOutTest, WhatLeavesGoesOnTheNextTurn)
{
    const TakeOutCase& c = GetParam();
    const int before = widgets();
    std::vector<std::unique_ptr<platform::View>> parents;
    for (int p = 0; p < 10; ++p) {
        parents.push_back(std::make_unique<platform::View>());
        for (int s = 0; s < 5; ++s) {
            parents.back()->addSubview(new platform::View);
            parents.back()->addSubview(new HierarchyTestSmallBadge);
        }
    }
    // 10 parents plus 10 x 10 subviews gives 110 new widgets.
    ASSERT_EQ(widgets(), before + 110);
    for (const auto& parent : parents) {
        if (c.byClass)
            pz::ViewHierarchy::removeSubviews<HierarchyTestBadge>(*parent);
        else
            pz::ViewHierarchy::removeAllSubviews(*parent);
        // Removal takes effect on the subview list at once, even though destruction waits.
        EXPECT_EQ(parent->subviews().size(), c.left);
    }
    // Deletion of removed views happens only when the loop turns. Before this, the widget count
    // still includes them.
    loop().runUntilIdle();
    // The 10 parents stay, plus the subviews left behind: 10 for "all", 10 + 50 = 60 for
    // "byClass".
    EXPECT_EQ(widgets(), before + 10 + 10 * c.left);
}

INSTANTIATE_TEST_SUITE_P(Removals, ViewHierarchyTakeOutTest,
    ::testing::Values(TakeOutCase { "all", false, 0 }, TakeOutCase { "byClass", true, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewHierarchyTakenOutTest, AViewTakenInMeanwhileStaysWithItsNewOwner)
{
    platform::View parent;
    platform::View other;
    platform::ViewController controller;
    auto* controlled = new platform::View;
    controller.setView(controlled);
    QPointer<platform::View> plain = new platform::View;
    QPointer<platform::View> moved = new platform::View;
    pz::ViewHierarchy::addSubviews(parent, { plain, moved, controlled });

    pz::ViewHierarchy::removeAllSubviews(parent);
    // Re-adding before the loop turns rescues the view from the pending deletion.
    other.addSubview(moved);
    loop().runUntilIdle();
    EXPECT_FALSE(plain);
    ASSERT_TRUE(moved);
    EXPECT_EQ(other.subviews(), QList<platform::View*> { moved });
    EXPECT_EQ(controller.view(), controlled) << "its controller keeps its view";
    // The controller's view is only detached, not destroyed.
    EXPECT_EQ(controlled->superview(), nullptr);
}

} // namespace

#include "ViewHierarchyTest.moc"
