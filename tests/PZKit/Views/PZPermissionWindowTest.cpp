/*
 * Builds permission window controllers directly, as the manager would, and checks the window's
 * style, its layout for zero to two rows, each row's contents and states against the simulated
 * desktop's permission switches, and the buttons' actions. open() sets the models, reloads the
 * rows and lays the window out, in that order, before any frame is read. Picture tests snapshot
 * the window or a row and count pixels, since frames alone cannot show what is drawn. A last suite
 * installs a main bundle of its own to check that texts are filled by plain replacement.
 */
#include "PermissionFixture.h"

#include "PZKit/Views/PZPermissionBoxView.h"
#include "PZKit/Views/PZPermissionItem.h"
#include "PZKit/Views/PZPermissionView.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/StringDrawing.h"
#include "Platform/AppKit/TextField.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

// Prints rectangles readably in failure messages.
static void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

using Kind = pz::PZPermissionAuthType;

class PZPermissionWindowTest : public testsupport::PermissionFixture {
protected:
    // A window controller as the manager makes one, with its rows built and laid out.
    void open(const pz::PZPermissionModels& rows)
    {
        // Replacing the unique_ptr destroys any earlier controller, so each call leaves one
        // window.
        controller = std::make_unique<pz::PZPermissionWindowController>();
        vc()->setAuthTypes(rows);
        vc()->reloadItems();
        controller->window()->layoutIfNeeded();
    }
    void TearDown() override
    {
        // The controller is destroyed before the fixture's own teardown.
        controller.reset();
        PermissionFixture::TearDown();
    }
    pz::PZPermissionViewController* vc() const { return controller->permissionVc(); }
    platform::Window* window() const { return controller->window(); }
    std::unique_ptr<pz::PZPermissionWindowController> controller;
};

TEST_F(PZPermissionWindowTest, TheWindowIsAFloatingTitledWindowSizedByItsContent)
{
    controller = std::make_unique<pz::PZPermissionWindowController>();
    platform::Window* w = window();
    EXPECT_EQ(w->styleMask(), platform::StyleMask(0x8007));
    EXPECT_TRUE(w->titlebarAppearsTransparent());
    EXPECT_EQ(w->title(), "Velmo Dock Permissions");
    using Button = platform::Window::ButtonType;
    EXPECT_TRUE(w->standardWindowButton(Button::Zoom)->isHidden());
    EXPECT_FALSE(w->standardWindowButton(Button::Close)->isHidden());
    EXPECT_FALSE(w->standardWindowButton(Button::Miniaturize)->isHidden());
    EXPECT_FALSE(w->isOpaque());
    EXPECT_TRUE(w->backgroundColor().isNull()) << "keeps its background";
    // The floating level keeps the window above the normal windows of other applications.
    EXPECT_EQ(w->level(), platform::WindowLevel::floating);
    EXPECT_TRUE(w->isMovableByWindowBackground());
    EXPECT_EQ(w->delegate(), controller.get());
    EXPECT_EQ(w->windowController(), controller.get());
    EXPECT_EQ(w->contentViewController(), vc());
    EXPECT_EQ(w->frame().size(), QSizeF(600, 300)) << "the size of the controller's view";
    // Centred across the visible frame (0, 70, 1440 x 805).
    EXPECT_EQ(w->frame().center().x(), 720);
    EXPECT_FALSE(w->isVisible());
    // The root view is flipped, so its subviews lay out from the top.
    auto* root = qobject_cast<pz::PZPermissionView*>(vc()->view());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isFlipped());
    // In this order the effect view lies at the back and the buttons in front of it.
    EXPECT_EQ(root->subviews(),
        (QList<platform::View*> { vc()->effectView(), vc()->titleLabel(), vc()->openBtn(), vc()->box(), vc()->lookBtn(),
            vc()->quitBtn(), vc()->skipBtn() }));
    EXPECT_EQ(vc()->effectView()->blendingMode(), platform::VisualEffectBlendingMode::BehindWindow);
}

// Expected window and box heights for a given number of rows.
struct LayoutCase {
    int rows;
    double windowHeight;
    double boxHeight;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.rows << " rows";
}

class PZPermissionLayoutTest : public PZPermissionWindowTest, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(PZPermissionLayoutTest, FiguresForTheRows)
{
    const LayoutCase& c = GetParam();
    pz::PZPermissionModels rows;
    // Only two kinds are listed, so rows can be at most 2.
    const Kind kinds[] = { Kind::accessibility, Kind::screenCapture };
    for (int i = 0; i < c.rows; ++i)
        rows.append(pz::PZPermissionModel::make(kinds[i]));
    controller = std::make_unique<pz::PZPermissionWindowController>();
    // The frame before any rows shows which edge moves once they are laid out.
    const QRectF before = window()->frame();
    vc()->setAuthTypes(rows);
    vc()->reloadItems();
    window()->layoutIfNeeded();

    // The origin (bottom left) and width stay: the top edge moves.
    EXPECT_EQ(window()->frame(), QRectF(before.topLeft(), QSizeF(600, c.windowHeight)));
    EXPECT_EQ(vc()->view()->frame(), QRectF(0, 0, 600, c.windowHeight));
    EXPECT_EQ(vc()->effectView()->frame(), QRectF(0, 0, 600, c.windowHeight));
    EXPECT_EQ(vc()->openBtn()->frame(), QRectF(574, 8, 18, 18));
    const QRectF title = vc()->titleLabel()->frame();
    // The title sits 60 points below the top of the flipped root view and is centred on the
    // 600-point width.
    EXPECT_EQ(title.y(), 60);
    EXPECT_LE(title.width(), 520);
    EXPECT_DOUBLE_EQ(title.x() + title.width() / 2, 300);
    // The box starts 20 below the title and the buttons 10 below the box; the box's right edge is
    // 40 + 520 = 560.
    const double boxY = title.y() + title.height() + 20;
    EXPECT_EQ(vc()->box()->frame(), QRectF(40, boxY, 520, c.boxHeight));
    EXPECT_DOUBLE_EQ(boxY + c.boxHeight + 10 + 0, vc()->lookBtn()->frame().y());
    EXPECT_EQ(vc()->lookBtn()->frame().x(), 40);
    const QRectF skip = vc()->skipBtn()->frame();
    const QRectF quit = vc()->quitBtn()->frame();
    // Skip's right edge meets the box's, and Quit ends 5 points left of Skip.
    EXPECT_EQ(skip.x() + skip.width(), 560);
    EXPECT_EQ(quit.x() + quit.width(), skip.x() - 5);
    EXPECT_EQ(skip.y(), boxY + c.boxHeight + 10);
    EXPECT_EQ(quit.y(), skip.y());

    // The rows read top down in model order: the content view is not flipped, the last row lies lowest.
    const auto items = vc()->items();
    ASSERT_EQ(items.size(), c.rows);
    for (int i = 0; i < c.rows; ++i) {
        // Rows are 50 tall at 75-point steps, 25 up from the box's bottom: with two rows, row 0
        // lies at 100 and row 1 at 25.
        const double y = 25 + (c.rows - 1 - i) * 75;
        EXPECT_EQ(items[i]->frame(), QRectF(30, y, 460, 50)) << "row " << i;
        EXPECT_EQ(items[i]->model(), rows[i]);
    }
}

// Each row adds 75 to box and window, so the box is 25 + 75n and the window 205 + 75n; two rows
// give 175 and 355.
INSTANTIATE_TEST_SUITE_P(Rows, PZPermissionLayoutTest,
    ::testing::Values(LayoutCase { 0, 205, 25 }, LayoutCase { 1, 280, 100 }, LayoutCase { 2, 355, 175 }));

TEST_F(PZPermissionWindowTest, WithNoRowsTheFirstRefreshReportsAllGranted)
{
    open({});
    int reported = 0;
    vc()->setAllAuthPassedHandler([&] { ++reported; });
    // With no rows nothing is missing, so the first refresh calls the handler once.
    vc()->refreshItems();
    EXPECT_EQ(reported, 1);
}

TEST_F(PZPermissionWindowTest, RowsShowTheirPermission)
{
    // Only the Accessibility row gets an explanation.
    open({ pz::PZPermissionModel::make(Kind::accessibility, "To act on windows."),
        pz::PZPermissionModel::make(Kind::fullDiskAccess), pz::PZPermissionModel::make(Kind::screenCapture) });
    const auto items = vc()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->checkBtn()->title(), "Accessibility");
    EXPECT_EQ(items[1]->checkBtn()->title(), "Full Disk Access");
    EXPECT_EQ(items[2]->checkBtn()->title(), "Screen Recording");
    for (auto* item : items) {
        EXPECT_TRUE(item->isFlipped());
        EXPECT_TRUE(item->iconView()->image().isValid()) << "drawn into the bundle at build time";
        EXPECT_EQ(item->iconView()->imageScaling(), platform::ImageScaling::ProportionallyUpOrDown);
        EXPECT_EQ(item->subviews(),
            (QList<platform::View*> { item->iconView(), item->checkBtn(), item->infoLabel(), item->authBtn() }));
        EXPECT_EQ(item->authBtn()->title(), "Authorize");
    }
    // The explanation is shown with a leading asterisk, and a row without one shows empty text.
    EXPECT_EQ(items[0]->infoLabel()->stringValue(), "*To act on windows.");
    EXPECT_TRUE(items[1]->infoLabel()->stringValue().isEmpty());
    // Accessibility and Screen Recording are granted on this desktop; nothing proves Full Disk Access.
    EXPECT_EQ(items[0]->checkBtn()->state(), platform::ControlState::on);
    EXPECT_TRUE(items[0]->authBtn()->isHidden());
    EXPECT_EQ(items[1]->checkBtn()->state(), platform::ControlState::off);
    EXPECT_FALSE(items[1]->authBtn()->isHidden());

    // With an explanation the icon sits higher and the checkbox beside it; without, both lower.
    const double h = 50;
    const QRectF check0 = items[0]->checkBtn()->frame();
    // With an explanation the icon spans 0 to 20, the checkbox is centred at 10 and the text
    // starts at 30; without one, icon and checkbox both start at 15, centred in the 50-point row.
    EXPECT_EQ(items[0]->iconView()->frame(), QRectF(0, h / 2 - 25, 20, 20));
    EXPECT_DOUBLE_EQ(check0.y(), h / 2 - 15 - check0.height() / 2);
    EXPECT_EQ(check0.x(), 30);
    EXPECT_EQ(items[0]->infoLabel()->frame().topLeft(), QPointF(30, h / 2 + 5));
    EXPECT_EQ(items[1]->iconView()->frame(), QRectF(0, h / 2 - 10, 20, 20));
    EXPECT_EQ(items[1]->checkBtn()->frame().topLeft(), QPointF(30, h / 2 - 10));
    const QRectF auth = items[1]->authBtn()->frame();
    // Authorize is right-aligned to the 460-point row and centred vertically.
    EXPECT_EQ(auth.x() + auth.width(), 460);
    EXPECT_DOUBLE_EQ(auth.y(), h / 2 - auth.height() / 2);
}

TEST_F(PZPermissionWindowTest, RefreshTestsEveryRowAgain)
{
    desktop->setAccessibilityTrusted(false);
    desktop->setScreenRecordingGranted(false);
    open({ pz::PZPermissionModel::make(Kind::accessibility), pz::PZPermissionModel::make(Kind::screenCapture) });
    int reported = 0;
    vc()->setAllAuthPassedHandler([&] { ++reported; });
    // Only Screen Recording is granted before the refresh.
    desktop->setScreenRecordingGranted(true);
    vc()->refreshItems();
    EXPECT_EQ(reported, 0);
    const auto items = vc()->items();
    EXPECT_EQ(items[0]->checkBtn()->state(), platform::ControlState::off);
    EXPECT_EQ(items[1]->checkBtn()->state(), platform::ControlState::on) << "a missing row does not stop the walk";
    desktop->setAccessibilityTrusted(true);
    vc()->refreshItems();
    EXPECT_EQ(reported, 1);
}

TEST_F(PZPermissionWindowTest, AnUnspecifiedRowStaysMissingAndDoesNothing)
{
    // An unspecified row has no icon or title and never counts as granted, although the manager's
    // isAuthorized accepts that kind.
    open({ pz::PZPermissionModel::make(Kind::unspecified) });
    auto* item = vc()->items()[0];
    EXPECT_FALSE(item->iconView()->image().isValid());
    EXPECT_TRUE(item->checkBtn()->title().isEmpty());
    EXPECT_EQ(item->checkBtn()->state(), platform::ControlState::off);
    EXPECT_FALSE(item->authBtn()->isHidden());
    // Its Authorize button opens no page.
    item->authBtn()->performClickNow();
    EXPECT_TRUE(desktop->openedURLs().isEmpty());
    int reported = 0;
    vc()->setAllAuthPassedHandler([&] { ++reported; });
    vc()->refreshItems();
    EXPECT_EQ(reported, 0);
}

TEST_F(PZPermissionWindowTest, ClickingACheckboxLeavesItAndOpensThePage)
{
    desktop->setScreenRecordingGranted(false);
    open({ pz::PZPermissionModel::make(Kind::screenCapture), pz::PZPermissionModel::make(Kind::accessibility) });
    const auto items = vc()->items();
    // A click does not toggle the checkbox, which keeps showing the permission's state, off for
    // missing Screen Recording and on for granted Accessibility; both clicks still open their
    // pages.
    items[0]->checkBtn()->performClickNow();
    EXPECT_EQ(items[0]->checkBtn()->state(), platform::ControlState::off);
    items[1]->checkBtn()->performClickNow();
    EXPECT_EQ(items[1]->checkBtn()->state(), platform::ControlState::on);
    EXPECT_EQ(openedPages(), (QStringList { "Privacy_ScreenCapture", "Privacy_Accessibility" }));
    EXPECT_EQ(desktop->postedMouseEvents().size(), 1) << "the Accessibility page's mouse-up";
    items[0]->authBtn()->performClickNow();
    EXPECT_EQ(openedPages().last(), "Privacy_ScreenCapture");
}

TEST_F(PZPermissionWindowTest, TheTutorialButtonIsDecidedWhenMade)
{
    // The button is shown or hidden when the controller is built, from the link set at that
    // moment.
    open({});
    EXPECT_TRUE(vc()->lookBtn()->isHidden()) << "no link";
    manager().setTutorialLink(QStringLiteral("https://example.com/help"));
    EXPECT_TRUE(vc()->lookBtn()->isHidden()) << "a later link does not show it";
    // The click reads the link when it happens, so the later link opens even though the button
    // stays hidden.
    vc()->lookBtn()->performClickNow();
    EXPECT_EQ(desktop->openedURLs(), QList<QUrl> { QUrl("https://example.com/help") });

    open({});
    EXPECT_FALSE(vc()->lookBtn()->isHidden());
    manager().setTutorialLink(QString());
    EXPECT_FALSE(vc()->lookBtn()->isHidden());
    // Text that is not a link, and no link at all, open nothing, so the one URL stays the only
    // one.
    manager().setTutorialLink(QStringLiteral("not a link"));
    vc()->lookTutorialVideo();
    manager().setTutorialLink(std::nullopt);
    vc()->lookTutorialVideo();
    EXPECT_EQ(desktop->openedURLs().size(), 1);

    // Hidden by an empty link; Skip and Quit stay right-aligned under the box.
    manager().setTutorialLink(QString());
    open({ pz::PZPermissionModel::make(Kind::accessibility) });
    EXPECT_TRUE(vc()->lookBtn()->isHidden());
    const QRectF box = vc()->box()->frame();
    EXPECT_EQ(vc()->skipBtn()->frame().x() + vc()->skipBtn()->frame().width(), box.x() + box.width());
}

// Without a link the window shows no tutorial button where one would be.
TEST_F(PZPermissionWindowTest, TheTutorialButtonIsDrawnOnlyWithALink)
{
    for (const bool link : { false, true }) {
        // Each pass builds a new window with or without a link and snapshots it at scale 1.
        manager().setTutorialLink(link ? QStringLiteral("https://example.com/help") : QString());
        open({ pz::PZPermissionModel::make(Kind::accessibility) });
        window()->orderFront();
        const QImage shown = window()->snapshot(1.0);
        platform::Button* button = vc()->lookBtn();
        const QRectF inWindow = button->convertTo(button->bounds(), nullptr);
        // The button's rectangle in the window has a bottom-left origin while image rows run top
        // down, hence the flip against the window height; 2 pixels are trimmed on each side to
        // stay inside the bezel.
        const QRect area
            = QRectF(inWindow.x(), window()->frame().height() - inWindow.bottom(), inWindow.width(), inWindow.height())
                  .toAlignedRect()
                  .adjusted(2, 2, -2, -2);
        int accent = 0; // the button's blue bezel
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                accent += c.blue() > c.red() + 60;
            }
        // More than a quarter of the area must be blue-tinted exactly when a link is set.
        EXPECT_EQ(accent > area.width() * area.height() / 4, link) << link;
    }
}

// The window's material blurs what lies behind it, as the platform's behind-window material does: a sharp edge
// of two windows behind it shows soft through the window's margin, and sharp beside the window.
TEST_F(PZPermissionWindowTest, WhatLiesBehindTheWindowShowsSoftInItsMaterial)
{
    open({ pz::PZPermissionModel::make(Kind::accessibility) });
    window()->orderFront();
    const QRectF frame = window()->frame(); // bottom-left origin
    const double top = 900 - frame.bottom();
    const double edge = frame.left() + 6; // in the window's margin, left of its rows
    // Two windows of another application meet at a vertical edge 6 points inside the window's left
    // margin, black to the left and white to the right, reaching 100 points above and below the
    // window.
    platform::sim::SceneWindow black;
    black.title = QStringLiteral("Black");
    black.color = Qt::black;
    black.frame = QRectF(edge - 300, top - 100, 300, frame.height() + 200);
    platform::sim::SceneWindow white = black;
    white.title = QStringLiteral("White");
    white.color = Qt::white;
    white.frame.moveLeft(edge);
    desktop->openWindow(alphaPid, black);
    desktop->openWindow(alphaPid, white);
    const QImage shown
        = desktop->windowServerService().screenPicture(desktop->primaryScreenFrameTopLeft(), 1.0, true, true);
    // Contrast compares lightness 3 pixels right of the edge with 4 pixels left of it.
    const auto contrast = [&](double y) {
        return shown.pixelColor(int(edge + 3), int(y)).lightness()
            - shown.pixelColor(int(edge - 4), int(y)).lightness();
    };
    EXPECT_GT(contrast(top - 50), 200) << "above the window the edge is sharp";
    // The material is dense: unblurred, the edge still shows through it by about 30 levels.
    EXPECT_LT(contrast(top + frame.height() / 2), 12) << "behind the window it is soft";
}

TEST_F(PZPermissionWindowTest, DisplayInFinderRevealsTheBundle)
{
    open({});
    // The button shows a template image without a border.
    EXPECT_TRUE(vc()->openBtn()->image().isTemplate());
    EXPECT_TRUE(vc()->openBtn()->image().isValid());
    EXPECT_FALSE(vc()->openBtn()->isBordered());
    EXPECT_EQ(vc()->openBtn()->toolTipText(), "Show in Finder");
    vc()->openBtn()->performClickNow();
    ASSERT_EQ(desktop->revealedURLs().size(), 1);
    EXPECT_EQ(QDir::cleanPath(desktop->revealedURLs()[0].toLocalFile()), QDir::cleanPath(VELMO_BUNDLE_DIR));
}

TEST_F(PZPermissionWindowTest, TheClosingWindowTellsItsHandler)
{
    open({});
    int closed = 0;
    controller->setCloseHandler([&] { ++closed; });
    window()->orderFront();
    window()->performClose();
    // performClose calls the close handler once and leaves the window hidden.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(PZPermissionWindowTest, TheBoxFollowsTheAppearance)
{
    open({ pz::PZPermissionModel::make(Kind::accessibility) });
    window()->orderFront();
    pz::PZPermissionBoxView* box = vc()->box();
    EXPECT_EQ(box->boxType(), platform::BoxType::Custom);
    EXPECT_EQ(box->titlePosition(), platform::TitlePosition::NoTitle);
    EXPECT_EQ(box->cornerRadius(), 15);
    EXPECT_EQ(box->borderWidth(), 0);
    EXPECT_EQ(box->contentViewMargins(), QSizeF(0, 0));
    auto fill = [&] { return box->fillColor().resolved(box->effectiveAppearance()); };
    // The light appearance fills the box with white at 40%.
    EXPECT_EQ(fill(), QColor::fromRgbF(1, 1, 1, 0.4));
    desktop->setDarkAppearance(true);
    // The appearance change reaches the box only once the event loop runs.
    loop().runUntilIdle();
    EXPECT_EQ(fill(), QColor::fromRgbF(0, 0, 0, 0.15));
    desktop->setDarkAppearance(false);
    loop().runUntilIdle();
    EXPECT_EQ(fill(), QColor::fromRgbF(1, 1, 1, 0.4));
}

// Texts from a bundle of the test's own: names and formats that look like markup or placeholders stay as
// they are.
// The tool's two rows, as its users see them with both permissions missing, in every language of the bundle:
// each explanation is drawn whole on one line, clear of the Authorize button.
TEST_F(PZPermissionWindowTest, TheToolsExplanationsFitTheirRows)
{
    // Both permissions are missing, so each row shows its Authorize button.
    desktop->setAccessibilityTrusted(false);
    desktop->setScreenRecordingGranted(false);
    const auto bundle = platform::Bundle::main();
    ASSERT_TRUE(bundle);
    const QStringList languages = bundle->localizations();
    ASSERT_FALSE(languages.isEmpty());
    for (const QString& language : languages) {
        // Explanations come from the bundle's Localizable table, one language at a time.
        const QMap<QString, QString> table = bundle->stringsTable(QStringLiteral("Localizable"), language);
        open({ pz::PZPermissionModel::make(
                   Kind::accessibility, table.value("Accessibility permission usage instructions")),
            pz::PZPermissionModel::make(
                Kind::screenCapture, table.value("Screen recording permission usage instructions")) });
        for (pz::PZPermissionItem* item : vc()->items()) {
            SCOPED_TRACE((language + u' ' + item->infoLabel()->stringValue()).toStdString());
            platform::TextField* label = item->infoLabel();
            ASSERT_GT(label->stringValue().size(), 1) << "an explanation in this language";
            // The text is measured on one line with no width limit, in the label's font.
            const double measured = platform::StringDrawing::boundingRect(label->stringValue(), QSizeF(1e6, 1e6),
                platform::StringDrawingOption::usesLineFragmentOrigin, label->font())
                                        .width();
            const QRectF text = label->frame();
            const QRectF button = item->authBtn()->frame();
            ASSERT_FALSE(item->authBtn()->isHidden());
            EXPECT_LE(text.x() + measured, button.x() - 4) << "ends before the Authorize button";

            // The ink of the text in the row's picture: what differs from the row without it.
            const QImage drawn = item->grabImage(2);
            const QString kept = label->stringValue();
            label->setStringValue(QString());
            const QImage blank = item->grabImage(2);
            label->setStringValue(kept);
            int right = -1;
            for (int y = int(text.top() * 2); y < int(text.bottom() * 2); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (drawn.pixel(x, y) != blank.pixel(x, y))
                        right = qMax(right, x);
                }
            }
            ASSERT_GE(right, 0) << "the text is drawn";
            // The ink may end up to 6 points short of the measured width and still count as
            // complete.
            EXPECT_GE(right / 2.0, text.x() + measured - 6) << "to its end, not cut short";
            EXPECT_LT(right / 2.0, button.x()) << "and not under the button";
        }
        // The controller is destroyed before the next language, so one window exists at a time.
        controller.reset();
    }
}

class PZPermissionTextTest : public PZPermissionWindowTest {
protected:
    void SetUp() override
    {
        PZPermissionWindowTest::SetUp();
        // Builds a minimal bundle in a temporary folder: its display name holds escaped markup and
        // format placeholders, and its strings file uses %@, %% and %1$@.
        const QString contents = bundleDir.filePath("Odd.app/Contents");
        QDir().mkpath(contents + "/MacOS");
        QDir().mkpath(contents + "/Resources/en.lproj");
        write(contents + "/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>CFBundleName</key><string>Plain</string>"
            "<key>CFBundleDisplayName</key><string>&lt;b&gt;50%@ %1&lt;/b&gt;</string>"
            "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
        write(contents + "/Resources/en.lproj/PZPermissionManager.strings",
            "\"Permission Title\" = \"%@ asks (100%%)\";\n\"Permission sub Title\" = \"<i>%1$@</i>\";\n");
        // This bundle becomes the main one, and dropping the shared manager makes the next
        // manager() read it.
        platform::Bundle::setMain(platform::Bundle::forExecutable(contents + "/MacOS/Odd"));
        pz::PZPermissionManager::setShared(nullptr);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir bundleDir;
};

TEST_F(PZPermissionTextTest, FormatsAreFilledByPlainReplacement)
{
    // The display name wins over the bundle name and is kept as written, markup and placeholders
    // included.
    EXPECT_EQ(manager().permissionAppName(), "<b>50%@ %1</b>");
    controller = std::make_unique<pz::PZPermissionWindowController>();
    // %@ is replaced once by the name, whose own %@ and %1 are not filled again, and %% becomes %.
    EXPECT_EQ(window()->title(), "<b>50%@ %1</b> asks (100%)");
    // %1$@ is replaced the same way, and the markup stays literal.
    EXPECT_EQ(vc()->titleLabel()->stringValue(), "<i><b>50%@ %1</b></i>");
    EXPECT_EQ(vc()->skipBtn()->title(), "Skip") << "a missing text is its key";
    // Without a placeholder the format comes back unchanged; every %@ is filled, while a lone %
    // and %d stay as they are.
    EXPECT_EQ(pz::PZPermissionManager::fillFormat("no argument", "x"), "no argument");
    EXPECT_EQ(pz::PZPermissionManager::fillFormat("%@%@ 5% %d", "x"), "xx 5% %d");
}

} // namespace
