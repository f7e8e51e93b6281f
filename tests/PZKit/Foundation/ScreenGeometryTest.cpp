#include "PZKit/Foundation/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace {

class ScreensEnvironment : public platform::DesktopEnvironment {
public:
    QList<platform::ScreenDescription> list;
    QList<platform::ScreenDescription> screens() const override { return list; }
};

platform::ScreenDescription screen(const QRectF& frame, std::optional<quint32> displayID, bool builtIn = false)
{
    platform::ScreenDescription description;
    description.frame = frame;
    description.visibleFrame = frame;
    description.displayID = displayID;
    description.builtIn = builtIn;
    return description;
}

class ScreenGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::DesktopEnvironment::install(&environment); }
    void TearDown() override { platform::DesktopEnvironment::install(nullptr); }
    ScreensEnvironment environment;
};

TEST_F(ScreenGeometryTest, FrameShorthands)
{
    const platform::Screen s(screen(QRectF(-1920, 100, 1920, 1080), 2));
    using G = pz::ScreenGeometry;
    EXPECT_EQ(G::x(s), -1920);
    EXPECT_EQ(G::y(s), 100);
    EXPECT_EQ(G::width(s), 1920);
    EXPECT_EQ(G::height(s), 1080);
    EXPECT_EQ(G::size(s), QSizeF(1920, 1080));
    EXPECT_EQ(G::origin(s), QPointF(-1920, 100));
    EXPECT_EQ(G::center(s), QPointF(-960, 640));
    EXPECT_EQ(G::centerX(s), -960);
    EXPECT_EQ(G::centerY(s), 640);
    EXPECT_EQ(G::maxX(s), 0);
    EXPECT_EQ(G::maxY(s), 1180);
}

TEST_F(ScreenGeometryTest, MainScreenIsThePrimaryWithoutAKeyWindow)
{
    environment.list = { screen(QRectF(0, 0, 1440, 900), 1), screen(QRectF(1440, 0, 1920, 1080), 2) };
    const auto screens = platform::Screen::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_TRUE(pz::ScreenGeometry::isMain(screens[0]));
    EXPECT_FALSE(pz::ScreenGeometry::isMain(screens[1]));

    environment.list.clear();
    EXPECT_FALSE(pz::ScreenGeometry::isMain(screens[0]));
}

TEST_F(ScreenGeometryTest, DisplayNumberAndTheBuiltInDisplay)
{
    // The first screen has no display number, so it cannot count as built in.
    environment.list = { screen(QRectF(0, 0, 1440, 900), std::nullopt, true), screen(QRectF(1440, 0, 1920, 1080), 7),
        screen(QRectF(-1440, 0, 1440, 900), 9, true) };
    const auto screens = platform::Screen::screens();
    EXPECT_FALSE(pz::ScreenGeometry::displayID(screens[0]));
    EXPECT_FALSE(pz::ScreenGeometry::isBuiltin(screens[0]));
    EXPECT_EQ(pz::ScreenGeometry::displayID(screens[1]), 7u);
    EXPECT_FALSE(pz::ScreenGeometry::isBuiltin(screens[1]));
    EXPECT_TRUE(pz::ScreenGeometry::isBuiltin(screens[2]));
    const auto builtin = pz::ScreenGeometry::builtinScreen();
    ASSERT_TRUE(builtin);
    EXPECT_EQ(pz::ScreenGeometry::displayID(*builtin), 9u);

    environment.list.removeLast();
    EXPECT_FALSE(pz::ScreenGeometry::builtinScreen());
}

} // namespace
