#include "PZKit/Foundation/ViewHierarchy.h"
#include "PZKit/Foundation/ViewStyle.h"

#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"

#include <gtest/gtest.h>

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

    pz::ViewHierarchy::removeSubviews(view, nullptr);
    EXPECT_EQ(view.subviews().size(), 3);
    pz::ViewHierarchy::removeSubviews<HierarchyTestBadge>(view);
    EXPECT_EQ(view.subviews(), QList<platform::View*> { plain });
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
    EXPECT_TRUE(pz::ViewHierarchy::screen(*child));
}

TEST(ViewHierarchyTest, SnapshotHasTheBoundsSize)
{
    platform::View view(QRectF(0, 0, 40, 20));
    pz::ViewStyle::setBackgroundColor(view, platform::Color(QColor(Qt::red)));
    const platform::Image image = pz::ViewHierarchy::snapshotImage(view);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.size(), QSizeF(40, 20));
    const QImage pixels = image.cgImage(1.0);
    ASSERT_FALSE(pixels.isNull());
    EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
}

} // namespace

#include "ViewHierarchyTest.moc"
