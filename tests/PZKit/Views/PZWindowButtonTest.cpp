#include "PZKit/Views/PZWindowButton.h"
#include "PZKit/Foundation/OS.h"
#include "PZKit/Views/PZWindowOperateView.h"

#include "ManualClock.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/TestDesktop.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <vector>

using pz::PZWindowButton;
using pz::PZWindowButtonType;
using pz::PZWindowOperateView;
using Kind = pz::PZWindowButtonType;

namespace {

class PZWindowButtonTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        savedVersion = platform::ProcessInfo::shared().operatingSystemVersion();
        runOn({ 14, 5, 0 });
    }
    void TearDown() override
    {
        window.reset();
        other.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ProcessInfo::shared().setOperatingSystemVersion(savedVersion);
        pz::OS::resetCachesForTesting();
        ManualClockTest::TearDown();
    }
    static void runOn(platform::OperatingSystemVersion version)
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion(version);
        pz::OS::resetCachesForTesting();
    }
    // A titled window that can close, miniaturise and resize, in front.
    platform::Window* makeWindow()
    {
        using namespace platform::WindowStyle;
        window = std::make_unique<platform::Window>(
            QRectF(100, 100, 400, 300), titled | closable | miniaturizable | resizable);
        window->setReleasedWhenClosed(false);
        window->orderFront();
        return window.get();
    }
    // Another window that takes the key state away.
    void makeOtherKey()
    {
        other = std::make_unique<platform::Window>(QRectF(600, 100, 200, 200), platform::WindowStyle::titled);
        other->setReleasedWhenClosed(false);
        other->makeKeyAndOrderFront();
    }
    // A press and release on a view of the window, as the desktop sends them.
    void click(platform::View* view)
    {
        const QPointF point = view->convertTo(view->bounds().center(), nullptr);
        for (auto type : { platform::EventType::LeftMouseDown, platform::EventType::LeftMouseUp }) {
            platform::Event event;
            event.type = type;
            event.window = view->window();
            event.locationInWindow = point;
            event.clickCount = 1;
            platform::Application::shared().sendEvent(event);
        }
    }

    testsupport::TestDesktop desktop;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Window> other;
    platform::OperatingSystemVersion savedVersion;
};

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

void expectColour(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
}

TEST_F(PZWindowButtonTest, RawValues)
{
    EXPECT_EQ(pz::PZWindowButtonTypeFromRawValue(0), Kind::closeButton);
    EXPECT_EQ(pz::PZWindowButtonTypeFromRawValue(3), Kind::exitFullScreenButton);
    EXPECT_EQ(pz::PZWindowButtonTypeFromRawValue(4), std::nullopt);
}

// Every kind in every state, drawn at 4 pixels per point on a 20-point button: the gradient's centre, the rim
// line, and a point on the symbol.
TEST_F(PZWindowButtonTest, DrawingByKindKeyHoverAndFullScreen)
{
    struct Palette {
        QColor centre, rim, symbol;
    };
    auto palette = [](Kind kind) -> Palette {
        switch (kind) {
        case Kind::closeButton:
            return { rgb(255, 95, 86), rgb(226, 62, 55), rgb(118, 52, 51) };
        case Kind::minimizeButton:
            return { rgb(255, 189, 46), rgb(223, 157, 24), rgb(153, 88, 1) };
        default:
            return { rgb(39, 201, 63), rgb(46, 176, 60), rgb(1, 100, 0) };
        }
    };
    // A point on each symbol in bounds coordinates (y up), as fractions of the size.
    auto symbolPoint = [](Kind kind) -> QPointF {
        switch (kind) {
        case Kind::closeButton:
            return { 0.36, 0.36 };
        case Kind::minimizeButton:
            return { 0.4, 0.5 };
        case Kind::fullScreenButton:
            return { 0.3, 0.65 };
        default:
            return { 0.4, 0.6 };
        }
    };
    makeWindow();
    for (Kind kind : { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton, Kind::exitFullScreenButton }) {
        for (bool key : { false, true }) {
            for (bool fullScreen : { false, true }) {
                for (bool hover : { false, true }) {
                    SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " key " << key << " full screen "
                                                    << fullScreen << " hover " << hover);
                    auto* button = new PZWindowButton(kind);
                    button->setFrame(QRectF(10, 10, 20, 20));
                    window->contentView()->addSubview(button);
                    if (key)
                        window->makeKeyWindow();
                    else
                        makeOtherKey();
                    if (fullScreen != window->isFullScreen())
                        window->toggleFullScreen();
                    button->setHover(hover);
                    EXPECT_EQ(button->isActive(), key);
                    EXPECT_EQ(button->isWindowFullScreen(), fullScreen);

                    Palette expected = palette(kind);
                    if (!key && !hover) {
                        expected.centre = rgb(79, 83, 79);
                        expected.rim = rgb(65, 65, 65);
                    }
                    const bool greyMinimise = kind == Kind::minimizeButton && fullScreen;
                    if (greyMinimise) {
                        expected.centre = rgb(94, 98, 94);
                        expected.rim = rgb(80, 80, 80);
                    }
                    EXPECT_EQ(button->isEnabled(), !greyMinimise);

                    const QImage image = button->grabImage(4);
                    ASSERT_EQ(image.size(), QSize(80, 80));
                    // The centre only where no symbol crosses it.
                    if (!hover || greyMinimise || kind == Kind::fullScreenButton)
                        expectColour(image.pixelColor(40, 40), expected.centre);
                    expectColour(image.pixelColor(2, 40), expected.rim, 6);
                    const QPointF p = symbolPoint(kind);
                    const QColor atSymbol = image.pixelColor(int(p.x() * 80), int((1 - p.y()) * 80));
                    if (hover && !greyMinimise) {
                        expectColour(atSymbol, expected.symbol, 8);
                    } else {
                        // The gradient there, between centre and rim colours: far from the symbol's.
                        EXPECT_GT(std::abs(atSymbol.red() - expected.symbol.red())
                                + std::abs(atSymbol.green() - expected.symbol.green()),
                            20);
                    }
                    delete button;
                    if (window->isFullScreen())
                        window->toggleFullScreen();
                }
            }
        }
    }
}

TEST_F(PZWindowButtonTest, FollowsItsWindowsKeyAndFullScreenState)
{
    makeWindow();
    window->makeKeyWindow();
    auto* button = new PZWindowButton(Kind::minimizeButton);
    window->contentView()->addSubview(button);
    EXPECT_TRUE(button->isActive()) << "a button added to a key window draws in colour";
    makeOtherKey();
    EXPECT_FALSE(button->isActive());
    window->makeKeyWindow();
    EXPECT_TRUE(button->isActive());
    window->toggleFullScreen();
    EXPECT_TRUE(button->isWindowFullScreen());
    EXPECT_FALSE(button->isEnabled());
    window->toggleFullScreen();
    EXPECT_TRUE(button->isEnabled());

    // Moved into a window already in full screen: disabled at once.
    button->removeFromSuperview();
    window->toggleFullScreen();
    window->contentView()->addSubview(button);
    EXPECT_TRUE(button->isWindowFullScreen());
    EXPECT_FALSE(button->isEnabled());
    // Out of the window it hears nothing more.
    button->removeFromSuperview();
    window->toggleFullScreen();
    EXPECT_TRUE(button->isWindowFullScreen());
    delete button;
}

TEST_F(PZWindowButtonTest, AButtonAloneShowsItsOwnHoverAndTracksUnlessIgnored)
{
    PZWindowButton button(Kind::closeButton);
    button.setFrame(QRectF(0, 0, 14, 14));
    ASSERT_EQ(button.trackingAreas().size(), 1);
    EXPECT_EQ(button.trackingAreas().front()->options(), 0x81u);
    button.mouseEntered(platform::Event {});
    EXPECT_TRUE(button.isHover());
    button.mouseExited(platform::Event {});
    EXPECT_FALSE(button.isHover());
    button.setIgnoreMouseHover(true);
    EXPECT_TRUE(button.trackingAreas().isEmpty());
    // A new kind clears the hover.
    button.setHover(true);
    button.setButtonType(Kind::minimizeButton);
    EXPECT_FALSE(button.isHover());

    // In a row the row tracks the pointer for its buttons, and a button passes the event on to it.
    PZWindowOperateView row(QList<Kind> { Kind::closeButton, Kind::minimizeButton });
    PZWindowButton* inRow = row.buttonForType(Kind::closeButton);
    ASSERT_NE(inRow, nullptr);
    inRow->setFrameSize(QSizeF(13, 13));
    EXPECT_TRUE(inRow->trackingAreas().isEmpty());
    inRow->mouseEntered(platform::Event {});
    EXPECT_TRUE(row.buttonForType(Kind::minimizeButton)->isHover()) << "the row's hover, for all";
}

TEST_F(PZWindowButtonTest, RowSizesAndFrames)
{
    struct Case {
        platform::OperatingSystemVersion os;
        QList<Kind> kinds;
        double width;
        double wh, margin;
        int buttons;
    };
    const std::vector<Case> cases {
        { { 26, 0, 0 }, { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton }, 61.5, 14.5, 9, 3 },
        { { 14, 0, 0 }, { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton }, 54, 13, 7.5, 3 },
        { { 26, 0, 0 }, { Kind::closeButton, Kind::exitFullScreenButton }, 2 * 23.5 - 9, 14.5, 9, 1 },
        { { 14, 0, 0 }, { Kind::closeButton, Kind::exitFullScreenButton }, 2 * 20.5 - 7.5, 13, 7.5, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os.majorVersion);
        runOn(c.os);
        PZWindowOperateView row(c.kinds);
        EXPECT_EQ(row.buttonWH(), c.wh);
        EXPECT_EQ(row.buttonMargin(), c.margin);
        EXPECT_EQ(row.frame().size(), QSizeF(c.width, 15));
        EXPECT_EQ(row.subviews().size(), c.buttons);
        row.layoutSubtreeIfNeeded();
        double x = 0;
        for (platform::View* view : row.subviews()) {
            auto* button = qobject_cast<PZWindowButton*>(view);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->frame(), QRectF(x, (15 - c.wh) * 0.5, c.wh, c.wh));
            EXPECT_TRUE(button->ignoreMouseHover());
            EXPECT_EQ(button->target(), &row);
            EXPECT_EQ(button->action(), QByteArray("opreateButtonClicked"));
            x += c.wh + c.margin;
        }
    }
    // No kinds: no buttons, the frame untouched.
    PZWindowOperateView row(QRectF(3, 4, 50, 10));
    row.setButtonTypes(std::nullopt);
    EXPECT_EQ(row.frame(), QRectF(3, 4, 50, 10));
    row.setButtonTypes(QList<Kind> { Kind::minimizeButton });
    EXPECT_EQ(row.frame().topLeft(), QPointF(3, 4)) << "the origin stays";
    EXPECT_EQ(row.subviews().size(), 1);
    row.setButtonTypes(std::nullopt);
    EXPECT_TRUE(row.subviews().isEmpty());
}

TEST_F(PZWindowButtonTest, RowHoverShowsEveryButtonsSymbolAndAClickHidesThem)
{
    makeWindow();
    auto* row
        = new PZWindowOperateView(QList<Kind> { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton });
    row->setFrameOrigin(QPointF(10, 10));
    window->contentView()->addSubview(row);
    ASSERT_EQ(row->trackingAreas().size(), 1);
    EXPECT_EQ(row->trackingAreas().front()->options(), 0x81u);
    row->mouseEntered(platform::Event {});
    for (platform::View* view : row->subviews())
        EXPECT_TRUE(qobject_cast<PZWindowButton*>(view)->isHover());
    row->mouseExited(platform::Event {});
    for (platform::View* view : row->subviews())
        EXPECT_FALSE(qobject_cast<PZWindowButton*>(view)->isHover());
    row->mouseEntered(platform::Event {});
    std::vector<Kind> handled;
    row->setOperateHandler([&](Kind kind) { handled.push_back(kind); });
    row->layoutSubtreeIfNeeded();
    click(row->buttonForType(Kind::fullScreenButton));
    for (platform::View* view : row->subviews())
        EXPECT_FALSE(qobject_cast<PZWindowButton*>(view)->isHover());
    EXPECT_EQ(handled, std::vector<Kind> { Kind::fullScreenButton }) << "the kind clicked";
}

TEST_F(PZWindowButtonTest, FullScreenClickTogglesAndFlipsTheButtonLater)
{
    makeWindow();
    auto* row
        = new PZWindowOperateView(QList<Kind> { Kind::closeButton, Kind::minimizeButton, Kind::fullScreenButton });
    window->contentView()->addSubview(row);
    row->layoutSubtreeIfNeeded();
    std::vector<Kind> handled;
    row->setOperateHandler([&](Kind kind) { handled.push_back(kind); });
    PZWindowButton* button = row->buttonForType(Kind::fullScreenButton);
    click(button);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(button->buttonType(), Kind::fullScreenButton);
    advance(0.19);
    EXPECT_EQ(button->buttonType(), Kind::fullScreenButton);
    advance(0.02);
    EXPECT_EQ(button->buttonType(), Kind::exitFullScreenButton);
    click(button);
    EXPECT_FALSE(window->isFullScreen());
    advance(0.21);
    EXPECT_EQ(button->buttonType(), Kind::fullScreenButton);
    EXPECT_EQ(handled, (std::vector<Kind> { Kind::fullScreenButton, Kind::exitFullScreenButton }));

    // Without a window the flip still comes; a button gone meanwhile is left alone.
    PZWindowOperateView loose(QList<Kind> { Kind::fullScreenButton });
    PZWindowButton* alone = loose.buttonForType(Kind::fullScreenButton);
    loose.handleButtonClick(alone);
    advance(0.21);
    EXPECT_EQ(alone->buttonType(), Kind::exitFullScreenButton);
    loose.handleButtonClick(alone);
    loose.setButtonTypes(std::nullopt);
    advance(0.21);
}

TEST_F(PZWindowButtonTest, ARowInAFullScreenWindowShowsTheExitButtonAfterHalfASecond)
{
    makeWindow();
    window->toggleFullScreen();
    auto* row = new PZWindowOperateView(QList<Kind> { Kind::closeButton, Kind::fullScreenButton });
    window->contentView()->addSubview(row);
    PZWindowButton* button = row->buttonForType(Kind::fullScreenButton);
    advance(0.49);
    EXPECT_EQ(button->buttonType(), Kind::fullScreenButton);
    advance(0.02);
    EXPECT_EQ(button->buttonType(), Kind::exitFullScreenButton);
    EXPECT_EQ(row->buttonForType(Kind::fullScreenButton), nullptr);

    // Not in full screen: it stays; a row gone before the check is left alone.
    window->toggleFullScreen();
    auto* second = new PZWindowOperateView(QList<Kind> { Kind::fullScreenButton });
    window->contentView()->addSubview(second);
    advance(0.6);
    EXPECT_NE(second->buttonForType(Kind::fullScreenButton), nullptr);
    auto* third = new PZWindowOperateView(QList<Kind> { Kind::fullScreenButton });
    window->contentView()->addSubview(third);
    delete third;
    advance(0.6);
}

TEST_F(PZWindowButtonTest, CloseAndMinimiseActOnARealWindow)
{
    makeWindow();
    auto* row = new PZWindowOperateView(QList<Kind> { Kind::closeButton, Kind::minimizeButton });
    window->contentView()->addSubview(row);
    row->layoutSubtreeIfNeeded();
    std::vector<Kind> handled;
    row->setOperateHandler([&](Kind kind) { handled.push_back(kind); });
    click(row->buttonForType(Kind::minimizeButton));
    EXPECT_TRUE(window->isMiniaturized());
    window->deminiaturize();
    click(row->buttonForType(Kind::closeButton));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(handled, (std::vector<Kind> { Kind::minimizeButton, Kind::closeButton }));
    // A row without a window only reports.
    PZWindowOperateView loose(QList<Kind> { Kind::closeButton });
    loose.setOperateHandler([&](Kind kind) { handled.push_back(kind); });
    loose.handleButtonClick(loose.buttonForType(Kind::closeButton));
    EXPECT_EQ(handled.size(), 3u);
}

TEST_F(PZWindowButtonTest, ADisabledButtonSendsNothing)
{
    makeWindow();
    window->toggleFullScreen();
    auto* row = new PZWindowOperateView(QList<Kind> { Kind::minimizeButton });
    window->contentView()->addSubview(row);
    row->layoutSubtreeIfNeeded();
    int handled = 0;
    row->setOperateHandler([&](Kind) { ++handled; });
    PZWindowButton* button = row->buttonForType(Kind::minimizeButton);
    EXPECT_FALSE(button->isEnabled());
    click(button);
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(window->isMiniaturized());
}

} // namespace
