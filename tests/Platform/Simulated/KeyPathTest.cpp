// The simulated key path: taps in order, then hot keys, then delivery; the key events as the platform sends
// them; the alert volume; and the "defaults" stand-in.

#include "SceneFixture.h"

#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/Desktop/XkbKeyLayout.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/Task.h"
#include "Platform/Foundation/ToolPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedAlertVolume.h"
#include "Platform/Simulated/SimulatedEventTaps.h"
#include "Platform/Simulated/SimulatedHotKeys.h"

#include <QProcess>

namespace {

using namespace platform;
using sim::SimulatedEventTaps;

class KeyPathTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        desktop->setAccessibilityTrusted(true);
        monitor = EventMonitor::addGlobalMonitorForEvents(
            EventMasks::keyDown | EventMasks::flagsChanged, [this](const Event& event) { delivered << event; });
    }
    void TearDown() override
    {
        EventMonitor::removeMonitor(monitor);
        SceneFixture::TearDown();
    }

    std::shared_ptr<EventTapPort> tap(const QString& name, int placement, std::optional<quint16> swallow = {},
        int options = CGEventTaps::kCGEventTapOptionDefault)
    {
        auto port = EventTaps::shared().createTap(
            CGEventTaps::kCGHIDEventTap, placement, options, EventMasks::keyDown,
            [this, name, swallow](quint32, const QuartzEvent& event, void*) -> std::optional<QuartzEvent> {
                seen << name;
                if (swallow && event.keycode == *swallow)
                    return std::nullopt;
                return event;
            },
            nullptr);
        if (port)
            sources << port->createRunLoopSource(0), sources.last()->addToCurrentRunLoop();
        return port;
    }

    EventMonitor::Ref monitor;
    QList<Event> delivered;
    QStringList seen;
    QList<std::shared_ptr<EventTapRunLoopSource>> sources;
};

TEST_F(KeyPathTest, TapsInOrderThenHotKeysThenDelivery)
{
    const auto tail = tap("tail", CGEventTaps::kCGTailAppendEventTap);
    const auto first = tap("first", CGEventTaps::kCGHeadInsertEventTap);
    const auto head = tap("head", CGEventTaps::kCGHeadInsertEventTap, 40);
    ASSERT_TRUE(tail && first && head);

    desktop->input().keyDown(0, "a", 0);
    EXPECT_EQ(seen, QStringList({ "head", "first", "tail" }));
    ASSERT_EQ(delivered.size(), 1);

    seen.clear();
    desktop->input().keyDown(40, "k", 0);
    EXPECT_EQ(seen, QStringList({ "head" }));
    EXPECT_EQ(delivered.size(), 1);

    // A registered hot key takes the key after the taps; its handler runs a turn later.
    int handled = 0;
    HotKeys::shared().installEventHandler(
        { { CarbonEvents::kEventClassKeyboard, CarbonEvents::kEventHotKeyPressed } },
        [&](const CarbonEvent*, void*) {
            ++handled;
            return CarbonStatus::noErr;
        },
        nullptr, nullptr);
    ASSERT_EQ(
        HotKeys::shared().registerEventHotKey(1, CarbonModifiers::cmdKey, { 1, 7 }, 0, nullptr), CarbonStatus::noErr);
    seen.clear();
    desktop->input().keyDown(1, "s", Modifiers::command);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(handled, 0);
    advance(0);
    EXPECT_EQ(handled, 1);

    // A disabled tap, or one whose source is off the run loop, hears nothing.
    head->setEnabled(false);
    sources[0]->removeFromCurrentRunLoop();
    seen.clear();
    desktop->input().keyDown(40, "k", 0);
    EXPECT_EQ(seen, QStringList({ "first" }));
    EXPECT_EQ(delivered.size(), 2);
}

TEST_F(KeyPathTest, TapsNeedTrustAndTimeOut)
{
    desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(tap("none", CGEventTaps::kCGHeadInsertEventTap));
    desktop->setAccessibilityTrusted(true);
    QList<quint32> types;
    auto port = EventTaps::shared().createTap(
        CGEventTaps::kCGHIDEventTap, CGEventTaps::kCGHeadInsertEventTap, CGEventTaps::kCGEventTapOptionDefault,
        EventMasks::keyDown,
        [&](quint32 type, const QuartzEvent& event, void*) -> std::optional<QuartzEvent> {
            types << type;
            return event;
        },
        nullptr);
    ASSERT_TRUE(port);
    auto source = port->createRunLoopSource(0);
    source->addToCurrentRunLoop();
    desktop->eventTaps().timeOutTaps();
    EXPECT_EQ(types, QList<quint32>({ CGEventTaps::kCGEventTapDisabledByTimeout }));
    EXPECT_FALSE(port->isEnabled());
    desktop->input().keyDown(0, "a", 0);
    EXPECT_EQ(types.size(), 1);
    desktop->eventTaps().setCreationRefused(true);
    EXPECT_FALSE(tap("refused", CGEventTaps::kCGHeadInsertEventTap));
}

TEST_F(KeyPathTest, KeysCarryThePlatformsFlagsAndCodes)
{
    struct Case {
        quint16 keyCode;
        ModifierFlags flags;
    } cases[] = {
        { 122, Modifiers::function },
        { 105, Modifiers::function },
        { 90, Modifiers::function },
        { 114, Modifiers::function },
        { 115, Modifiers::function },
        { 117, Modifiers::function },
        { 123, Modifiers::function | Modifiers::numericPad },
        { 87, Modifiers::numericPad },
        { 76, Modifiers::numericPad },
        { 0, 0 },
        { 49, 0 },
    };
    for (const Case& c : cases) {
        delivered.clear();
        desktop->input().keyDown(c.keyCode, QString(), Modifiers::command);
        ASSERT_EQ(delivered.size(), 1);
        EXPECT_EQ(delivered[0].modifierFlags, Modifiers::command | c.flags) << c.keyCode;
    }
    // Flags-changed events name the modifier key that changed.
    delivered.clear();
    desktop->input().flagsChanged(Modifiers::command);
    desktop->input().flagsChanged(Modifiers::command | Modifiers::option);
    desktop->input().flagsChanged(Modifiers::option);
    desktop->input().flagsChanged(0);
    ASSERT_EQ(delivered.size(), 4);
    EXPECT_EQ(delivered[0].keyCode, 55);
    EXPECT_EQ(delivered[1].keyCode, 58);
    EXPECT_EQ(delivered[2].keyCode, 55);
    EXPECT_EQ(delivered[3].keyCode, 58);

    // Qt's keys on the application's windows map the same way.
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_F13), 105);
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_F20), 90);
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_Help), 114);
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_5, Qt::KeypadModifier), 87);
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_5, Qt::NoModifier), 23);
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_Enter, Qt::KeypadModifier), 76);
    EXPECT_EQ(QtInputBridge::keyEventFlags(123, Qt::KeypadModifier), Modifiers::function | Modifiers::numericPad);
    EXPECT_EQ(QtInputBridge::keyEventFlags(0, Qt::KeypadModifier | Qt::ShiftModifier), Modifiers::shift);
}

TEST_F(KeyPathTest, ClickOutsideTheToolReachesGlobalMonitors)
{
    int clicks = 0;
    auto mouse = EventMonitor::addGlobalMonitorForEvents(EventMasks::leftMouseDown, [&](const Event&) { ++clicks; });
    desktop->input().clickTopLeft(QPointF(300, 300));
    EXPECT_EQ(clicks, 1);
    EventMonitor::removeMonitor(mouse);
}

TEST_F(KeyPathTest, HotKeyRegistrationRules)
{
    HotKeys& hotKeys = HotKeys::shared();
    EventHotKeyRef ref = 0;
    ASSERT_EQ(hotKeys.registerEventHotKey(40, CarbonModifiers::cmdKey, { 1, 1 }, 0, &ref), CarbonStatus::noErr);
    EXPECT_EQ(hotKeys.registerEventHotKey(40, CarbonModifiers::cmdKey, { 1, 2 }, 0, nullptr),
        CarbonStatus::eventHotKeyExistsErr);
    EXPECT_EQ(hotKeys.unregisterEventHotKey(ref), CarbonStatus::noErr);
    EXPECT_EQ(hotKeys.unregisterEventHotKey(ref), CarbonStatus::eventHotKeyInvalidErr);
    struct Case {
        qint64 major, minor;
        quint32 modifiers;
        OSStatus status;
    } cases[] = {
        { 14, 9, CarbonModifiers::optionKey, CarbonStatus::noErr },
        { 15, 0, CarbonModifiers::optionKey, CarbonStatus::eventInternalErr },
        { 15, 2, CarbonModifiers::optionKey | CarbonModifiers::shiftKey, CarbonStatus::eventInternalErr },
        { 15, 2, CarbonModifiers::optionKey | CarbonModifiers::cmdKey, CarbonStatus::noErr },
        { 15, 3, CarbonModifiers::optionKey, CarbonStatus::noErr },
    };
    const OperatingSystemVersion before = ProcessInfo::shared().operatingSystemVersion();
    quint16 key = 0;
    for (const Case& c : cases) {
        ProcessInfo::shared().setOperatingSystemVersion({ c.major, c.minor, 0 });
        EXPECT_EQ(hotKeys.registerEventHotKey(key++, c.modifiers, { 1, 3 }, 0, nullptr), c.status)
            << c.major << "." << c.minor;
    }
    ProcessInfo::shared().setOperatingSystemVersion(before);
    desktop->hotKeys().setRegistrationFailure(-1);
    EXPECT_EQ(hotKeys.registerEventHotKey(99, CarbonModifiers::cmdKey, { 1, 4 }, 0, nullptr), -1);
    QVariantList symbolic;
    desktop->hotKeys().setSymbolicHotKeysFailure(-2);
    EXPECT_EQ(hotKeys.copySymbolicHotKeys(&symbolic), -2);
}

TEST_F(KeyPathTest, AlertVolumeAndBeep)
{
    AudioServices& audio = AudioServices::shared();
    float value = 0;
    quint32 size = sizeof value;
    ASSERT_EQ(audio.getPropertyData(kAudioServicesPropertySystemAlertVolume, 0, nullptr, &size, &value), 0);
    const float half = 0.5f;
    ASSERT_EQ(audio.setPropertyData(kAudioServicesPropertySystemAlertVolume, 0, nullptr, sizeof half, &half), 0);
    EXPECT_FLOAT_EQ(desktop->alertVolume().volume(), 0.5f);
    EXPECT_EQ(
        audio.getPropertyData(fourCC("abcd"), 0, nullptr, &size, &value), AudioServicesStatus::unsupportedProperty);
    desktop->alertVolume().setReadFailure(-9);
    EXPECT_EQ(audio.getPropertyData(kAudioServicesPropertySystemAlertVolume, 0, nullptr, &size, &value), -9);

    QStringList heard;
    auto& center = DistributedCenter::shared();
    const auto beep
        = center.addObserver("com.apple.systemBeep", [&](const DistributedNotification& n) { heard << n.name; });
    const auto changed = center.addObserver(
        "com.apple.sound.alertVolumeChanged", [&](const DistributedNotification& n) { heard << n.name; });
    // Our own set announces nothing; the user's change does, and writes the preference.
    audio.setPropertyData(kAudioServicesPropertySystemAlertVolume, 0, nullptr, sizeof half, &half);
    desktop->alertVolume().userSetsAlertVolume(0.25f);
    audio.beep();
    EXPECT_TRUE(heard.isEmpty());
    advance(0);
    EXPECT_EQ(heard, QStringList({ "com.apple.sound.alertVolumeChanged", "com.apple.systemBeep" }));
    EXPECT_EQ(desktop->alertVolume().beepCount(), 1);
    EXPECT_DOUBLE_EQ(UserDefaults::global().doubleForKey("com.apple.sound.beep.volume"), 0.25);
    center.removeObserver(beep);
    center.removeObserver(changed);
    UserDefaults::global().removeObjectForKey("com.apple.sound.beep.volume");
    UserDefaults::global().synchronize();
}

TEST_F(KeyPathTest, DefaultsToolReadsAsThePlatformsDoes)
{
    UserDefaults::global().setDouble(0.7558, "com.apple.sound.beep.volume");
    UserDefaults::global().synchronize();
    const QString tool = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers/defaults");
    struct Case {
        QStringList arguments;
        QByteArray output;
        QByteArray error;
        int status;
    } cases[] = {
        { { "read", "-g", "com.apple.sound.beep.volume" }, "0.7558\n", "", 0 },
        { { "read", "-g", "com.example.missing.key" }, "",
            "\nThe domain/default pair of (kCFPreferencesAnyApplication, com.example.missing.key) does not exist\n",
            1 },
        { { "read", "com.example.no.such.domain" }, "", "\nDomain com.example.no.such.domain does not exist\n", 1 },
        { { "write" }, "", "usage: defaults read [-g | <domain>] [<key>]\n", 255 },
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(tool, c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.readAllStandardOutput(), c.output) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.readAllStandardError(), c.error) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), c.status);
    }
    // A shell the platform's tasks start finds it by name first.
    ToolPaths::shared().setToolsDirectory(QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers"));
    Task task;
    task.setExecutablePath("/bin/bash");
    task.setArguments({ "-c", "defaults read -g com.apple.sound.beep.volume" });
    task.setStandardOutput(Task::Stream::Pipe);
    ASSERT_TRUE(task.launch());
    task.waitUntilExit();
    EXPECT_EQ(task.readStandardOutput(), "0.7558\n");
    ToolPaths::shared().setToolsDirectory(std::nullopt);
    UserDefaults::global().removeObjectForKey("com.apple.sound.beep.volume");
    UserDefaults::global().synchronize();
}

TEST(XkbKeyLayoutTest, TranslatesWithThePlatformsOptions)
{
    const auto us = XkbKeyLayout::compile("us");
    ASSERT_TRUE(us);
    EXPECT_FALSE(XkbKeyLayout::compile("no-such-layout-here"));
    struct Case {
        quint16 keyCode;
        quint32 modifiers;
        quint32 options;
        const char* text;
        bool dead;
    } cases[] = {
        { 0, 0, UCKey::kUCKeyTranslateNoDeadKeysMask, "a", false },
        { 0, 0x02, UCKey::kUCKeyTranslateNoDeadKeysMask, "A", false }, { 29, 0, 0, "0", false },
        { 56, 0, 0, "", false }, // shift gives nothing
        { 36, 0, 0, "", false }, // a control character is no text
        { 200, 0, 0, "", false }, // no such key
    };
    for (const Case& c : cases) {
        quint32 dead = 0;
        QString text;
        ASSERT_EQ(us->translate(c.keyCode, UCKey::kUCKeyActionDisplay, c.modifiers, 40, c.options, &dead, 256, &text),
            CarbonStatus::noErr);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.keyCode;
    }
    const auto de = XkbKeyLayout::compile("de");
    ASSERT_TRUE(de);
    quint32 dead = 0;
    QString text;
    de->translate(24, UCKey::kUCKeyActionDisplay, 0, 40, 0, &dead, 256, &text);
    EXPECT_EQ(text, "");
    EXPECT_NE(dead, 0u);
    dead = 0;
    de->translate(24, UCKey::kUCKeyActionDisplay, 0, 40, UCKey::kUCKeyTranslateNoDeadKeysMask, &dead, 256, &text);
    EXPECT_EQ(text, QString::fromUtf8("\u00B4"));
    EXPECT_EQ(de->translate(0, UCKey::kUCKeyActionDisplay, 0, 40, 0, &dead, 0, &text), CarbonStatus::paramErr);
}

} // namespace
