/*
 * Tests of PZHud run on the HudFixture's host window and loop. Showing a HUD adds a borderless
 * overlay window as a child of the host, with the HUD above it. The panel is sized from its label
 * and icon, hides are scheduled on the fixture's loop, and the style chooses black or white icons,
 * label colours and spinner filters. Time moves only through advance, loop().runUntilIdle and
 * drain, so each case states exactly which turn a hide or a deletion lands on. Shared state
 * (PZHudConfig::shared(), the application appearance and main bundle) is set inside a test before
 * the HUD it should affect is shown.
 */
#include "HudFixture.h"
#include "Platform/AppKit/ScreenPicture.h"
#include "ScaledPicture.h"

#include "PZKit/Views/PZHudContentView.h"
#include "PZKit/Views/PZHudProgressView.h"

#include "Platform/AppKit/CIFilter.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/ProgressIndicator.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/VisualEffectView.h"

#include <QPointer>

#include <cmath>
#include <limits>
#include <vector>

using pz::PZHud;
using pz::PZHudConfig;
using pz::PZHudStyle;

namespace {

// Helpers shared by the cases below; all are static and only read from, or send events to, what
// they are given.
class PZHudTest : public testsupport::HudFixture {
protected:
    // The HUD's parent is the overlay that show puts between it and the host, not the host itself.
    static platform::Window* overlayOf(const PZHud::Ref& hud) { return hud->parentWindow(); }

    // The label's size as the HUD lays it out.
    static QSizeF labelSize(const PZHud::Ref& hud) { return hud->textLabel()->frame().size(); }

    // Sends a left-button drag by (dx, dy) at a point of the screen, as the desktop does.
    static void drag(const QPointF& screenPoint, double dx, double dy, platform::Window* window = nullptr)
    {
        platform::Event event;
        event.type = platform::EventType::LeftMouseDragged;
        event.window = window;
        // With a window, the screen point becomes that window's coordinates. Without one, the
        // screen point goes as is and the application finds the window under the pointer, as the
        // overlay drags below rely on.
        event.locationInWindow = window ? window->convertPointFromScreen(screenPoint) : screenPoint;
        event.deltaX = dx;
        event.deltaY = dy;
        // Sent through the application rather than to a window, so the HUD's drag monitor sees it
        // as it would a real drag.
        platform::Application::shared().sendEvent(event);
    }

    // Every pixel that is drawn at all has this colour (opacity aside).
    static void expectOnlyColour(const QImage& image, const QColor& colour)
    {
        // Counting drawn pixels makes an all-transparent image fail at the end instead of passing
        // with nothing checked.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pixels below a quarter of full opacity are edge blending and are skipped; their
                // colour is mixed with the background and would fail the comparison.
                if (c.alpha() < 64)
                    continue;
                ++drawn;
                // Two levels per channel allow for rounding in filtering and scaling. An ASSERT
                // here leaves only this helper at the first mismatch and reports its x, y.
                ASSERT_NEAR(c.red(), colour.red(), 2) << x << "," << y;
                ASSERT_NEAR(c.green(), colour.green(), 2) << x << "," << y;
                ASSERT_NEAR(c.blue(), colour.blue(), 2) << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 0) << "nothing drawn";
    }

    // The 2x representation of a bundle image, used as the pixel-for-pixel reference for the icons
    // below.
    static QImage pixelsOf(const QString& file) { return PZHud::hudImage(file).bestRepresentation(2); }
};

TEST_F(PZHudTest, ShowAttachesAnOverlayOverTheHostAndTheHudAboveIt)
{
    platform::Window* window = makeHost();
    const auto hud = PZHud::showText(QStringLiteral("Saved"), window);
    platform::Window* overlay = overlayOf(hud);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWindow(), window);
    EXPECT_TRUE(window->childWindows().contains(overlay));
    // The overlay covers the host exactly, so a drag anywhere over the host lands on the overlay.
    EXPECT_EQ(overlay->frame(), window->frame());
    EXPECT_EQ(overlay->styleMask(), platform::WindowStyle::borderless);
    EXPECT_EQ(overlay->level(), 101);
    EXPECT_FALSE(overlay->isMovable());
    EXPECT_FALSE(overlay->isReleasedWhenClosed());
    // Both the alpha and the red channel are pinned, so a change of the overlay's tint or opacity
    // shows up here.
    EXPECT_NEAR(overlay->backgroundColor().alphaComponent(), 0.001, 1e-4);
    EXPECT_EQ(overlay->backgroundColor().qColor().red(), 0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(hud->isVisible());

    EXPECT_EQ(hud->styleMask(), platform::StyleMask(0x8001));
    EXPECT_EQ(hud->level(), 101);
    EXPECT_FALSE(hud->isReleasedWhenClosed());
    EXPECT_TRUE(hud->titlebarAppearsTransparent());
    // Because the HUD refuses key and main status, showing it leaves keyboard focus on the host,
    // as the next check confirms.
    EXPECT_FALSE(hud->canBecomeKeyWindow());
    EXPECT_FALSE(hud->canBecomeMainWindow());
    EXPECT_EQ(platform::Application::shared().keyWindow(), window) << "the host stays key";
    // Titled but neither closable, miniaturisable nor resizable: no standard buttons.
    using Button = platform::Window::ButtonType;
    for (Button type : { Button::Close, Button::Miniaturize, Button::Zoom })
        EXPECT_EQ(hud->standardWindowButton(type), nullptr);

    // The label: wrapping, centred, white system font of 16 (a light application gets the dark style).
    platform::TextField* label = hud->textLabel();
    EXPECT_EQ(label->stringValue(), QStringLiteral("Saved"));
    EXPECT_EQ(label->font().pointSize(), 16);
    EXPECT_EQ(label->maximumNumberOfLines(), 100);
    // The label wraps at 256 points, which is why the layout test allows a label width of at most
    // 260.
    EXPECT_EQ(label->preferredMaxLayoutWidth(), 256);
    EXPECT_EQ(label->alignment(), platform::TextAlignment::Center);
    EXPECT_EQ(label->superview(), hud->hudView());
    EXPECT_EQ(hud->hudView()->superview(), hud->contentView());
    // The label sits in hudView, which sits in the content view; the 10-point corner radius is
    // what the soft-corner test samples.
    EXPECT_EQ(hud->hudView()->layer()->cornerRadius(), 10);
}

// The panel is sized by its content, never narrower than it is high, and centred over the host.
TEST_F(PZHudTest, LayoutsOfTextIconAndBoth)
{
    platform::Window* window = makeHost();
    struct Case {
        const char* what;
        bool icon;
        QString text;
    };
    const std::vector<Case> cases {
        { "one line of text", false, QStringLiteral("Copied") },
        { "empty text", false, QString() },
        { "icon, no text", true, QString() },
        { "icon with text", true, QStringLiteral("Installed") },
        { "a wrapped text", false,
            QStringLiteral("The script could not be installed because the folder for application scripts is "
                           "missing or cannot be written") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Success adds a 40 x 40 icon above the label; plain text has none.
        const auto hud = c.icon ? PZHud::showSuccess(c.text, window) : PZHud::showText(c.text, window);
        const QSizeF label = labelSize(hud);
        const QRectF panel = hud->hudView()->frame();
        if (c.text.isEmpty()) {
            // An empty string lays out to a zero-size label, which the height formulas below treat
            // as no text row.
            EXPECT_EQ(label, QSizeF(0, 0));
        } else {
            EXPECT_GT(label.width(), 0);
            EXPECT_LE(label.width(), 260);
        }
        double w, h;
        if (c.icon) {
            // Margins of 20 top and bottom, a 40 icon, and a 20 gap only when there is text. An
            // icon alone gives h = 0 + 40 + 40 = 80 and w = max(max(0, 40) + 40, 80) = 80, the
            // exact figures checked later.
            h = (label.height() > 0 ? label.height() + 20 : 0) + 40 + 40;
            w = std::max(std::max(label.width(), 40.0) + 40, h);
            // The icon is centred across the panel and sits 20 below its top.
            EXPECT_EQ(hud->customView()->frame(), QRectF((w - 40) * 0.5, 20, 40, 40));
            // 20 margin + 40 icon + 20 gap puts the label's top at 80.
            EXPECT_EQ(hud->textLabel()->frame().topLeft(), QPointF((w - label.width()) * 0.5, 80));
        } else {
            h = label.height() + 40;
            // Text only: for empty text h = 0 + 40 = 40 and w = max(0 + 40, 40) = 40, so the panel
            // is never narrower than it is high.
            w = std::max(label.width() + 40, h);
            EXPECT_EQ(hud->textLabel()->frame().topLeft(), QPointF(20, 20));
        }
        EXPECT_EQ(panel, QRectF(0, 0, w, h));
        EXPECT_GE(panel.width(), panel.height());
        const QRectF area = window->frame();
        EXPECT_EQ(
            hud->frame(), QRectF(area.x() + (area.width() - w) * 0.5, area.y() + (area.height() - h) * 0.5, w, h));
        // Each case is hidden before the next, so only one HUD is over the host at a time.
        PZHud::hide(hud);
    }

    // The exact figures: an empty text gives a 40 x 40 panel, an icon alone 80 x 80 with the icon at (20, 20).
    const auto empty = PZHud::showText(QString(), window);
    EXPECT_EQ(empty->hudView()->frame().size(), QSizeF(40, 40));
    const auto icon = PZHud::showError(QString(), window);
    EXPECT_EQ(icon->hudView()->frame().size(), QSizeF(80, 80));
    EXPECT_EQ(icon->customView()->frame().topLeft(), QPointF(20, 20));

    // A longer text wraps onto more lines than a short one.
    const auto shortText = PZHud::showText(QStringLiteral("Short"), window);
    const auto wrapped = PZHud::showText(cases.back().text, window);
    // A ratio rather than a line count, so the check does not depend on the exact font metrics.
    EXPECT_GT(labelSize(wrapped).height(), 1.5 * labelSize(shortText).height());
}

TEST_F(PZHudTest, WithoutAHostTheHudIsNeitherAttachedNorShown)
{
    // No window given and no key window.
    makeHost(false);
    // This precondition matters because with no window given, show falls back to the key window.
    ASSERT_EQ(platform::Application::shared().keyWindow(), nullptr);
    int completions = 0;
    const auto hud = PZHud::showText(QStringLiteral("Nobody sees this"), nullptr, 0.0, [&] { ++completions; });
    EXPECT_EQ(hud->parentWindow(), nullptr);
    EXPECT_FALSE(hud->isVisible());
    // With no host, neither the completion nor the text is stored.
    EXPECT_TRUE(hud->completionHandler() == nullptr) << "nothing else happens";
    EXPECT_EQ(hud->textLabel()->stringValue(), QString());
    // A second passes and nothing runs, so no hide was queued either.
    advance(1);
    EXPECT_EQ(completions, 0) << "no hide was scheduled";

    // The instance hide runs the completion passed to it right away, even for a HUD never shown.
    hud->hide(std::nullopt, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hud->isVisible());
    // Laid out without an overlay: the label is sized, the window frame stays.
    hud->updateText(QStringLiteral("Still here"));
    EXPECT_GT(labelSize(hud).width(), 0);
    // updateText still lays out the label, but with no overlay to centre over, the window frame
    // stays empty.
    EXPECT_EQ(hud->frame(), QRectF());
}

TEST_F(PZHudTest, DelaysHideOnTheMainQueue)
{
    platform::Window* window = makeHost();
    struct Case {
        const char* what;
        std::optional<double> delay;
        double hiddenAfter; // < 0: never
    };
    const std::vector<Case> cases {
        { "0: on the next turn", 0.0, 0.0 },
        { "1.0 s", 1.0, 1.0 },
        { "-1: never", -1.0, -1 },
        { "+infinity: never", std::numeric_limits<double>::infinity(), -1 },
        { "absent: never", std::nullopt, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int completions = 0;
        QPointer<platform::Window> overlay;
        {
            const auto hud = PZHud::showText(QStringLiteral("Done"), window, c.delay, [&] { ++completions; });
            overlay = overlayOf(hud);
            EXPECT_TRUE(hud->isVisible());
        }
        if (c.hiddenAfter >= 0) {
            // Half the delay passes first, so a positive delay can be seen not to have fired
            // early.
            advance(c.hiddenAfter * 0.5);
            if (c.hiddenAfter > 0) {
                EXPECT_EQ(completions, 0);
            }
            advance(c.hiddenAfter * 0.5);
            // Runs the turn that a zero delay posts, which advancing zero seconds alone does not.
            loop().runUntilIdle();
            EXPECT_EQ(completions, 1);
            EXPECT_FALSE(window->childWindows().contains(overlay.data()));
        } else {
            // A minute stands in for a long wait. The overlay is still attached, and only hideAll
            // ends it, running the stored completion.
            advance(60);
            EXPECT_EQ(completions, 0);
            EXPECT_TRUE(overlay && window->childWindows().contains(overlay.data()));
            PZHud::hideAll(window);
            EXPECT_EQ(completions, 1);
        }
        // The overlay is not deleted inside the hide but on a later turn, which drain runs.
        drain();
        EXPECT_TRUE(overlay.isNull()) << "the overlay goes when it hides";
    }
}

TEST_F(PZHudTest, HidingTwiceRunsTheCompletionTwiceAndDetachesEverything)
{
    platform::Window* window = makeHost();
    int completions = 0;
    const auto hud = PZHud::showText(QStringLiteral("Twice"), window, 5.0, [&] { ++completions; });
    platform::Window* overlay = overlayOf(hud);
    // The static hide runs the completion at once and detaches the HUD from the overlay and the
    // overlay from the host.
    PZHud::hide(hud);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hud->parentWindow(), nullptr);
    EXPECT_TRUE(overlay->childWindows().isEmpty());
    EXPECT_FALSE(window->childWindows().contains(overlay));
    EXPECT_FALSE(hud->isVisible());
    EXPECT_FALSE(overlay->isVisible());
    // A second hide runs the stored handler again; hiding neither clears it nor guards against
    // repeats.
    PZHud::hide(hud);
    EXPECT_EQ(completions, 2);
    // The scheduled hide still comes and runs the handler again.
    advance(5);
    EXPECT_EQ(completions, 3);
    // The instance hide with no completion clears the handler.
    hud->hide(-1.0, {});
    EXPECT_EQ(completions, 3);
}

TEST_F(PZHudTest, HideAllFindsEveryHudOfSeveralShows)
{
    platform::Window* window = makeHost();
    int completions = 0;
    std::vector<PZHud::Ref> huds;
    for (int i = 0; i < 3; ++i)
        huds.push_back(PZHud::showLoading(QStringLiteral("Working %1").arg(i), window));
    const auto other = PZHud::showText(QStringLiteral("Other"), window, std::nullopt, [&] { ++completions; });
    // Each show makes its own overlay, so three loading HUDs and one text HUD give four children.
    EXPECT_EQ(window->childWindows().size(), 4) << "a new show does not hide older ones";
    // Another window's HUD is not touched.
    platform::Window second(QRectF(800, 100, 200, 200), platform::WindowStyle::titled);
    // A window on the stack must not be released when closed, or the object would be freed twice.
    second.setReleasedWhenClosed(false);
    second.orderFront();
    const auto elsewhere = PZHud::showText(QStringLiteral("Elsewhere"), &second);

    PZHud::hideAll(); // the key window: the host
    // Only the text HUD was given a completion, so one call proves hideAll reached it.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(window->childWindows().isEmpty());
    for (const auto& hud : huds)
        EXPECT_FALSE(hud->isVisible());
    // hideAll touches only the HUDs of the window it resolves to.
    EXPECT_TRUE(elsewhere->isVisible());
    PZHud::hideAll(&second);
    EXPECT_FALSE(elsewhere->isVisible());
}

TEST_F(PZHudTest, AutomaticStyleTakesTheOppositeOfTheApplication)
{
    platform::Window* window = makeHost();
    struct Case {
        const char* what;
        platform::Appearance appearance;
        PZHudStyle expected;
    };
    const std::vector<Case> cases {
        { "dark application", platform::Appearance::darkAqua(), PZHudStyle::light },
        { "light application", platform::Appearance::aqua(), PZHudStyle::dark },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Application::shared().setAppearance(c.appearance);
        // The style is resolved when shown, so each case sets the appearance first.
        EXPECT_EQ(pz::resolvedStyle(PZHudStyle::automatic), c.expected);
        const auto hud = PZHud::showSuccess(QStringLiteral("OK"), window);
        EXPECT_EQ(hud->style(), c.expected) << "a shown HUD's style is never automatic";
        EXPECT_EQ(hud->hudView()->style(), c.expected);
        const bool dark = c.expected == PZHudStyle::dark;
        EXPECT_EQ(hud->textLabel()->textColor().qColor(), dark ? QColor(Qt::white) : QColor(Qt::black));
        // The effect view's vibrancy follows the resolved style, not the application's appearance.
        EXPECT_EQ(hud->hudView()->visualEffectView()->appearance().name(),
            dark ? platform::AppearanceNames::vibrantDark : platform::AppearanceNames::vibrantLight);
        auto* icon = qobject_cast<platform::ImageView*>(hud->customView());
        ASSERT_NE(icon, nullptr);
        // The tag marks the image view as a status icon, which updateStatusImage relies on when
        // picking its image.
        EXPECT_EQ(icon->tag(), PZHud::successTag);
        EXPECT_EQ(icon->image().bestRepresentation(2),
            pixelsOf(dark ? QStringLiteral("success_white@2x.png") : QStringLiteral("success_black@2x.png")));
        PZHud::hide(hud);
    }
}

// Over a host of its own lightness the panel still stands out: a light one lighter, a dark one darker; its
// rounded corners have soft edges.
TEST_F(PZHudTest, ThePanelStandsOutFromAHostOfItsLightnessWithSoftCorners)
{
    for (const bool dark : { false, true }) {
        platform::Application::shared().setAppearance(platform::Appearance::forDark(dark));
        PZHudConfig::shared().style = dark ? PZHudStyle::dark : PZHudStyle::light;
        platform::Window* window = makeHost();
        const auto hud = PZHud::showText(QStringLiteral("Saved"), window);
        const QRectF host = window->frame();
        const QImage screen = testsupport::screenPicture(host);
        const QRectF panel = hud->frame();
        // Outside: 20 pixels in from the host's left edge at mid-height. Inside: 14 right of the
        // panel's left edge, and 5 below its top once screen y (pointing up) is turned into
        // picture rows (pointing down). That point is clear of the 10-point corner arc.
        const QColor outside = screen.pixelColor(20, int(host.height() / 2));
        const QColor inside = screen.pixelColor(
            int(panel.left() - host.left() + 14), int(host.top() + host.height() - panel.bottom() + 5));
        if (dark)
            EXPECT_LT(inside.lightness(), outside.lightness() - 6);
        else
            EXPECT_GT(inside.lightness(), outside.lightness() + 6);

        const QImage own = hud->snapshot(1.0);
        // The 10 x 10 top-left square holds the corner arc. Pixels of partial alpha there are the
        // soft edge; a hard clip would leave almost none.
        int faint = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                faint += own.pixelColor(x, y).alpha() > 8 && own.pixelColor(x, y).alpha() < 150;
        EXPECT_GE(faint, 5) << dark;
        PZHud::hide(hud);
    }
}

TEST_F(PZHudTest, ExplicitLightStyleIsBlackThroughout)
{
    platform::Application::shared().setAppearance(platform::Appearance::aqua());
    platform::Window* window = makeHost();
    PZHudConfig::shared().style = PZHudStyle::light;

    const auto error = PZHud::showError(QStringLiteral("Failed"), window);
    EXPECT_EQ(error->textLabel()->textColor().qColor(), QColor(Qt::black));
    auto* icon = qobject_cast<platform::ImageView*>(error->customView());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image().bestRepresentation(2), pixelsOf(QStringLiteral("error_black@2x.png")));
    // The icon is 40 x 40 points, drawn from an 80 x 80 pixel image at 2x.
    EXPECT_EQ(icon->image().size(), QSizeF(40, 40));
    EXPECT_EQ(icon->image().bestRepresentation(2).size(), QSize(80, 80));
    expectOnlyColour(icon->grabImage(2), Qt::black);

    // A shown light HUD changed to success shows the black icon too.
    error->changeToSuccess(QStringLiteral("Fixed"), std::nullopt, {});
    auto* success = qobject_cast<platform::ImageView*>(error->customView());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->tag(), PZHud::successTag);
    EXPECT_EQ(success->image().bestRepresentation(2), pixelsOf(QStringLiteral("success_black@2x.png")));
    EXPECT_EQ(error->textLabel()->stringValue(), QStringLiteral("Fixed"));

    // The spinner is clamped to black, whatever colour it draws in.
    const auto loading = PZHud::showLoading(QStringLiteral("Loading"), window);
    auto* spinner = qobject_cast<platform::ProgressIndicator*>(loading->customView());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->style(), platform::ProgressIndicatorStyle::Spinning);
    // The one content filter is what recolours the spinner. Setting red next shows that the
    // filter, not the spinner's own colour, decides what is drawn.
    ASSERT_EQ(spinner->contentFilters().size(), 1);
    spinner->setColor(platform::Color::calibratedRGB(1, 0, 0));
    expectOnlyColour(spinner->grabImage(2), Qt::black);

    // The ring too.
    const auto progress = PZHud::showProgress(std::nullopt, window, 0.5f);
    auto* ring = qobject_cast<pz::PZHudProgressView*>(progress->customView());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->style(), PZHudStyle::light);
    expectOnlyColour(ring->grabImage(2), Qt::black);
}

// A shown HUD changed to success or error draws its icon in its own style, whatever the shared one says by then.
TEST_F(PZHudTest, AChangedHudKeepsItsOwnStyle)
{
    platform::Window* window = makeHost();
    const struct Case {
        PZHudStyle own;
        PZHudStyle sharedLater;
        const char* success;
        const char* error;
    } cases[] = {
        { PZHudStyle::light, PZHudStyle::dark, "success_black@2x.png", "error_black@2x.png" },
        { PZHudStyle::dark, PZHudStyle::light, "success_white@2x.png", "error_white@2x.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.success);
        // The style is read when the HUD is shown, and the shared value changes right after. The
        // icons below must follow the HUD's own style.
        PZHudConfig::shared().style = c.own;
        const auto hud = PZHud::showText(QStringLiteral("Working"), window);
        PZHudConfig::shared().style = c.sharedLater;
        hud->changeToSuccess(QStringLiteral("Done"), std::nullopt, {});
        auto* success = qobject_cast<platform::ImageView*>(hud->customView());
        ASSERT_NE(success, nullptr);
        EXPECT_EQ(success->image().bestRepresentation(2), pixelsOf(QString::fromLatin1(c.success)));
        hud->changeToError(QStringLiteral("Failed"), std::nullopt, {});
        auto* error = qobject_cast<platform::ImageView*>(hud->customView());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->image().bestRepresentation(2), pixelsOf(QString::fromLatin1(c.error)));
        PZHud::hide(hud);
    }
}

TEST_F(PZHudTest, SpinnerOfTheDarkStyleIsWhiteWithItsOpacityKept)
{
    platform::Window* window = makeHost();
    PZHudConfig::shared().style = PZHudStyle::dark;
    const auto loading = PZHud::showLoading(QStringLiteral("Loading"), window);
    auto* spinner = qobject_cast<platform::ProgressIndicator*>(loading->customView());
    ASSERT_NE(spinner, nullptr);
    // Any colour works, since the dark filter must turn every drawn pixel white.
    spinner->setColor(platform::Color::calibratedRGB(0.2, 0.6, 0.1));
    const QImage filtered = spinner->grabImage(2);
    expectOnlyColour(filtered, Qt::white);
    // Without filters the spinner draws in its own colour. Comparing alpha shows that the filter
    // changes only colour, not coverage.
    spinner->setContentFilters({});
    const QImage plain = spinner->grabImage(2);
    // Same coverage, other colour.
    ASSERT_EQ(plain.size(), filtered.size());
    // Every third pixel in each direction keeps the loop short while still covering the whole
    // image.
    for (int y = 0; y < plain.height(); y += 3)
        for (int x = 0; x < plain.width(); x += 3)
            ASSERT_NEAR(plain.pixelColor(x, y).alpha(), filtered.pixelColor(x, y).alpha(), 1) << x << "," << y;
}

TEST_F(PZHudTest, ProgressIsClampedAndShownAsWholePercent)
{
    platform::Window* window = makeHost();
    PZHudConfig::shared().style = PZHudStyle::dark;
    struct Case {
        float progress;
        float stored;
        const char* text;
    };
    // Out-of-range values and NaN are stored clamped to 0..1. 0.999 showing 99% shows the
    // percentage is truncated, not rounded.
    const std::vector<Case> cases {
        { 1.7f, 1.0f, "100%" },
        { -0.2f, 0.0f, "0%" },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%" },
        { 0.999f, 0.999f, "99%" },
        { 0.29f, 0.29f, "29%" }, // 32-bit: 0.29f * 100 is 29, where 64-bit arithmetic gives 28.99...
        { 0.5f, 0.5f, "50%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hud = PZHud::showProgress(std::nullopt, window, c.progress);
        auto* view = qobject_cast<pz::PZHudProgressView*>(hud->customView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->progress(), c.stored);
        EXPECT_EQ(view->progressText(), QString::fromLatin1(c.text));
        EXPECT_EQ(hud->textLabel()->stringValue(), QString::fromLatin1(c.text));
        PZHud::hide(hud);
    }

    // Given text wins over the percentage; a change keeps the view and updates it.
    const auto hud = PZHud::showProgress(QStringLiteral("Copying"), window, 0.1f);
    auto* view = qobject_cast<pz::PZHudProgressView*>(hud->customView());
    EXPECT_EQ(hud->textLabel()->stringValue(), QStringLiteral("Copying"));
    // Changing a progress HUD's progress keeps its view and rewrites the label to the new
    // percentage.
    hud->changeToProgress(std::nullopt, 0.75f);
    EXPECT_EQ(hud->customView(), view);
    EXPECT_EQ(hud->textLabel()->stringValue(), QStringLiteral("75%"));
    // From text only to progress: a new view in this HUD's style.
    hud->changeToText(QStringLiteral("Plain"), std::nullopt, {});
    EXPECT_EQ(hud->customView(), nullptr);
    hud->changeToProgress(QStringLiteral("Again"), 0.2f);
    auto* again = qobject_cast<pz::PZHudProgressView*>(hud->customView());
    ASSERT_NE(again, nullptr);
    // The new view takes this HUD's style, dark from the config set at the top.
    EXPECT_EQ(again->style(), PZHudStyle::dark);
    EXPECT_EQ(hud->textLabel()->stringValue(), QStringLiteral("Again"));
}

TEST_F(PZHudTest, RingIsAFullDiscAtOneAndEmptyAtZero)
{
    // 40 x 40, flipped: centre (20, 20), ring radius 18, sector radius 15. Pixels at 1x.
    struct Case {
        const char* what;
        float progress;
        bool upperRight, lowerLeft;
    };
    const std::vector<Case> cases {
        { "full", 1.7f, true, true },
        { "empty", -0.2f, false, false },
        { "a quarter: top right only", 0.25f, true, false },
        { "three quarters", 0.75f, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pz::PZHudProgressView view(QRectF(0, 0, 40, 40));
        // Without a HUD around it, the view is styled, set and refreshed by hand before grabbing.
        view.setStyle(PZHudStyle::dark);
        view.setProgress(c.progress);
        view.refreshProgress();
        const QImage image = view.grabImage(1);
        // On the ring itself, always drawn.
        EXPECT_GT(image.pixelColor(20, 2).alpha(), 128);
        EXPECT_EQ(image.pixelColor(20, 2).red(), 255);
        // Inside the sector: upper right (x > centre, y < centre on screen) and lower left.
        EXPECT_EQ(image.pixelColor(27, 13).alpha() > 128, c.upperRight);
        EXPECT_EQ(image.pixelColor(13, 27).alpha() > 128, c.lowerLeft);
        // Between ring and sector: never.
        EXPECT_LT(image.pixelColor(20, 3).alpha(), 64);
    }
}

TEST_F(PZHudTest, DraggingTheOverlayOrTheHudMovesAMovableHost)
{
    platform::Window* window = makeHost();
    const auto hud = PZHud::showText(QStringLiteral("Drag me"), window);
    // Movable is on by default, so show installs a drag monitor.
    ASSERT_NE(hud->monitor(), nullptr);
    platform::Window* overlay = overlayOf(hud);

    // On the overlay, found by the pointer: x follows the drag, y runs the other way (screen y points up).
    drag(QPointF(150, 150), 10, 5);
    // The host starts at (100, 100); a drag of (10, 5) moves it to (110, 95).
    EXPECT_EQ(window->frame().topLeft(), QPointF(110, 95));
    EXPECT_EQ(overlay->frame(), window->frame());
    const QRectF hudFrame = hud->frame();
    EXPECT_EQ(hudFrame.center(), window->frame().center()) << "the HUD follows its overlay";

    // On the HUD itself.
    drag(hud->frame().center(), -20, -10, hud.get());
    EXPECT_EQ(window->frame().topLeft(), QPointF(90, 105));

    // On another window: nothing.
    platform::Window other(QRectF(900, 100, 200, 200), platform::WindowStyle::titled);
    other.setReleasedWhenClosed(false);
    other.orderFront();
    // A drag on an unrelated window must leave the host where it is.
    drag(QPointF(950, 150), 30, 30, &other);
    EXPECT_EQ(window->frame().topLeft(), QPointF(90, 105));

    // A host that is not movable stays.
    window->setMovable(false);
    drag(QPointF(150, 150), 10, 5);
    EXPECT_EQ(window->frame().topLeft(), QPointF(90, 105));

    // A hidden HUD no longer drags anything.
    window->setMovable(true);
    PZHud::hide(hud);
    // Once hidden, the HUD no longer moves the host, even when the drag is sent to its own window.
    drag(QPointF(150, 150), 10, 5, hud.get());
    EXPECT_EQ(window->frame().topLeft(), QPointF(90, 105));
}

TEST_F(PZHudTest, WithoutMovableThereIsNoMonitor)
{
    platform::Window* window = makeHost();
    // Set before show, since the monitor is made only when the HUD is shown.
    PZHudConfig::shared().movable = false;
    const auto hud = PZHud::showText(QStringLiteral("Fixed"), window);
    EXPECT_EQ(hud->monitor(), nullptr);
    drag(QPointF(150, 150), 10, 5);
    EXPECT_EQ(window->frame().topLeft(), QPointF(100, 100));
}

TEST_F(PZHudTest, ConfigFontIsReadWhenAHudIsMade)
{
    // The font is read when the HUD is made. Resetting the config afterwards does not change it;
    // the next HUD gets the default 16.
    PZHudConfig::shared().textFont = platform::Font::systemFont(22);
    const auto hud = PZHud::make();
    EXPECT_EQ(hud->textLabel()->font().pointSize(), 22);
    PZHudConfig::shared().textFont.reset();
    EXPECT_EQ(hud->textLabel()->font().pointSize(), 22);
    EXPECT_EQ(PZHud::make()->textLabel()->font().pointSize(), 16);
}

TEST_F(PZHudTest, StatusImagesByTagAndStyle)
{
    struct Case {
        int tag;
        PZHudStyle style;
        const char* file; // null: the image stays
    };
    const std::vector<Case> cases {
        { PZHud::successTag, PZHudStyle::dark, "success_white@2x.png" },
        { PZHud::successTag, PZHudStyle::light, "success_black@2x.png" },
        { PZHud::errorTag, PZHudStyle::dark, "error_white@2x.png" },
        { PZHud::errorTag, PZHudStyle::light, "error_black@2x.png" },
        { 5, PZHudStyle::dark, nullptr },
    };
    // A marker image that no status icon matches, so an untouched image can be told apart from a
    // replaced one.
    const platform::Image marker = platform::Image::fromQImage(QImage(4, 4, QImage::Format_ARGB32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        platform::ImageView view(QRectF(0, 0, 40, 40));
        view.setTag(c.tag);
        view.setImage(marker);
        PZHud::updateStatusImage(&view, c.style);
        if (c.file) {
            ASSERT_TRUE(view.image().isValid());
            EXPECT_EQ(view.image().bestRepresentation(2), pixelsOf(QString::fromLatin1(c.file)));
        } else {
            EXPECT_EQ(view.image().bestRepresentation(1), marker.bestRepresentation(1));
        }
    }
    // White and black icons differ, and each pair differs by kind.
    EXPECT_NE(pixelsOf("success_white@2x.png"), pixelsOf("success_black@2x.png"));
    EXPECT_NE(pixelsOf("success_white@2x.png"), pixelsOf("error_white@2x.png"));
}

TEST_F(PZHudTest, MissingBundleGivesAnEmptyImageAndAHudWithoutIcon)
{
    // A main bundle whose executable path leads nowhere, so no HUD image can be loaded.
    platform::Bundle::setMain(
        platform::Bundle::forExecutable(QStringLiteral("/nonexistent/Tool.app/Contents/MacOS/Tool")));
    EXPECT_FALSE(PZHud::hudImage(QStringLiteral("success_white@2x.png")).isValid());
    platform::Window* window = makeHost();
    const auto hud = PZHud::showSuccess(QStringLiteral("OK"), window);
    auto* icon = qobject_cast<platform::ImageView*>(hud->customView());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->image().isValid());
    // A HUD with an empty icon is still shown rather than refused.
    EXPECT_TRUE(hud->isVisible());
    // A missing file in a present bundle is empty as well.
    platform::Bundle::setMain(platform::Bundle::forExecutable(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock"));
    EXPECT_FALSE(PZHud::hudImage(QStringLiteral("nothing@2x.png")).isValid());
    EXPECT_TRUE(PZHud::hudImage(QStringLiteral("error_white@2x.png")).isValid());
}

TEST_F(PZHudTest, StyleRawValues)
{
    // Raw values 0 to 2 map to the three styles; anything else gives no style.
    EXPECT_EQ(pz::PZHudStyleFromRawValue(0), PZHudStyle::automatic);
    EXPECT_EQ(pz::PZHudStyleFromRawValue(1), PZHudStyle::dark);
    EXPECT_EQ(pz::PZHudStyleFromRawValue(2), PZHudStyle::light);
    EXPECT_EQ(pz::PZHudStyleFromRawValue(3), std::nullopt);
    // Only automatic is resolved against the appearance; explicit styles pass through unchanged.
    EXPECT_EQ(pz::resolvedStyle(PZHudStyle::light), PZHudStyle::light);
    EXPECT_EQ(pz::resolvedStyle(PZHudStyle::dark), PZHudStyle::dark);
}

TEST_F(PZHudTest, CustomViewAndChangesReplaceIt)
{
    platform::Window* window = makeHost();
    auto* box = new platform::View(QRectF(0, 0, 100, 30));
    const auto hud = PZHud::showCustomView(box, QStringLiteral("Custom"), window);
    EXPECT_EQ(hud->customView(), box);
    EXPECT_EQ(box->superview(), hud->hudView());
    // The panel is as wide as the wider of the 100-point custom view and the label, plus 20 margin
    // on each side.
    EXPECT_EQ(hud->hudView()->frame().width(), std::max(100.0, labelSize(hud).width()) + 40);
    QPointer<platform::View> old(box);
    int completions = 0;
    // Changing to error detaches the old custom view at once and schedules a hide after 0.5 s.
    hud->changeToError(QStringLiteral("Broke"), 0.5, [&] { ++completions; });
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(hud->customView()->tag(), PZHud::errorTag);
    advance(0.5);
    EXPECT_EQ(completions, 1);
    // The detached view is deleted on a later turn, not inside the change.
    drain();
    EXPECT_TRUE(old.isNull());
}

// A HUD lives while its overlay shows it, a hide is pending or a caller holds it.
TEST_F(PZHudTest, Lifetime)
{
    platform::Window* window = makeHost();
    QPointer<PZHud> shown;
    QPointer<platform::Window> overlay;
    {
        const auto hud = PZHud::showText(QStringLiteral("Held by the overlay"), window);
        shown = hud.get();
        overlay = overlayOf(hud);
    }
    drain();
    // With no caller reference left, the overlay is what keeps a shown HUD alive.
    ASSERT_FALSE(shown.isNull()) << "the overlay holds it";
    // A weak reference, so the expiry check below shows that no owner survives the hide.
    std::weak_ptr<PZHud> weak = shown->shared_from_this();
    PZHud::hideAll(window);
    drain();
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(overlay.isNull());
    EXPECT_TRUE(weak.expired());

    // A pending hide holds it, also once the overlay is gone.
    QPointer<PZHud> pending;
    {
        const auto hud = PZHud::showText(QStringLiteral("Pending"), window, 2.0);
        pending = hud.get();
        // No delay given, so the 2-second hide scheduled by show is what still holds the HUD.
        hud->hide(std::nullopt, {});
    }
    drain();
    ASSERT_FALSE(pending.isNull()) << "the scheduled hide holds it";
    advance(2);
    drain();
    EXPECT_TRUE(pending.isNull());

    // A caller's reference keeps a hidden HUD, and the drag monitor does not.
    auto held = PZHud::showText(QStringLiteral("Held"), window);
    PZHud::hide(held);
    drain();
    // A hidden HUD held by the caller keeps its views, and updateText still works on it.
    EXPECT_NE(held->textLabel(), nullptr);
    held->updateText(QStringLiteral("Changed while hidden"));
    QPointer<PZHud> last(held.get());
    held.reset();
    drain();
    EXPECT_TRUE(last.isNull()) << "the monitor holds it weakly";
    // With the HUD gone, its monitor no longer moves the host, which stays at (100, 100).
    drag(QPointF(150, 150), 5, 5);
    EXPECT_EQ(window->frame().topLeft(), QPointF(100, 100));

    // A host that goes takes its overlays and their HUDs.
    QPointer<PZHud> orphan;
    {
        const auto hud = PZHud::showText(QStringLiteral("Orphan"), window);
        orphan = hud.get();
    }
    // host is the fixture's own window; dropping it deletes its overlays, which take their HUDs
    // with them.
    host.reset();
    drain();
    EXPECT_TRUE(orphan.isNull());
}

} // namespace

// At a 2x backing scale the HUD shows what it shows at 1x, icon and text whole (a rounded panel clipped its
// drawing to the top left quarter).
TEST_F(PZHudTest, DrawnWholeAtTwiceTheScale)
{
    // Both styles run, since each draws its panel and icon differently.
    for (const bool dark : { false, true }) {
        platform::Application::shared().setAppearance(platform::Appearance::forDark(dark));
        PZHudConfig::shared().style = dark ? PZHudStyle::dark : PZHudStyle::light;
        platform::Window* window = makeHost();
        const auto hud = PZHud::showSuccess(QStringLiteral("Saved to the library"), window);
        const QImage one = hud->snapshot(1.0);
        const QImage two = hud->snapshot(2.0);
        // sameAtScale compares the 2x snapshot with the 1x one scaled by 2, so a drawing clipped
        // to part of the panel at 2x is caught.
        EXPECT_EQ(testsupport::sameAtScale(one, two, 2), "") << "dark " << dark;
        PZHud::hide(hud);
    }
}
