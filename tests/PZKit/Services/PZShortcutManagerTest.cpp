/*
 * Tests the hot-key manager against a simulated desktop supplied by KeysFixture. It covers
 * registration through simulated system hot keys with a shared id counter, an ignore list that
 * mutes entries without unregistering them, and checks of a combination against menus and system
 * symbolic hot keys. On system versions 15.0 to 15.2, option-only hot keys are refused, and the
 * manager serves them from an event tap that needs accessibility trust. While it does so it mutes
 * the alert volume until a system beep or termination. Actions run on a later event-loop turn, so
 * tests press a key and then call runUntilIdle. make sets the simulated version before building a
 * manager, because the version decides the workaround at construction.
 */
#include "PZKit/Services/PZShortcutManager.h"
#include "PZKit/Services/FourCharCode.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Simulated/DesktopViewer.h"
#include "Platform/Simulated/InputRouter.h"

#include "CapturedOutput.h"
#include "KeysFixture.h"
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using platform::CarbonEvent;
using platform::CarbonStatus::eventNotHandledErr;
using platform::CarbonStatus::noErr;
using platform::Modifiers::capsLock;
using platform::Modifiers::command;
using platform::Modifiers::control;
using platform::Modifiers::function;
using platform::Modifiers::option;
using platform::Modifiers::shift;
using pz::PZShortcut;
using pz::PZShortcutManager;
using testsupport::stdoutOf;

// Wraps a key code and flags in a shared pointer, the form that registerShortcut and the ignore
// calls take.
std::shared_ptr<PZShortcut> shortcut(quint16 keyCode, platform::ModifierFlags flags)
{
    return std::make_shared<PZShortcut>(keyCode, flags);
}

// A shortcut that is equal only to its own kind, so that the registry can hold it beside an equal plain one.
class OwnKindShortcut : public PZShortcut {
    Q_OBJECT
public:
    using PZShortcut::PZShortcut;
    bool isEqual(const QObject* other) const override
    {
        return qobject_cast<const OwnKindShortcut*>(other) && PZShortcut::isEqual(other);
    }
};

class PZShortcutManagerTest : public testsupport::KeysFixture {
protected:
    void SetUp() override
    {
        KeysFixture::SetUp();
        // Keys from the desktop reach the global monitors only while the tool is not active; earlier tests
        // (the file-access prompts) leave it active.
        platform::Application::shared().deactivate();
        // Termination is counted instead of performed, so the delayed quit in the option-modifier
        // test is seen as a count.
        platform::Application::setTerminateHook([this] { ++terminations; });
        // Trusted by default; tests that need the untrusted path set it to false before calling
        // make.
        desktop->setAccessibilityTrusted(true);
    }
    void TearDown() override
    {
        // The manager is released first so that its cleanup runs while the fixture's simulated
        // services still exist.
        manager.reset();
        platform::Menu::setMainMenu(nullptr);
        platform::Application::setTerminateHook({});
        KeysFixture::TearDown();
    }

    PZShortcutManager& make(qint64 major, qint64 minor)
    {
        // The version must be set before construction: the window check, timer and beep observer
        // are decided when the manager is built.
        setSystemVersion(major, minor, 0);
        manager = std::make_unique<PZShortcutManager>();
        return *manager;
    }

    // The hot key a key-down with these flags fires, through the desktop's key path.
    void press(quint16 keyCode, platform::ModifierFlags flags) { desktop->input().keyDown(keyCode, QString(), flags); }

    std::unique_ptr<PZShortcutManager> manager;
    int terminations = 0;
};

TEST_F(PZShortcutManagerTest, IdsStartAtOneAndAFailureUsesOneUp)
{
    // The id counter is shared by all managers in the process, so ids are compared against the
    // value read before registering.
    PZShortcutManager& m = make(14, 9);
    const quint32 before = PZShortcutManager::lastHotKeyID();
    ASSERT_TRUE(m.registerShortcut(shortcut(40, command), [] {}));
    // In a process of its own the counter starts at 0, so the first id is 1.
    EXPECT_EQ(PZShortcutManager::lastHotKeyID(), before + 1);
    EXPECT_EQ(m.hotKeys().value(0).second->carbonID, before + 1);
    // A failed registration still uses up an id. The next successful one is therefore before + 3,
    // not before + 2.
    hotKeys().setRegistrationFailure(platform::CarbonStatus::eventInternalErr);
    EXPECT_FALSE(m.registerShortcut(shortcut(41, command), [] {}));
    EXPECT_EQ(m.hotKeys().size(), 1);
    hotKeys().setRegistrationFailure(std::nullopt);
    ASSERT_TRUE(m.registerShortcut(shortcut(42, command), [] {}));
    EXPECT_EQ(m.hotKeys().value(1).second->carbonID, before + 3);
}

TEST_F(PZShortcutManagerTest, InjectedKeyFiresTheHotKeyOnALaterTurn)
{
    PZShortcutManager& m = make(14, 9);
    int fired = 0;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, command | shift), [&] { ++fired; }));
    // Command and shift reach the system as the Carbon masks cmdKey (0x100) and shiftKey (0x200).
    EXPECT_TRUE(hotKeys().isRegistered(40, 0x100 | 0x200));
    press(40, command | shift);
    EXPECT_EQ(fired, 0); // never synchronously
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);
    press(40, command); // another combination
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);
    // Unregistering takes an equal value, not the registered pointer.
    m.unregisterShortcut(PZShortcut(40, command | shift));
    EXPECT_FALSE(hotKeys().isRegistered(40, 0x100 | 0x200));
    press(40, command | shift);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(PZShortcutManagerTest, HeldCombinationIsRefusedAndTheFirstActionKept)
{
    PZShortcutManager& m = make(14, 9);
    QStringList ran;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, command), [&] { ran << "first"; }));
    // An equal combination is refused while the first is held, and the first action stays attached
    // to the key.
    EXPECT_FALSE(m.registerShortcut(shortcut(40, command), [&] { ran << "second"; }));
    EXPECT_EQ(m.hotKeys().size(), 1);
    press(40, command);
    loop().runUntilIdle();
    EXPECT_EQ(ran, QStringList({ "first" }));
}

TEST_F(PZShortcutManagerTest, KeysTypedIntoTheViewerAndAToolWindowReachHotKeys)
{
    PZShortcutManager& m = make(14, 9);
    int fired = 0;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, command | shift), [&] { ++fired; }));

    platform::sim::DesktopViewer viewer(*desktop);
    // Qt's control key is the platform's command key.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
    // sendEvent delivers synchronously; the hot-key action still waits for runUntilIdle.
    QCoreApplication::sendEvent(&viewer, &typed);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);

    // The bridge turns Qt key events sent to platform windows into platform key events.
    platform::QtInputBridge::install();
    platform::Window window(QRectF(100, 100, 200, 100), platform::WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    window.makeKeyAndOrderFront();
    QKeyEvent inWindow(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
    QCoreApplication::sendEvent(&window, &inWindow);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 2);
}

TEST_F(PZShortcutManagerTest, TypedKeysAreNamedByTheirPlaceWithTheirCharactersBeside)
{
    PZShortcutManager& m = make(14, 9);
    platform::QtInputBridge::install();
    platform::sim::DesktopViewer viewer(*desktop);
    platform::Window window(QRectF(100, 100, 200, 100), platform::WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    window.makeKeyAndOrderFront();
    QList<platform::Event> reached;
    // The local monitor records each keyDown that reaches the application; returning the event
    // passes it on unchanged.
    auto monitor = platform::EventMonitor::addLocalMonitorForEvents(
        platform::EventMasks::keyDown, [&](const platform::Event& event) -> std::optional<platform::Event> {
            reached << event;
            return event;
        });
    // A display server's key event: the XKB key code (Linux key code + 8) and keysym beside Qt's key and text.
    // Qt's control key is the platform's command key.
    const struct Case {
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 keysym;
        const char* text;
        quint16 keyCode;
        platform::ModifierFlags flags;
        const char* characters;
    } cases[] = {
        { "control-shift-1", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 2 + 8, 0x21, "!", 18,
            command | shift, "!" },
        { "control-o-umlaut on a German layout", Qt::Key_Odiaeresis, Qt::ControlModifier, 39 + 8, 0xf6, "", 41, command,
            "\u00F6" },
        { "control-z where a German layout has it", Qt::Key_Z, Qt::ControlModifier, 21 + 8, 0x7a, "\x1a", 16, command,
            "z" },
        { "keypad 5", Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, 76 + 8, 0xffb5, "5", 87, command, "5" },
        { "no native key: by Qt's key", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, "K", 40,
            command | shift, "K" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto typed = [&](QObject* target) {
            // The key event carries the native scan code and keysym next to Qt's key and text, as
            // a display server sends them.
            QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, c.keysym, 0, QString::fromUtf8(c.text));
            QCoreApplication::sendEvent(target, &event);
            loop().runUntilIdle();
        };
        reached.clear();
        typed(&window);
        // Trace for control-shift-1: scan code 2+8 is Linux key 2, which gives keyCode 18, and the
        // text "!" becomes the characters. When the text is empty or a control character, as in
        // the umlaut and control-z cases, the characters come from the keysym.
        ASSERT_EQ(reached.size(), 1);
        EXPECT_EQ(reached[0].keyCode, c.keyCode);
        EXPECT_EQ(reached[0].characters, QString::fromUtf8(c.characters));

        int fired = 0;
        ASSERT_TRUE(m.registerShortcut(shortcut(c.keyCode, c.flags), [&] { ++fired; }));
        typed(&viewer);
        typed(&window);
        // Both the viewer and the window fire the hot key, yet the monitor still holds one event:
        // a key that fires a hot key never reaches the local monitor.
        EXPECT_EQ(fired, 2);
        EXPECT_EQ(reached.size(), 1);
        m.unregisterShortcut(PZShortcut(c.keyCode, c.flags));
    }
    platform::EventMonitor::removeMonitor(monitor);
}

TEST_F(PZShortcutManagerTest, IgnoreListSilencesHotKeysAndEditsOnlyItself)
{
    PZShortcutManager& m = make(14, 9);
    int fired = 0;
    const auto k = shortcut(40, command);
    ASSERT_TRUE(m.registerShortcut(k, [&] { ++fired; }));
    m.ignoreShortcut(k);
    // Ignoring an equal shortcut a second time adds no duplicate entry.
    m.ignoreShortcut(shortcut(40, command));
    EXPECT_EQ(m.ignoreHotKeys().size(), 1);
    press(40, command);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 0);
    // An ignored shortcut stays registered; only its action is muted.
    EXPECT_TRUE(m.isRegistered(*k));

    m.ignoreShortcuts({ shortcut(1, command), shortcut(2, command) });
    // Unignoring by an equal value removes only that entry and keeps the others in order, so key 1
    // is first.
    m.unignoreShortcut(PZShortcut(40, command));
    ASSERT_EQ(m.ignoreHotKeys().size(), 2);
    EXPECT_EQ(m.ignoreHotKeys()[0]->keyCode(), 1);
    press(40, command);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);

    m.ignoreShortcut(k);
    // Unregistering leaves the ignore list untouched; only the unignore calls and unregisterAll
    // edit it.
    m.unregisterShortcut(PZShortcut(40, command));
    EXPECT_EQ(m.ignoreHotKeys().size(), 2);
    m.unignoreShortcuts({ shortcut(1, command) });
    EXPECT_EQ(m.ignoreHotKeys().size(), 1);
    m.unignoreAllShortcuts();
    EXPECT_TRUE(m.ignoreHotKeys().isEmpty());
    ASSERT_TRUE(m.registerShortcut(shortcut(3, command), [] {}));
    m.ignoreShortcut(shortcut(9, command));
    // unregisterAll empties both lists and releases every registration with the simulated system.
    m.unregisterAll();
    EXPECT_TRUE(m.hotKeys().isEmpty());
    EXPECT_TRUE(m.ignoreHotKeys().isEmpty());
    EXPECT_EQ(hotKeys().registrationCount(), 0);
}

TEST_F(PZShortcutManagerTest, ForeignEventsReachOtherHandlers)
{
    // An older handler of the application, installed before the manager's.
    QList<CarbonEvent> reachedOlder;
    // Installed before the manager, so this handler is further down the chain and sees only what
    // the manager passes on.
    platform::HotKeys::shared().installEventHandler(
        { { platform::CarbonEvents::kEventClassKeyboard, platform::CarbonEvents::kEventHotKeyPressed } },
        [&](const CarbonEvent* event, void*) {
            reachedOlder << *event;
            return noErr;
        },
        nullptr, nullptr);
    PZShortcutManager& m = make(14, 9);
    int fired = 0;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, command), [&] { ++fired; }));
    const quint32 id = m.hotKeys()[0].second->carbonID;

    // An event with the manager's id but another signature, and one with no readable parameters,
    // both go on to the older handler.
    EXPECT_EQ(hotKeys().dispatch(CarbonEvent::hotKeyPressed({ pz::fourCharCode("ABCD"), id })), noErr);
    ASSERT_EQ(reachedOlder.size(), 1);
    CarbonEvent unreadable;
    unreadable.eventClass = platform::CarbonEvents::kEventClassKeyboard;
    unreadable.eventKind = platform::CarbonEvents::kEventHotKeyPressed;
    EXPECT_EQ(hotKeys().dispatch(unreadable), noErr);
    EXPECT_EQ(reachedOlder.size(), 2);
    // The manager's own event stops at the manager.
    EXPECT_EQ(hotKeys().dispatch(CarbonEvent::hotKeyPressed({ pz::fourCharCode("PZHK"), id })), noErr);
    EXPECT_EQ(reachedOlder.size(), 2);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(PZShortcutManagerTest, HandlerInstallationFailureIsReported)
{
    // A failed handler install prints one line and leaves the manager with no event handler.
    hotKeys().setInstallFailure(platform::CarbonStatus::paramErr);
    const std::string out = stdoutOf([&] { make(14, 9); });
    EXPECT_EQ(out, "InstallEventHandler Error\n");
    EXPECT_FALSE(manager->eventHandler());
}

TEST_F(PZShortcutManagerTest, ValidShortcuts)
{
    PZShortcutManager& m = make(14, 9);
    struct Case {
        quint16 keyCode;
        platform::ModifierFlags flags;
        bool valid;
    } cases[] = {
        { 105, 0, true },
        { 90, 0, true },
        { 122, shift, true },
        { 0, shift, false },
        { 0, control, true },
        { 0, option, true },
        { 0, command, true },
        { 0, function, false },
        { 0, 0, false },
        { 49, shift, false },
    };
    // Without modifiers only some key codes pass (105 and 90 here). Shift alone works with a key
    // such as 122 but not with 0 or 49. Control, option or command alone make key 0 valid;
    // function alone or no flags do not.
    for (const Case& c : cases)
        EXPECT_EQ(m.isValidShortcut(PZShortcut(c.keyCode, c.flags)), c.valid) << c.keyCode << " " << c.flags;
}

TEST_F(PZShortcutManagerTest, MenuUse)
{
    PZShortcutManager& m = make(14, 9);
    auto menu = std::make_shared<platform::Menu>();
    // An uppercase key equivalent implies shift, so "S" with the default command mask matches
    // command-shift at key 1.
    menu->addItem("Save As", "S");
    menu->addItem("Open", "o")->setKeyEquivalentModifierMask(command | option);
    auto sub = std::make_shared<platform::Menu>();
    sub->addItem("Quit", "q");
    menu->addItem("More", "")->setSubmenu(sub);
    struct Case {
        quint16 keyCode;
        platform::ModifierFlags flags;
        bool used;
    } cases[] = {
        { 1, command | shift, true }, // "S" with command
        { 1, command, false },
        { 31, command | option, true },
        { 31, command, false },
        { 12, command, true },
        { 12, command | shift, false },
    };
    // Items inside submenus count: "q" under More matches key 12 with command.
    for (const Case& c : cases)
        EXPECT_EQ(m.isUsedInMenu(PZShortcut(c.keyCode, c.flags), menu), c.used) << c.keyCode << " " << c.flags;
    // A null menu has no items, so nothing is in use.
    EXPECT_FALSE(m.isUsedInMenu(PZShortcut(12, command), nullptr));
    auto lower = std::make_shared<platform::Menu>();
    lower->addItem("Save", "s");
    // A lowercase "s" matches key 1 with command alone.
    EXPECT_TRUE(m.isUsedInMenu(PZShortcut(1, command), lower));
}

TEST_F(PZShortcutManagerTest, SystemShortcuts)
{
    PZShortcutManager& m = make(14, 9);
    // Only the first entry counts. The second is disabled, the third gives its code as a string,
    // and the last is not a dictionary, so all three are skipped.
    hotKeys().setSymbolicHotKeys({
        QVariantMap { { "kHISymbolicHotKeyCode", 49 }, { "kHISymbolicHotKeyModifiers", 0x100 },
            { "kHISymbolicHotKeyEnabled", true } },
        QVariantMap { { "kHISymbolicHotKeyCode", 49 }, { "kHISymbolicHotKeyModifiers", 0x900 },
            { "kHISymbolicHotKeyEnabled", false } },
        QVariantMap { { "kHISymbolicHotKeyCode", "48" }, { "kHISymbolicHotKeyModifiers", 0x100 },
            { "kHISymbolicHotKeyEnabled", true } },
        QVariant("not a dictionary"),
    });
    auto menu = std::make_shared<platform::Menu>();
    menu->addItem("Quit", "q");
    // An item without key equivalent (command is its default mask) is no use of a key that has no name.
    menu->addItem("About", "");
    // The main menu's Quit item makes command-12 a system shortcut, matched by name through the
    // current layout.
    platform::Menu::setMainMenu(menu);
    struct Case {
        quint16 keyCode;
        platform::ModifierFlags flags;
        bool withoutLayout;
        bool system;
    } cases[] = {
        { 49, command, false, true },
        { 49, command | option, false, false },
        { 48, command, false, false },
        { 12, command, false, true },
        { 12, option, false, false },
        { 90, command, false, false }, // F20: no fixed name, none from the layout
        { 0, command, true, false },
        { 12, command, true, false },
    };
    for (const Case& c : cases) {
        // With no layout a key has no name. Command-12 then matches nothing in the menu, and key 0
        // is not system either.
        layouts().setLayout(c.withoutLayout ? std::nullopt : std::optional<QString>(QStringLiteral("us")));
        EXPECT_EQ(m.isSystemShortcut(PZShortcut(c.keyCode, c.flags)), c.system) << c.keyCode << " " << c.flags;
    }
    layouts().setLayout(QStringLiteral("us"));
    // A failed copy leaves the main menu.
    hotKeys().setSymbolicHotKeysFailure(-1);
    EXPECT_FALSE(m.isSystemShortcut(PZShortcut(49, command)));
    EXPECT_TRUE(m.isSystemShortcut(PZShortcut(12, command)));
}

TEST_F(PZShortcutManagerTest, WorkaroundWindowByVersion)
{
    struct Case {
        qint64 major, minor;
        bool window;
    } cases[] = { { 14, 9, false }, { 15, 0, true }, { 15, 2, true }, { 15, 3, false }, { 26, 0, false } };
    for (const Case& c : cases) {
        // Each manager is built untrusted, so usability is judged without the tap fallback.
        desktop->setAccessibilityTrusted(false);
        PZShortcutManager& m = make(c.major, c.minor);
        EXPECT_EQ(m.needsOptionKeyWorkaround(), c.window) << c.major << "." << c.minor;
        EXPECT_EQ(bool(m.timer()), c.window);
        EXPECT_EQ(m.observesSystemBeep(), c.window);
        // Option-only is usable without trust only outside the window or on Space.
        EXPECT_EQ(m.isShortcutUsable(PZShortcut(40, option)), !c.window);
        EXPECT_EQ(m.isShortcutUsable(PZShortcut(40, option | shift)), !c.window);
        EXPECT_TRUE(m.isShortcutUsable(PZShortcut(49, option)));
        EXPECT_TRUE(m.isShortcutUsable(PZShortcut(40, option | command)));
        EXPECT_EQ(m.areShortcutsUsable({ shortcut(49, option), shortcut(40, option) }), !c.window);
        EXPECT_TRUE(m.areShortcutsUsable({}));
        // The system refuses option-only hot keys in the window.
        platform::EventHotKeyRef ref = 0;
        // Registration with the optionKey mask (0x800) alone fails in the window, as the simulated
        // system does.
        EXPECT_EQ(platform::HotKeys::shared().registerEventHotKey(40, 0x800, { 1, 1 }, 0, &ref) == noErr, !c.window);
        platform::HotKeys::shared().unregisterEventHotKey(ref);
        manager.reset();
        hotKeys().setRegistrationFailure(std::nullopt);
    }
}

TEST_F(PZShortcutManagerTest, TrustedFallbackServesFromTheTapAndMutesAlerts)
{
    // Version 15.1 with trust: option-only shortcuts are served from the tap, so no system hot-key
    // ref is held.
    PZShortcutManager& m = make(15, 1);
    QStringList ran;
    volume().userSetsAlertVolume(0.5f);
    // Two entries for one press: a plain shortcut and one of another kind that is only equal to its own.
    ASSERT_TRUE(m.registerShortcut(std::make_shared<OwnKindShortcut>(40, option), [&] { ran << "own"; }));
    ASSERT_TRUE(m.registerShortcut(shortcut(40, option), [&] { ran << "plain"; }));
    ASSERT_EQ(m.hotKeys().size(), 2);
    EXPECT_FALSE(m.hotKeys()[0].second->hotKeyRef);
    ASSERT_TRUE(m.tap());
    ASSERT_TRUE(m.runloopSource());
    EXPECT_EQ(taps().createdCount(), 1);

    bool delivered = false;
    auto monitor = platform::EventMonitor::addGlobalMonitorForEvents(
        platform::EventMasks::keyDown, [&](const platform::Event&) { delivered = true; });
    // The press is swallowed by the tap. Both matching entries run, in the order they were
    // registered.
    press(40, option);
    EXPECT_TRUE(ran.isEmpty());
    loop().runUntilIdle();
    EXPECT_EQ(ran, QStringList({ "own", "plain" }));
    EXPECT_FALSE(delivered); // swallowed
    // Serving from the tap mutes the alert volume and keeps the previous value (0.5) to put back
    // later.
    EXPECT_TRUE(m.isAlertVolumeMuted());
    EXPECT_FLOAT_EQ(volume().volume(), 0.0f);
    EXPECT_FLOAT_EQ(m.savedAlertVolume(), 0.5f);

    // The system's next alert puts the volume back.
    volume().systemSoundsAlert();
    loop().runUntilIdle();
    EXPECT_FALSE(m.isAlertVolumeMuted());
    EXPECT_FLOAT_EQ(volume().volume(), 0.5f);

    // Another option key passes on; an ignored shortcut is silent and its key passes too.
    press(41, option);
    loop().runUntilIdle();
    EXPECT_TRUE(delivered);
    delivered = false;
    // Both kinds must be ignored, because each only equals its own kind; the key then passes
    // through unserved.
    m.ignoreShortcut(shortcut(40, option));
    m.ignoreShortcut(std::make_shared<OwnKindShortcut>(40, option));
    press(40, option);
    loop().runUntilIdle();
    EXPECT_EQ(ran.size(), 2);
    EXPECT_TRUE(delivered);
    platform::EventMonitor::removeMonitor(monitor);
}

TEST_F(PZShortcutManagerTest, NoMuteAtZeroOrOnAFailedRead)
{
    PZShortcutManager& m = make(15, 2);
    int fired = 0;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, option | shift), [&] { ++fired; }));
    // At zero volume there is nothing to mute, and the action still runs.
    volume().userSetsAlertVolume(0.0f);
    press(40, option | shift);
    loop().runUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(m.isAlertVolumeMuted());

    volume().userSetsAlertVolume(0.6f);
    // A failed read prints the status, the action still runs, and the volume is left untouched.
    volume().setReadFailure(-66);
    const std::string out = stdoutOf([&] {
        press(40, option | shift);
        loop().runUntilIdle();
    });
    EXPECT_EQ(out, "Error getting alert volume: -66\n");
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(m.isAlertVolumeMuted());
    EXPECT_FLOAT_EQ(volume().volume(), 0.6f);
    // Nothing held, nothing to put back.
    volume().setReadFailure(std::nullopt);
    // With no volume held, a beep notification sets nothing.
    m.systemBeepNotification();
    EXPECT_EQ(volume().setCount(), 0);
}

TEST_F(PZShortcutManagerTest, HeldVolumeIsRestoredAtTermination)
{
    PZShortcutManager& m = make(15, 1);
    ASSERT_TRUE(m.registerShortcut(shortcut(40, option), [] {}));
    volume().userSetsAlertVolume(0.8f);
    press(40, option);
    loop().runUntilIdle();
    ASSERT_TRUE(m.isAlertVolumeMuted());
    // Termination restores the held volume (0.8) and clears the muted state.
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationNotifications::willTerminate);
    EXPECT_FLOAT_EQ(volume().volume(), 0.8f);
    EXPECT_FALSE(m.isAlertVolumeMuted());
}

TEST_F(PZShortcutManagerTest, UntrustedFallbackAsksForAccessibility)
{
    desktop->setAccessibilityTrusted(false);
    PZShortcutManager& m = make(15, 1);
    // Button 0 is "To Authorize".
    presenter->answerAlertsWithButton(0);
    int mouseUpsAtURL = -1;
    QObject::connect(desktop.get(), &platform::sim::SimulatedDesktop::settingsPageOpened, desktop.get(),
        [&] { mouseUpsAtURL = int(desktop->postedMouseEvents().size()); });
    // An option-only shortcut without trust is refused, no tap is made, and an alert asks for
    // accessibility access.
    EXPECT_FALSE(m.registerShortcut(shortcut(40, option), [] {}));
    EXPECT_TRUE(m.hotKeys().isEmpty());
    EXPECT_FALSE(m.tap());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    const platform::Alert& alert = presenter->alerts()[0].alert;
    EXPECT_EQ(alert.messageText(), PZShortcutManager::localizedText("Kind tips"));
    EXPECT_EQ(alert.informativeText(), PZShortcutManager::localizedText("Accessibility Tips"));
    EXPECT_EQ(alert.buttonTitles(),
        QStringList({ PZShortcutManager::localizedText("To Authorize"), PZShortcutManager::localizedText("Cancel") }));
    // The localized "Kind tips" text resolves to "Permission needed".
    EXPECT_EQ(alert.messageText(), "Permission needed");
    EXPECT_TRUE(platform::Application::shared().lastActivationIgnoredOtherApps());
    // The mouse-up went out before the URL.
    EXPECT_EQ(mouseUpsAtURL, 1);
    ASSERT_EQ(desktop->postedMouseEvents().size(), 1);
    EXPECT_EQ(desktop->postedMouseEvents()[0].type, platform::CGEventType::LeftMouseUp);
    EXPECT_EQ(desktop->settingsPage(), "com.apple.preference.security?Privacy_Accessibility");

    // Cancel opens nothing.
    presenter->answerAlertsWithButton(1);
    EXPECT_FALSE(m.registerShortcut(shortcut(41, option), [] {}));
    EXPECT_EQ(desktop->postedMouseEvents().size(), 1);
    // Not option-only: refused without asking.
    hotKeys().setRegistrationFailure(-1);
    EXPECT_FALSE(m.registerShortcut(shortcut(42, option | command), [] {}));
    EXPECT_EQ(presenter->alerts().size(), 2u);
}

TEST_F(PZShortcutManagerTest, UsableInTheWindowMeansItRegisters)
{
    // Without trust on 15.1, what the manager calls usable registers, and what it does not asks for trust.
    desktop->setAccessibilityTrusted(false);
    PZShortcutManager& m = make(15, 1);
    presenter->answerAlertsWithButton(1);
    struct Case {
        quint16 keyCode;
        platform::ModifierFlags flags;
        bool usable;
    } cases[] = {
        { 49, option, true }, // Space
        { 96, option | function, true }, // F5 as the recorder records it
        { 123, option | shift | function, true }, // left arrow
        { 40, option, false },
        { 40, option | shift, false },
    };
    // Space, and keys that carry the function flag such as F5 and the left arrow, register without
    // trust. A letter with option alone or option-shift is unusable, is refused, and brings one
    // alert.
    for (const Case& c : cases) {
        const auto key = shortcut(c.keyCode, c.flags);
        const size_t alertsBefore = presenter->alerts().size();
        EXPECT_EQ(m.isShortcutUsable(*key), c.usable) << c.keyCode;
        EXPECT_EQ(m.registerShortcut(key, [] {}), c.usable) << c.keyCode;
        EXPECT_EQ(m.isRegistered(*key), c.usable) << c.keyCode;
        EXPECT_EQ(presenter->alerts().size() - alertsBefore, c.usable ? 0u : 1u) << c.keyCode;
    }
}

TEST_F(PZShortcutManagerTest, ARegistrationUnderAnEqualShortcutReplacesTheEarlierOne)
{
    // Served from the tap, an equal shortcut registers again; its entry takes the place of the first.
    PZShortcutManager& m = make(15, 1);
    QStringList ran;
    ASSERT_TRUE(m.registerShortcut(shortcut(40, option), [&] { ran << "first"; }));
    // Served from the tap, an equal combination registers again. Its entry replaces the first, so
    // only "second" runs.
    ASSERT_TRUE(m.registerShortcut(shortcut(40, option), [&] { ran << "second"; }));
    EXPECT_EQ(m.hotKeys().size(), 1);
    press(40, option);
    loop().runUntilIdle();
    EXPECT_EQ(ran, QStringList({ "second" }));
}

TEST_F(PZShortcutManagerTest, TapMonitorFollowsTrustAndComesBackAfterATimeout)
{
    // The tap follows trust on a timer checked about once a second: none while untrusted, one
    // after trust is granted.
    desktop->setAccessibilityTrusted(false);
    PZShortcutManager& m = make(15, 0);
    settle();
    EXPECT_FALSE(m.tap());
    desktop->setAccessibilityTrusted(true);
    advance(1.0);
    settle();
    ASSERT_TRUE(m.tap());
    const auto first = m.tap();

    // A timed-out tap and its run-loop source are dropped, then a new listening tap is made on the
    // next check.
    taps().timeOutTaps();
    EXPECT_FALSE(m.tap());
    EXPECT_FALSE(m.runloopSource());
    advance(1.0);
    settle();
    ASSERT_TRUE(m.tap());
    EXPECT_NE(m.tap(), first);
    EXPECT_TRUE(m.tap()->isListening());

    // Losing trust drops the tap again on the next check.
    desktop->setAccessibilityTrusted(false);
    advance(1.0);
    settle();
    EXPECT_FALSE(m.tap());
}

TEST_F(PZShortcutManagerTest, TapCreationFailureRefusesTheShortcut)
{
    PZShortcutManager& m = make(15, 1);
    settle();
    // Once the tap is stopped and cannot be recreated, an option-only registration fails and
    // leaves no entry.
    m.stopEventTap();
    taps().setCreationRefused(true);
    EXPECT_FALSE(m.registerShortcut(shortcut(40, option), [] {}));
    EXPECT_TRUE(m.hotKeys().isEmpty());
}

TEST_F(PZShortcutManagerTest, OptionModifierTips)
{
    PZShortcutManager& m = make(15, 1);
    int cleared = 0;
    presenter->answerAlertsWithButton(1);
    // Button 1 clears the option shortcuts through the callback.
    m.showOptionModifierTips([&] { ++cleared; });
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->alerts()[0].alert.informativeText(), PZShortcutManager::localizedText("Option Modifier Tips"));
    EXPECT_EQ(presenter->alerts()[0].alert.buttonTitles(),
        QStringList({ PZShortcutManager::localizedText("Auth Accessibility"),
            PZShortcutManager::localizedText("Clear Option Shortcuts") }));

    presenter->answerAlertsWithButton(0);
    // Button 0 opens the accessibility settings and terminates after a delay between 0.9 and 1.1
    // seconds, without clearing.
    m.showOptionModifierTips([&] { ++cleared; });
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(desktop->settingsPage(), "com.apple.preference.security?Privacy_Accessibility");
    advance(0.9);
    EXPECT_EQ(terminations, 0);
    advance(0.2);
    EXPECT_EQ(terminations, 1);
}

// The beep that ends the mute may come from any process on the bus.
class PZShortcutManagerBusTest : public PZShortcutManagerTest {
protected:
    // The manager keeps a reference to the center: both outlive it, also when a test stops at a failed check
    // (the fixture's tear-down lets the manager go before its members).
    testsupport::PrivateBus bus;
    // Created in the test, after the bus, so that it is destroyed before the bus.
    std::unique_ptr<platform::DistributedCenter> center;
};

TEST_F(PZShortcutManagerBusTest, BeepFromAnotherProcessRestoresTheVolume)
{
    ASSERT_FALSE(bus.address.isEmpty());
    // A center on the private bus, so that a beep posted by another process reaches the manager.
    center = platform::DistributedCenter::makeForBus(bus.address);
    setSystemVersion(15, 1, 0);
    // The manager listens for the system beep on this center instead of the default one.
    manager = std::make_unique<PZShortcutManager>(*center);
    ASSERT_TRUE(manager->registerShortcut(shortcut(40, option), [] {}));
    volume().userSetsAlertVolume(0.5f);
    press(40, option);
    loop().runUntilIdle();
    ASSERT_TRUE(manager->isAlertVolumeMuted());

    // The peer prints "ready" once connected, then posts the beep name it is sent on the same bus.
    testsupport::PeerProcess standin(
        QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin"), {}, bus.environment());
    ASSERT_TRUE(standin.waitForLine("ready"));
    standin.send("post com.apple.systemBeep");
    // The beep from the other process ends the mute and puts back 0.5.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !manager->isAlertVolumeMuted(); }));
    EXPECT_FLOAT_EQ(volume().volume(), 0.5f);
    standin.send("quit");
    standin.process.waitForFinished(5000);
}

} // namespace

#include "PZShortcutManagerTest.moc"
