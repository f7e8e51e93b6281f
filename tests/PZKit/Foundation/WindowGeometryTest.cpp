#include "PZKit/Foundation/WindowGeometry.h"
#include "PZKit/Foundation/WindowFactory.h"

#include "Platform/AppKit/View.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

static void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

using pz::WindowGeometry;

// Counts the will-draw passes that a window's display runs over its content.
class DrawCountingView : public platform::View {
public:
    void viewWillDraw() override { ++passes; }
    int passes = 0;
};

class WindowGeometryTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = std::make_unique<platform::Window>(QRectF(), platform::WindowStyle::borderless);
        content = new DrawCountingView();
        window->setContentView(content);
        window->setFrame(QRectF(100, 200, 300, 150), false);
        content->passes = 0;
    }
    void TearDown() override
    {
        window.reset();
        ManualClockTest::TearDown();
    }
    std::unique_ptr<platform::Window> window;
    DrawCountingView* content = nullptr;
};

TEST_F(WindowGeometryTest, ReadsArePlainSumsOnTheFrame)
{
    EXPECT_EQ(WindowGeometry::x(*window), 100);
    EXPECT_EQ(WindowGeometry::y(*window), 200);
    EXPECT_EQ(WindowGeometry::width(*window), 300);
    EXPECT_EQ(WindowGeometry::height(*window), 150);
    EXPECT_EQ(WindowGeometry::size(*window), QSizeF(300, 150));
    EXPECT_EQ(WindowGeometry::origin(*window), QPointF(100, 200));
    EXPECT_EQ(WindowGeometry::center(*window), QPointF(250, 275));
    EXPECT_EQ(WindowGeometry::centerX(*window), 250);
    EXPECT_EQ(WindowGeometry::centerY(*window), 275);
    EXPECT_EQ(WindowGeometry::maxX(*window), 400);
    EXPECT_EQ(WindowGeometry::maxY(*window), 350);
    EXPECT_EQ(WindowGeometry::localCenter(*window), QPointF(150, 75));
}

struct SetCase {
    const char* name;
    std::function<void(platform::Window&)> set;
    QRectF expected;
};

void PrintTo(const SetCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowGeometrySetTest : public WindowGeometryTest, public ::testing::WithParamInterface<SetCase> { };

// Starting from (100, 200, 300 x 150).
TEST_P(WindowGeometrySetTest, EachSetIsOneDisplayedFrameChange)
{
    int resizes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::WindowNotifications::didResize, window.get(), [&](const platform::Notification&) { ++resizes; });
    const QRectF before = window->frame();
    GetParam().set(*window);
    EXPECT_EQ(window->frame(), GetParam().expected);
    EXPECT_EQ(content->passes, 1) << "the window displays once";
    EXPECT_EQ(resizes, before.size() == GetParam().expected.size() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Properties, WindowGeometrySetTest,
    ::testing::Values(SetCase { "x", [](auto& w) { WindowGeometry::setX(w, 10); }, QRectF(10, 200, 300, 150) },
        SetCase { "y", [](auto& w) { WindowGeometry::setY(w, -40); }, QRectF(100, -40, 300, 150) },
        SetCase { "width", [](auto& w) { WindowGeometry::setWidth(w, 500); }, QRectF(100, 200, 500, 150) },
        // The window grows upwards: the bottom edge stays.
        SetCase { "height", [](auto& w) { WindowGeometry::setHeight(w, 400); }, QRectF(100, 200, 300, 400) },
        SetCase { "size",
            [](auto& w) {
                WindowGeometry::setSize(w, { 50, 60 });
            },
            QRectF(100, 200, 50, 60) },
        SetCase { "origin",
            [](auto& w) {
                WindowGeometry::setOrigin(w, { 1, 2 });
            },
            QRectF(1, 2, 300, 150) },
        SetCase { "center",
            [](auto& w) {
                WindowGeometry::setCenter(w, { 0, 0 });
            },
            QRectF(-150, -75, 300, 150) },
        // Width 300 centred on 500: origin.x 350, the vertical place unchanged.
        SetCase { "centerX", [](auto& w) { WindowGeometry::setCenterX(w, 500); }, QRectF(350, 200, 300, 150) },
        SetCase { "centerY", [](auto& w) { WindowGeometry::setCenterY(w, 75); }, QRectF(100, 0, 300, 150) },
        SetCase { "maxX", [](auto& w) { WindowGeometry::setMaxX(w, 1000); }, QRectF(700, 200, 300, 150) },
        SetCase { "maxY", [](auto& w) { WindowGeometry::setMaxY(w, 150); }, QRectF(100, 0, 300, 150) },
        // Setting what is already there still redraws.
        SetCase { "same x", [](auto& w) { WindowGeometry::setX(w, 100); }, QRectF(100, 200, 300, 150) },
        SetCase { "same size",
            [](auto& w) {
                WindowGeometry::setSize(w, { 300, 150 });
            },
            QRectF(100, 200, 300, 150) }),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

TEST(WindowFactoryTest, TransparentWindowIsTitledWithHiddenButtonsAndAClearMovableBackground)
{
    std::unique_ptr<platform::Window> window(pz::WindowFactory::transparentWindow());
    EXPECT_EQ(window->frame(), QRectF());
    EXPECT_EQ(window->styleMask(), platform::StyleMask(0x8007));
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    EXPECT_EQ(window->titlebarHeight(), 0) << "the content reaches under the title bar";
    using Button = platform::Window::ButtonType;
    for (Button type : { Button::Close, Button::Miniaturize, Button::Zoom }) {
        platform::View* button = window->standardWindowButton(type);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isHidden());
    }
    EXPECT_EQ(window->backgroundColor().qColor().alpha(), 0);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_FALSE(window->isVisible()) << "the caller shows it";

    // Nothing is visible until it has a frame and is ordered in.
    window->setFrame(QRectF(0, 0, 200, 100), false);
    EXPECT_TRUE(window->snapshot().pixelColor(100, 50).alpha() == 0);
}

} // namespace
