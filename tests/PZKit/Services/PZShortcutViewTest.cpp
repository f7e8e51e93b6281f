#include "PZKit/Services/PZShortcutView.h"
#include "PZKit/Services/PZShortcutManager.h"

#include "PZKit/Views/PZHud.h"
#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Simulated/InputRouter.h"

#include "KeysFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using platform::Event;
using platform::Modifiers::capsLock;
using platform::Modifiers::command;
using platform::Modifiers::control;
using platform::Modifiers::option;
using platform::Modifiers::shift;
using pz::PZShortcut;
using pz::PZShortcutManager;
using pz::PZShortcutView;

// Records the HUD messages instead of showing them.
class RecordingView : public PZShortcutView {
public:
    using PZShortcutView::PZShortcutView;
    QStringList messages;

protected:
    void showHudMessage(const QString& message) override
    {
        messages << message;
        PZShortcutView::showHudMessage(message);
    }
};

class PZShortcutViewTest : public testsupport::KeysFixture {
protected:
    void SetUp() override
    {
        KeysFixture::SetUp();
        setSystemVersion(15, 5, 0);
        desktop->setAccessibilityTrusted(true);
        window = std::make_unique<platform::Window>(QRectF(200, 300, 300, 80), platform::WindowStyle::titled);
        window->setReleasedWhenClosed(false);
        view = new RecordingView(QRectF(20, 25, 200, 30));
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        platform::Application::shared().activate(true);
        view->setChangedHandler([this](PZShortcutView* from, std::shared_ptr<PZShortcut> shortcut) {
            EXPECT_EQ(from, view);
            changes.append(shortcut);
        });
        passed = platform::EventMonitor::addLocalMonitorForEvents(
            platform::EventMasks::keyDown, [this](const Event& event) -> std::optional<Event> {
                reachedApplication << event.keyCode;
                return event;
            });
    }
    void TearDown() override
    {
        platform::EventMonitor::removeMonitor(passed);
        window.reset();
        PZShortcutManager::shared().unregisterAll();
        KeysFixture::TearDown();
    }

    void record()
    {
        view->beginEdit();
        ASSERT_TRUE(view->recording());
        // The application's own monitor comes after the view's, so it sees only what passes.
        platform::EventMonitor::removeMonitor(passed);
        passed = platform::EventMonitor::addLocalMonitorForEvents(
            platform::EventMasks::keyDown, [this](const Event& event) -> std::optional<Event> {
                reachedApplication << event.keyCode;
                return event;
            });
    }
    void type(quint16 keyCode, platform::ModifierFlags flags) { desktop->input().keyDown(keyCode, QString(), flags); }
    QString title() { return view->shortcutBtn()->title(); }
    // The title once the view has drawn (a new shortcut marks it for display).
    QString shownTitle()
    {
        view->display();
        return title();
    }
    QString toolTip() { return view->shortcutBtn()->toolTipText(); }
    // A click of the pointer at a screen point (bottom-left origin, on the fixture's 900-point-high screen).
    void clickAt(const QPointF& screenPoint)
    {
        desktop->input().clickTopLeft(QPointF(screenPoint.x(), 900 - screenPoint.y()));
    }

    std::unique_ptr<platform::Window> window;
    RecordingView* view = nullptr;
    QList<std::shared_ptr<PZShortcut>> changes;
    QList<quint16> reachedApplication;
    platform::EventMonitor::Ref passed;
};

TEST_F(PZShortcutViewTest, AcceptedCombinationBecomesTheShortcut)
{
    record();
    type(40, command | shift);
    ASSERT_EQ(changes.size(), 1);
    ASSERT_TRUE(view->shortcut());
    EXPECT_TRUE(view->shortcut()->isEqual(PZShortcut(40, command | shift).copy().get()));
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(reachedApplication.isEmpty());
    EXPECT_EQ(shownTitle(), QString::fromUtf8("\u21E7\u2318K"));
    EXPECT_EQ(toolTip(), PZShortcutManager::localizedText("Click to edit"));
    EXPECT_TRUE(view->monitorArr().isEmpty());

    // The same combination again: recording ends, nothing changes.
    record();
    type(40, command | shift);
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(PZShortcutViewTest, KeysTypedIntoTheWindowAreRecordedByTheirPlace)
{
    platform::QtInputBridge::install();
    record();
    // Control-shift-1 from the display server: Qt names it "!", its XKB key code (Linux's 2 + 8) names the 1.
    QKeyEvent typed(
        QEvent::KeyPress, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 2 + 8, 0x21, 0, QStringLiteral("!"));
    QCoreApplication::sendEvent(window.get(), &typed);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0]->isEqual(PZShortcut(18, command | shift).copy().get()));
    EXPECT_TRUE(reachedApplication.isEmpty());
    EXPECT_EQ(shownTitle(), QString::fromUtf8("\u21E7\u23181"));
}

TEST_F(PZShortcutViewTest, ReplacingUnregistersTheOldShortcut)
{
    PZShortcutManager& manager = PZShortcutManager::shared();
    const auto old = std::make_shared<PZShortcut>(1, command | option);
    ASSERT_TRUE(manager.registerShortcut(old, [] {}));
    view->setShortcut(old);
    record();
    EXPECT_EQ(manager.ignoreHotKeys().size(), 1);
    type(2, command | option);
    EXPECT_FALSE(manager.isRegistered(*old));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0]->keyCode(), 2);
    EXPECT_TRUE(manager.ignoreHotKeys().isEmpty());
}

TEST_F(PZShortcutViewTest, RefusedCombinations)
{
    desktop->hotKeys().setSymbolicHotKeys({ QVariantMap { { "kHISymbolicHotKeyCode", 49 },
        { "kHISymbolicHotKeyModifiers", 0x100 }, { "kHISymbolicHotKeyEnabled", true } } });
    record();
    type(0, shift);
    EXPECT_TRUE(view->recording());
    EXPECT_EQ(view->messages, QStringList({ PZShortcutManager::localizedText("Control keys are unavailable") }));
    EXPECT_EQ(volume().beepCount(), 1);
    EXPECT_EQ(reachedApplication, QList<quint16>({ 0 }));
    // The HUD shows over the view's window for a second, with the error image.
    ASSERT_FALSE(window->childWindows().isEmpty());
    EXPECT_TRUE(window->childWindows().last()->isVisible());
    std::function<platform::ImageView*(platform::Window*)> find = [&](platform::Window* host) -> platform::ImageView* {
        for (platform::Window* child : host->childWindows()) {
            if (auto* found
                = qobject_cast<platform::ImageView*>(child->contentView()->viewWithTag(pz::PZHud::errorTag)))
                return found;
            if (auto* deeper = find(child))
                return deeper;
        }
        return nullptr;
    };
    auto* image = find(window.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame().size(), QSizeF(40, 40));
    EXPECT_FALSE(image->image().isNull());
    advance(1.5);
    for (const auto* child : window->childWindows())
        EXPECT_FALSE(child->isVisible());

    type(49, command);
    EXPECT_TRUE(view->recording());
    EXPECT_EQ(view->messages.last(), PZShortcutManager::localizedText("Shortcut has been registered by system"));
    EXPECT_EQ(volume().beepCount(), 2);
    EXPECT_EQ(reachedApplication.size(), 1); // swallowed
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(PZShortcutViewTest, KeysThatEndOrPass)
{
    struct Case {
        quint16 keyCode;
        platform::ModifierFlags flags;
        bool stillRecording;
        bool passes;
    } cases[] = {
        { 12, command, false, true }, // command-Q still reaches the application
        { 13, command, false, true }, { 12, command | shift, false, false }, // an ordinary shortcut
        { 53, command, false, false }, // escape with a modifier ends
        { 53, 0, true, true }, // without a modifier only the title is refreshed
        { 51, 0, true, true }, { 56, shift, true, true }, // a modifier key alone names nothing
    };
    for (const Case& c : cases) {
        view->setShortcut(nullptr);
        reachedApplication.clear();
        record();
        type(c.keyCode, c.flags);
        EXPECT_EQ(view->recording(), c.stillRecording) << c.keyCode << " " << c.flags;
        EXPECT_EQ(!reachedApplication.isEmpty(), c.passes) << c.keyCode << " " << c.flags;
        if (view->recording())
            view->recoverShortcut();
    }
}

TEST_F(PZShortcutViewTest, DeleteWithAModifierClears)
{
    PZShortcutManager& manager = PZShortcutManager::shared();
    const auto current = std::make_shared<PZShortcut>(3, command);
    ASSERT_TRUE(manager.registerShortcut(current, [] {}));
    view->setShortcut(current);
    record();
    type(117, command);
    EXPECT_FALSE(view->recording());
    EXPECT_FALSE(view->shortcut());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0]);
    EXPECT_FALSE(manager.isRegistered(*current));
}

TEST_F(PZShortcutViewTest, OptionShortcutsInTheWorkaroundWindow)
{
    setSystemVersion(15, 1, 0);
    desktop->setAccessibilityTrusted(false);
    presenter->answerAlertsWithButton(1);
    record();
    type(40, option);
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(reachedApplication.isEmpty());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->alerts()[0].alert.informativeText(), PZShortcutManager::localizedText("Accessibility Tips"));

    // Option-Space works without the permission.
    record();
    type(49, option);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(shownTitle(), QString::fromUtf8("\u2325Space"));
    // A bare F13 carries the function flag and is valid alone.
    record();
    type(105, 0);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1]->modifierFlags(), platform::Modifiers::function);
    EXPECT_EQ(shownTitle(), "F13");
}

TEST_F(PZShortcutViewTest, TitlesAndToolTips)
{
    auto config = std::make_shared<pz::PZShortcutConfig>();
    config->titleForEmpty = "Nothing";
    config->titleForEmptyAndEditing = "Press keys";
    view->updateTitle();
    EXPECT_EQ(title(), PZShortcutManager::shared().config()->titleForEmpty);
    EXPECT_EQ(title(), "Record Shortcut");
    view->setConfig(config);
    view->updateTitle();
    EXPECT_EQ(title(), "Nothing");
    EXPECT_EQ(toolTip(), PZShortcutManager::localizedText("Click to edit"));
    EXPECT_EQ(view->shortcutBtn()->titleColor().resolved(platform::Appearance::aqua()),
        platform::Color::labelColor().resolved(platform::Appearance::aqua()));
    record();
    EXPECT_EQ(title(), "Press keys");
    EXPECT_EQ(toolTip(), "Press keys");
    EXPECT_EQ(view->shortcutBtn()->titleColor().resolved(platform::Appearance::aqua()),
        platform::Color::placeholderTextColor().resolved(platform::Appearance::aqua()));
    EXPECT_EQ(view->shortcutBtn()->state(), platform::ControlState::on);
    EXPECT_FALSE(view->clearBtn()->isHidden());
    EXPECT_FALSE(view->recoverBtn()->isHidden());
    EXPECT_EQ(view->recoverBtn()->toolTipText(), PZShortcutManager::localizedText("End editing"));
    EXPECT_EQ(view->clearBtn()->toolTipText(), PZShortcutManager::localizedText("Delete shortcut"));

    // Command alone shows its symbol until it is let go.
    desktop->input().flagsChanged(command);
    EXPECT_EQ(title(), QString::fromUtf8("\u2318"));
    desktop->input().flagsChanged(0);
    EXPECT_EQ(title(), "Press keys");
    view->beginEdit();
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(view->clearBtn()->isHidden());
    EXPECT_EQ(view->shortcutBtn()->state(), platform::ControlState::off);
}

TEST_F(PZShortcutViewTest, ClearButtonAndTheWholeIgnoreList)
{
    PZShortcutManager& manager = PZShortcutManager::shared();
    const auto current = std::make_shared<PZShortcut>(4, command);
    ASSERT_TRUE(manager.registerShortcut(current, [] {}));
    manager.ignoreShortcut(std::make_shared<PZShortcut>(9, control));
    view->setShortcut(current);
    record();
    EXPECT_EQ(manager.ignoreHotKeys().size(), 2);
    view->recoverShortcut();
    // Ending the recording empties the list, the other entry included.
    EXPECT_TRUE(manager.ignoreHotKeys().isEmpty());

    record();
    view->clearBtn()->performClickNow();
    EXPECT_FALSE(view->recording());
    EXPECT_FALSE(view->shortcut());
    EXPECT_FALSE(manager.isRegistered(*current));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0]);
}

// Where a view of the window stands on the screen.
QRectF onScreen(const platform::Window& window, const platform::View& view)
{
    return window.convertRectToScreen(view.convertTo(view.bounds(), nullptr));
}

TEST_F(PZShortcutViewTest, ClicksOnTheButtonAndInsideTheViewRecordClicksElsewhereEndIt)
{
    const QRectF area = onScreen(*window, *view);
    const QRectF button = onScreen(*window, *view->shortcutBtn());
    ASSERT_GT(area.top() + area.height() - (button.top() + button.height()), 2) << "no room above the button";

    // The user starts recording with a click on the button.
    clickAt(button.center());
    ASSERT_TRUE(view->recording());
    // A click inside the view off its buttons (above the main one) leaves it recording.
    clickAt(QPointF(area.center().x(), (button.top() + button.height() + area.top() + area.height()) / 2));
    EXPECT_TRUE(view->recording());
    type(40, command);
    EXPECT_EQ(shownTitle(), QString::fromUtf8("\u2318K"));

    // Elsewhere in the window, or in another application's place: recording ends.
    clickAt(button.center());
    ASSERT_TRUE(view->recording());
    clickAt(QPointF(area.right() + 30, area.center().y()));
    EXPECT_FALSE(view->recording());
    clickAt(button.center());
    ASSERT_TRUE(view->recording());
    clickAt(QPointF(1000, 200));
    EXPECT_FALSE(view->recording());
}

// The two small buttons are where they are drawn, at the right end, on every system; before macOS 26 the main
// button's bezel reaches past the view's sides (its edges are not seen), from 26 on its edges are inside.
TEST_F(PZShortcutViewTest, TheSmallButtonsAnswerWhereTheyStandAndTheBezelFitsFrom26)
{
    for (const qint64 major : { 15, 26 }) {
        SCOPED_TRACE(major);
        setSystemVersion(major, 0, 0);
        changes.clear();
        view->setShortcut(std::make_shared<PZShortcut>(40, command));
        view->layout();
        const QRectF area = onScreen(*window, *view);
        const auto clickFromTheRight
            = [&](double points) { clickAt(QPointF(area.right() - points, area.center().y())); };
        const QRectF button = onScreen(*window, *view->shortcutBtn());

        // The end-editing button, 15 to 27 points from the right end: recording ends, the shortcut stays.
        clickAt(QPointF(area.left() + 40, area.center().y()));
        ASSERT_TRUE(view->recording());
        clickFromTheRight(21);
        EXPECT_FALSE(view->recording());
        EXPECT_TRUE(view->shortcut());
        EXPECT_TRUE(changes.isEmpty());
        // The clear button, the last 15 points but 3: the shortcut goes.
        clickAt(button.center());
        ASSERT_TRUE(view->recording());
        clickFromTheRight(9);
        EXPECT_FALSE(view->recording());
        EXPECT_FALSE(view->shortcut());
        ASSERT_EQ(changes.size(), 1);

        // The bezel lines up with the view in every version (before 26 the button's frame reaches 6 points past
        // its bezel at each side): its border, a darker line than its fill, at both of the view's sides, and its
        // ends rounded.
        view->setShortcut(std::make_shared<PZShortcut>(40, command));
        const QImage picture = view->grabImage(2.0).convertToFormat(QImage::Format_ARGB32);
        const int middle = picture.height() / 2;
        const int fill = QColor(picture.pixel(picture.width() / 4, middle)).lightness();
        const QColor left = picture.pixelColor(0, middle);
        const QColor right = picture.pixelColor(picture.width() - 1, middle);
        EXPECT_GT(left.alpha(), 20);
        EXPECT_GT(right.alpha(), 20);
        EXPECT_LT(left.lightness(), fill - 20);
        EXPECT_LT(right.lightness(), fill - 20);
        int top = 0;
        while (top < middle && picture.pixelColor(picture.width() / 4, top).alpha() < 100)
            ++top;
        ASSERT_LT(top, middle);
        EXPECT_LT(picture.pixelColor(0, top).alpha(), 60) << "a rounded end, not a square one";
        EXPECT_LT(picture.pixelColor(picture.width() - 1, top).alpha(), 60);
    }
}

// The mean lightness (0 to 255) of an image's mostly opaque pixels; -1 when it has none.
int inkLightness(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor color = argb.pixelColor(x, y);
            if (color.alpha() > 128) {
                sum += color.lightness();
                ++count;
            }
        }
    }
    return count ? int(sum / count) : -1;
}

TEST_F(PZShortcutViewTest, OffscreenPicturesIdleAndRecordingLightAndDark)
{
    view->setShortcut(std::make_shared<PZShortcut>(40, command));
    const auto icons = [&] {
        view->updateLayer();
        return view->recoverBtn()->image().cgImage(2.0);
    };
    desktop->setDarkAppearance(false);
    advance(0);
    const QImage idleLight = view->grabImage(2.0);
    const QImage black = icons();
    record();
    view->layout();
    const QImage recordingLight = view->grabImage(2.0);
    EXPECT_FALSE(idleLight.isNull());
    EXPECT_EQ(idleLight.size(), QSize(400, 60));
    // Recording draws the two small buttons at the right end: ink there that the idle picture lacks.
    const QRect smallButtons(2 * 173, 2 * 7, 2 * 24, 2 * 16);
    EXPECT_NE(idleLight.copy(smallButtons), recordingLight.copy(smallButtons));
    // Black icons on light, white ones on dark.
    EXPECT_LT(inkLightness(black), 80);
    EXPECT_FALSE(black.isNull());
    desktop->setDarkAppearance(true);
    advance(0);
    const QImage white = icons();
    EXPECT_NE(black, white);
    EXPECT_GT(inkLightness(white), 175);
    const QImage recordingDark = view->grabImage(2.0);
    EXPECT_NE(recordingDark, recordingLight);

    // A fixed style wins over the appearance.
    auto config = std::make_shared<pz::PZShortcutConfig>();
    config->style = pz::PZShortcutStyle::blackIcons;
    view->setConfig(config);
    EXPECT_EQ(icons(), black);
    config->style = pz::PZShortcutStyle::whiteIcons;
    desktop->setDarkAppearance(false);
    advance(0);
    EXPECT_EQ(icons(), white);
    EXPECT_FALSE(view->recoverBtn()->image().isNull());
}

} // namespace
