#include "PZKit/Foundation/ViewHierarchy.h"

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

TEST(ViewHierarchyTest, SnapshotHasTheBoundsSize)
{
    platform::View view(QRectF(0, 0, 40, 20));
    const platform::Image image = pz::ViewHierarchy::snapshotImage(view);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.size(), QSizeF(40, 20));
}

} // namespace

#include "ViewHierarchyTest.moc"
