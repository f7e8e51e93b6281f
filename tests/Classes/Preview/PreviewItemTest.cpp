/*
 * Tests of a single preview in the panel: which window buttons it shows and where, the floating
 * title window above it, what clicks on it and its buttons do to the simulated desktop, and how it
 * draws its screenshot. Each test adds applications through the PanelTest fixture, calls start(),
 * then hovers a Dock item and usually waits for the capture workers before looking at items().
 * Buttons and the title only appear once the pointer has been moved onto a preview, which
 * enterFirstPreview does. The menus() helper controls which menu shortcuts the simulated
 * application offers, and the tests show that these decide some of the buttons.
 */
#include "PanelTest.h"

#include "App/NotificationNames.h"
#include "Main/Preview/OperateButton.h"

#include "PZKit/Views/PZTextField.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using platform::sim::SceneMenu;
using platform::sim::SceneMenuItem;

// Builds one menu item with a shortcut character and modifier mask; a mask of 0 is what
// AllFourInOrder uses for the Q item that brings up the quit button.
SceneMenuItem menuItem(const QString& title, const QString& character, int modifiers)
{
    SceneMenuItem item;
    item.title = title;
    item.commandCharacter = character;
    item.commandModifiers = modifiers;
    return item;
}

// Menus with exactly the shortcuts given (none of the standard ones).
QList<SceneMenu> menus(QList<SceneMenuItem> items)
{
    // Every menu built here starts with an About item on I, so menus({}) still gives one App menu,
    // but one with no Q or Control-F shortcut.
    items.prepend(menuItem(QStringLiteral("About"), QStringLiteral("I"), 0));
    return { SceneMenu { 0, QStringLiteral("App"), items } };
}

// Adds pointer and button helpers to PanelTest for tests that look inside one preview.
class PreviewItemTest : public PanelTest {
protected:
    // Shows the panel of one application and points at its first preview.
    DisplayItem* enterFirstPreview(const QString& name)
    {
        hover(name);
        // Waiting for the workers first means the preview has its screenshot before the pointer
        // enters it.
        finishWorkers();
        // Returns null rather than failing, so each caller decides with ASSERT_TRUE.
        if (!panelShown() || items().isEmpty())
            return nullptr;
        DisplayItem* item = items().first();
        // Entering the preview is what shows its buttons and the title window; hovering the Dock
        // item alone does not.
        moveTo(previewCentre(item));
        return item;
    }
    static QList<double> visibleButtonXs(DisplayItem* item)
    {
        QList<double> xs;
        // The fixed order quit, close, minimise, full screen is the order the expected lists are
        // written in, and hidden buttons are skipped, so the result holds only the visible ones.
        for (OperateButton* button : { item->quitBtn(), item->closeBtn(), item->miniBtn(), item->fullscreenBtn() }) {
            if (!button->isHidden())
                xs.append(button->frame().x());
        }
        return xs;
    }
    static QList<OperateButtonType> visibleButtonTypes(DisplayItem* item)
    {
        QList<OperateButtonType> types;
        for (OperateButton* button : { item->quitBtn(), item->closeBtn(), item->miniBtn(), item->fullscreenBtn() }) {
            if (!button->isHidden())
                types.append(button->type());
        }
        return types;
    }
};

// A window with neither minimise nor full-screen button, in an application whose menus have no Q
// shortcut, keeps only close, and close takes the first slot at x 10.
TEST_F(PreviewItemTest, OnlyACloseButton)
{
    auto win = window(QStringLiteral("Only close"));
    win.hasMinimizeButton = false;
    win.hasFullScreenButton = false;
    addApp(QStringLiteral("Plain"), { win }, true, menus({}));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Plain"));
    ASSERT_TRUE(item);
    EXPECT_EQ(visibleButtonTypes(item), QList<OperateButtonType> { OperateButtonType::close });
    EXPECT_EQ(visibleButtonXs(item), QList<double> { 10 });
}

TEST_F(PreviewItemTest, AllFourInOrder)
{
    addApp(QStringLiteral("Full"), { window(QStringLiteral("All")) }, true,
        menus({ menuItem(QStringLiteral("Quit"), QStringLiteral("Q"), 0) }));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Full"));
    ASSERT_TRUE(item);
    EXPECT_EQ(visibleButtonTypes(item),
        (QList<OperateButtonType> { OperateButtonType::quit, OperateButtonType::close, OperateButtonType::minimize,
            OperateButtonType::fullScreen }));
    // Slots step by 20 points from x 10: the 15-point buttons checked below with 5 points between
    // them.
    EXPECT_EQ(visibleButtonXs(item), (QList<double> { 10, 30, 50, 70 }));
    for (OperateButton* button : { item->quitBtn(), item->closeBtn() }) {
        EXPECT_EQ(button->frame().size(), QSizeF(15, 15));
        EXPECT_EQ(button->frame().y(), 45);
    }
}

// The Quit Later item carries Shift, so it is not taken as the quit shortcut, and the buttons
// close up from x 10 without a quit slot.
TEST_F(PreviewItemTest, ButtonsFollowTheMenusWhenTheWindowLacksThem)
{
    // No Command-Q item: no quit button; a Control-Command-F item stands in for the full-screen button.
    auto win = window(QStringLiteral("Menus"));
    win.hasFullScreenButton = false;
    addApp(QStringLiteral("Menus"), { win }, true,
        menus({ menuItem(QStringLiteral("Full Screen"), QStringLiteral("F"), platform::ax::MenuItemModifierControl),
            menuItem(QStringLiteral("Quit Later"), QStringLiteral("Q"), platform::ax::MenuItemModifierShift) }));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Menus"));
    ASSERT_TRUE(item);
    EXPECT_EQ(visibleButtonTypes(item),
        (QList<OperateButtonType> {
            OperateButtonType::close, OperateButtonType::minimize, OperateButtonType::fullScreen }));
    EXPECT_EQ(visibleButtonXs(item), (QList<double> { 10, 30, 50 }));
}

TEST_F(PreviewItemTest, LeavingThePreviewHidesTheButtonsAndTheTitle)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->closeBtn()->isHidden());
    ASSERT_TRUE(panel().titleWindow()->isVisible());

    // Into the gap between the previews, still inside the panel.
    const QRectF frame = panelWindow()->frame();
    // Five points inside the panel's left edge, halfway up it; the frame has a bottom-left origin,
    // so 900 minus its centre gives the top-left y that moveTo expects.
    moveTo(QPointF(frame.left() + 5, 900 - frame.center().y()));
    // Leaving the preview, even without leaving the panel, hides the buttons and the title while
    // the panel stays up.
    EXPECT_TRUE(item->closeBtn()->isHidden());
    EXPECT_FALSE(panel().titleWindow()->isVisible());
    EXPECT_TRUE(panelShown());
}

TEST_F(PreviewItemTest, TitleWindowAboveThePreview)
{
    addApp(QStringLiteral("Editor"), { window(QStringLiteral("Quarterly report")) });
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    DockTitleWindow* title = panel().titleWindow();
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->titleLabel()->stringValue(), QStringLiteral("Quarterly report"));
    // The title window is a child window of the panel window.
    EXPECT_TRUE(panelWindow()->childWindows().contains(title));

    const QRectF preview = panelWindow()->convertRectToScreen(item->view()->convertTo(item->view()->bounds(), nullptr));
    EXPECT_DOUBLE_EQ(title->frame().center().x(), preview.center().x());
    // Bottom-left origin: y plus height is the preview's top edge, so the title sits 15 points
    // above the preview.
    EXPECT_DOUBLE_EQ(title->frame().y(), preview.y() + preview.height() + 15);
    EXPECT_EQ(title->frame().height(), 25);
    // After 0.6 seconds the title window's fade has reached full opacity.
    advance(0.6);
    EXPECT_DOUBLE_EQ(title->alphaValue(), 1.0);
}

TEST_F(PreviewItemTest, TitlesWithMarkupStayPlainText)
{
    // A title that looks like rich text must come back unchanged from both labels.
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <i>more</i>");
    addApp(QStringLiteral("Editor"), { window(markup) });
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->titleLabel()->stringValue(), markup);
    EXPECT_EQ(panel().titleWindow()->titleLabel()->stringValue(), markup);
}

TEST_F(PreviewItemTest, UntitledWindowShowsTheApplicationName)
{
    // An empty window title falls back to the application's name; no wait for workers is needed
    // because only the label is checked.
    addApp(QStringLiteral("Editor"), { window(QString()) });
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().first()->titleLabel()->stringValue(), QStringLiteral("Editor"));
}

TEST_F(PreviewItemTest, ClickingAPreviewRaisesActivatesAndHides)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 3));
    addApp(QStringLiteral("Other"), windows(QStringLiteral("O"), 1));
    start();
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_EQ(items().size(), 3);
    // The window id is read before the click, because clicking hides the panel.
    const quint32 third = items()[2]->windowModel()->windowID();
    desktop->input().clickTopLeft(previewCentre(items()[2]));
    loop().runUntilIdle();
    // The first entry of windowOrder is the front window, so the third window has been raised over
    // the other two.
    EXPECT_EQ(desktop->windowOrder().first(), third);
    EXPECT_TRUE(desktop->application(pid)->active);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(panel().titleWindow()->isVisible());
}

struct ButtonCase {
    const char* name;
    OperateButtonType type;
};

// Runs the button click test once for each ButtonCase given below.
class PreviewButtonActionTest : public PreviewItemTest, public ::testing::WithParamInterface<ButtonCase> { };

TEST_P(PreviewButtonActionTest, ClickActsOnTheWindow)
{
    // The Q item with no modifiers makes the quit button appear alongside the other three.
    const qint64 pid = addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2), true,
        menus({ menuItem(QStringLiteral("Quit"), QStringLiteral("Q"), 0) }));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    const quint32 id = item->windowModel()->windowID();
    OperateButton* button = nullptr;
    // Picks the preview's button whose type matches the case under test.
    for (OperateButton* candidate : { item->quitBtn(), item->closeBtn(), item->miniBtn(), item->fullscreenBtn() }) {
        if (candidate->type() == GetParam().type)
            button = candidate;
    }
    // The button has to be visible, or the click would miss it.
    ASSERT_TRUE(button && !button->isHidden());
    desktop->input().clickTopLeft(buttonCentre(button));
    loop().runUntilIdle();
    switch (GetParam().type) {
    case OperateButtonType::quit:
        EXPECT_FALSE(desktop->application(pid)->running);
        break;
    case OperateButtonType::close:
        EXPECT_EQ(desktop->window(id), nullptr);
        break;
    case OperateButtonType::minimize:
        ASSERT_TRUE(desktop->window(id));
        EXPECT_TRUE(desktop->window(id)->minimized);
        break;
    case OperateButtonType::fullScreen:
        ASSERT_TRUE(desktop->window(id));
        EXPECT_TRUE(desktop->window(id)->fullScreen);
        break;
    case OperateButtonType::activate:
        break;
    }
}

// Each case is named after its name field, so failures read as
// Buttons/PreviewButtonActionTest.ClickActsOnTheWindow/close and so on.
INSTANTIATE_TEST_SUITE_P(Buttons, PreviewButtonActionTest,
    ::testing::Values(ButtonCase { "quit", OperateButtonType::quit }, ButtonCase { "close", OperateButtonType::close },
        ButtonCase { "minimize", OperateButtonType::minimize },
        ButtonCase { "fullScreen", OperateButtonType::fullScreen }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewItemTest, MinimiseButtonTogglesBack)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    const quint32 id = item->windowModel()->windowID();
    desktop->input().clickTopLeft(buttonCentre(item->miniBtn()));
    loop().runUntilIdle();
    ASSERT_TRUE(desktop->window(id)->minimized);
    // A second click on the same button must restore the window it just minimised.
    desktop->input().clickTopLeft(buttonCentre(item->miniBtn()));
    loop().runUntilIdle();
    EXPECT_FALSE(desktop->window(id)->minimized);
}

TEST_F(PreviewItemTest, AReusedItemKeepsOnlyItsNewScreenshot)
{
    auto red = window(QStringLiteral("Red"));
    red.color = Qt::red;
    auto blue = window(QStringLiteral("Blue"));
    blue.color = Qt::blue;
    addApp(QStringLiteral("Reds"), { red });
    addApp(QStringLiteral("Blues"), { blue });
    start();
    // The Red capture is still pending here because the workers have not been waited for.
    hover(QStringLiteral("Reds"));
    // Straight on before the first capture is back: the item is reused for the other window.
    hover(QStringLiteral("Blues"));
    finishWorkers();
    ASSERT_EQ(items().size(), 1);
    const platform::Image image = items().first()->shotView()->image();
    ASSERT_FALSE(image.isNull());
    const QImage pixels = image.bestRepresentation(1.0);
    ASSERT_FALSE(pixels.isNull());
    const QColor centre = pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
    EXPECT_GT(centre.blue(), centre.red());
}

// A tall window fitted into the wider screenshot view: where its picture sits across the view, as drawn at 1x and
// 2x, follows the configured display mode.
TEST_F(PreviewItemTest, DisplayModePlacesTheFittedScreenshot)
{
    // Modes 7 and -1 are outside the three known values and are expected to place the picture on
    // the left, as mode 0 does.
    enum class Place { left, right, centre };
    const struct Case {
        qint64 mode;
        Place place;
    } cases[] = {
        { 0, Place::left },
        { 1, Place::right },
        { 2, Place::centre },
        { 7, Place::left },
        { -1, Place::left },
    };
    auto tall = window(QStringLiteral("Tall"), QRectF(100, 100, 200, 600));
    tall.color = Qt::blue;
    addApp(QStringLiteral("Tall"), { tall });
    addApp(QStringLiteral("Other"), windows(QStringLiteral("O"), 1));
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The new mode is set before the panel is rebuilt; hovering Other and then Tall makes the
        // Tall preview reload under it.
        setConfig(1.0, c.mode);
        hover(QStringLiteral("Other"));
        hover(QStringLiteral("Tall"));
        finishWorkers();
        ASSERT_EQ(items().size(), 1);
        platform::ImageView* shot = items().first()->shotView();
        // Each drawing is checked at scale 1 and at scale 2, so the placement must hold at both
        // resolutions.
        for (const double scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(scale);
            const QImage drawn = shot->grabImage(scale);
            ASSERT_FALSE(drawn.isNull());
            // The drawn columns of the middle row.
            int first = -1, last = -1;
            for (int x = 0; x < drawn.width(); ++x) {
                // A column counts as drawn where its middle-row pixel is more than half opaque.
                if (drawn.pixelColor(x, drawn.height() / 2).alpha() > 128) {
                    last = x;
                    if (first < 0)
                        first = x;
                }
            }
            ASSERT_GE(first, 0);
            // Edges are taken as fractions of the drawn width, so the same bounds serve the 1x and
            // the 2x grab.
            const double width = drawn.width(), left = first / width, right = (last + 1) / width;
            // 200 x 600 fitted into 240 x 205 is about 68 points wide: some 28 % of the view.
            EXPECT_NEAR(right - left, 68.33 / 240, 0.02);
            switch (c.place) {
            case Place::left:
                EXPECT_NEAR(left, 0, 0.02);
                break;
            case Place::right:
                EXPECT_NEAR(right, 1, 0.02);
                break;
            case Place::centre:
                EXPECT_NEAR((left + right) / 2, 0.5, 0.02);
                break;
            }
        }
    }
}

// Only an item shown in a window can say where its title goes; leaving withdraws the title in every case.
TEST_F(PreviewItemTest, AnItemOutsideAWindowPostsNoTitleButStillWithdrawsIt)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_EQ(items().size(), 1);
    // Made outside the panel, this item has never been in any window.
    DisplayItem standalone;
    standalone.setWindowModel(items().first()->windowModel());
    standalone.reloadContent();
    // The panel's own item, its collection view taken out of the window.
    DisplayItem* inCollection = items().first();
    platform::View* clip = collection().superview();
    // Taking the collection view out of its clip view leaves the panel's own item outside any
    // window too; it is put back at the end.
    collection().removeFromSuperview();
    ASSERT_EQ(inCollection->view()->window(), nullptr);

    auto& center = platform::NotificationCenter::defaultCenter();
    int shows = 0, hides = 0;
    auto show = center.addObserver(NotificationNames::showWindowTitle, nullptr, [&](const auto&) { ++shows; });
    auto hide = center.addObserver(NotificationNames::hideWindowTitle, nullptr, [&](const auto&) { ++hides; });
    for (DisplayItem* item : { &standalone, inCollection }) {
        shows = hides = 0;
        // Entering must post no showWindowTitle, since the item cannot place the title without a
        // window.
        item->mouseEntered(platform::Event {});
        EXPECT_EQ(shows, 0);
        item->mouseExited(platform::Event {});
        // Exiting must post exactly one hideWindowTitle all the same.
        EXPECT_EQ(hides, 1);
    }
    center.removeObserver(show);
    center.removeObserver(hide);
    // Puts the collection back so the fixture's teardown finds the panel as it was.
    clip->addSubview(&collection());
}

// Without a window model an item has nothing to act on: no button shows, for a new item or one whose window
// went while the pointer was on it, however the pointer comes and goes.
TEST_F(PreviewItemTest, AnItemWithoutAWindowModelShowsNoButtons)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    DisplayItem* item = enterFirstPreview(QStringLiteral("Editor"));
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->closeBtn()->isHidden());
    // A fresh item has never had a window model, unlike the shown one, which loses its model while
    // the pointer is on it.
    DisplayItem fresh;
    for (DisplayItem* shown : { item, &fresh }) {
        shown->setWindowModel(nullptr);
        shown->reloadContent();
        loop().runUntilIdle();
        EXPECT_TRUE(visibleButtonTypes(shown).isEmpty());
    }
    // Into the gap beside the preview, still inside the panel, and back.
    const QRectF frame = panelWindow()->frame();
    // Leaving and coming back runs the enter handling again with no model.
    moveTo(QPointF(frame.left() + 5, 900 - frame.center().y()));
    moveTo(previewCentre(item));
    EXPECT_TRUE(visibleButtonTypes(item).isEmpty());
    // With no model, the title window's label stays empty.
    EXPECT_EQ(panel().titleWindow()->titleLabel()->stringValue(), QString());
    // Nor in the picture: the close button's red is nowhere over the preview's top-left corner.
    const QImage drawn = item->view()->grabImage(1.0);
    // This area covers the button row, which spans x 10 to 85 and y 45 to 60 in the tests above;
    // no pixel in it may be strongly red with little green.
    for (int y = 40; y < 65; ++y) {
        for (int x = 5; x < 90; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            ASSERT_FALSE(pixel.red() > 200 && pixel.green() < 120) << x << "," << y;
        }
    }
}

TEST_F(PreviewItemTest, ShowTitleWithoutTextOrRectangleIsIgnored)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    auto& center = platform::NotificationCenter::defaultCenter();
    // One post has a title but no rectangle, the other a rectangle with a number in place of a
    // title text; neither may show the title window.
    center.post(NotificationNames::showWindowTitle, nullptr, { { QStringLiteral("title"), QStringLiteral("x") } });
    center.post(NotificationNames::showWindowTitle, nullptr,
        { { QStringLiteral("title"), 5 }, { QStringLiteral("rect"), QRectF(0, 0, 10, 10) } });
    EXPECT_FALSE(panel().titleWindow()->isVisible());
}

TEST_F(PreviewItemTest, TitleKeepsTenPointsFromTheScreenEdges)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    // The rectangle starts 40 points off the left of the screen, and the title is pushed right
    // until its left edge is at x 10.
    panel().showTitle(QStringLiteral("A long title near the edge"), QRectF(-40, 200, 50, 50));
    EXPECT_EQ(panel().titleWindow()->frame().x(), 10);
    // Near the right edge the title is pulled back until its right edge is at x 1430, 10 points
    // inside the 1440-point screen.
    panel().showTitle(QStringLiteral("A long title near the edge"), QRectF(1420, 200, 50, 50));
    EXPECT_EQ(panel().titleWindow()->frame().right(), 1430);
}

// The close button of the middle one of three previews, clicked: the panel is shown again with two, under a
// pointer that has not moved, and the title names the preview now under it, centred over it.
TEST_F(PreviewItemTest, AfterAClosedWindowTheTitleFollowsThePreviewUnderThePointer)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 3));
    start();
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_EQ(items().size(), 3);
    DisplayItem* middle = items()[1];
    moveTo(previewCentre(middle));
    ASSERT_EQ(panel().titleWindow()->titleLabel()->stringValue(), QStringLiteral("E2"));
    ASSERT_FALSE(middle->closeBtn()->isHidden());
    // The pointer is placed on the close button and clicked there without moving again, so
    // whatever preview slides under it is found by the refreshed panel.
    const QPointF pointer = buttonCentre(middle->closeBtn());
    moveTo(pointer);
    desktop->input().clickTopLeft(pointer);
    loop().runUntilIdle();
    // Time is moved on and the workers finished so the panel shown again with two previews is in
    // place before it is checked.
    advance(0.6);
    finishWorkers();
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(items().size(), 2);

    // Under the pointer now: the first preview, E1.
    DisplayItem* under = nullptr;
    for (DisplayItem* item : items()) {
        // Compares in bottom-left screen points, so the pointer's top-left y is turned over
        // against the 900-point screen height.
        if (previewOnScreen(item).contains(QPointF(pointer.x(), 900 - pointer.y())))
            under = item;
    }
    ASSERT_TRUE(under);
    ASSERT_EQ(under->windowModel()->title(), QStringLiteral("E1"));
    DockTitleWindow* title = panel().titleWindow();
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->titleLabel()->stringValue(), QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(title->frame().center().x(), previewOnScreen(under).center().x());
    EXPECT_FALSE(under->closeBtn()->isHidden());

    // Closed again from there, with no preview left under the pointer, the title goes.
    const QPointF again = buttonCentre(under->closeBtn());
    moveTo(again);
    desktop->input().clickTopLeft(again);
    loop().runUntilIdle();
    advance(0.6);
    finishWorkers();
    ASSERT_EQ(items().size(), 1);
    // Shows that the pointer is now off every preview, which is the case in which the title has to
    // go.
    ASSERT_FALSE(previewOnScreen(items().first()).contains(QPointF(again.x(), 900 - again.y())));
    EXPECT_FALSE(panel().titleWindow()->isVisible());
}

// Beside a side Dock the first of six previews is at the top of the screen: its title stays inside the screen.
TEST_F(PreviewItemTest, TitlesBesideASideDockStayInsideTheScreen)
{
    // Runs once for each of two Dock orientations set on the simulated desktop, each time with a
    // new application of six windows.
    for (const int orientation : { 3, 4 }) {
        SCOPED_TRACE(orientation);
        desktop->setDockOrientation(orientation);
        const QString name = QStringLiteral("Side") + QString::number(orientation);
        addApp(name, windows(QStringLiteral("S"), 6));
        // The coordinator is started only once; the second application is added to it while it
        // runs, and the idle loop lets it take the change in.
        if (!manager)
            start();
        loop().runUntilIdle();
        // Moves the pointer off to the middle of the screen and lets time run before hovering the
        // new Dock item.
        moveTo(QPointF(700, 300));
        advance(0.2);
        DisplayItem* item = enterFirstPreview(name);
        ASSERT_TRUE(item);
        DockTitleWindow* title = panel().titleWindow();
        ASSERT_TRUE(title->isVisible());
        const QRectF frame = title->frame();
        EXPECT_GE(frame.left(), 10);
        EXPECT_LE(frame.right(), 1430);
        EXPECT_GE(frame.top(), 10);
        // Every edge of the title window keeps at least 10 points inside the 1440 x 900 screen.
        EXPECT_LE(frame.bottom(), 890);
    }
}

} // namespace
