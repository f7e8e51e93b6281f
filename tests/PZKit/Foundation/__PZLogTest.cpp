#include "PZKit/Foundation/__PZLog.h"

#include "ManualClock.h"
#include "PZKit/Foundation/InstalledEventMonitors.h"
#include "PZKit/Foundation/PZLog.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/DesktopEnvironment.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

using platform::Event;
using platform::EventType;
using pz::__PZLog;
namespace Mod = platform::Modifiers;

Event key(quint16 code, platform::ModifierFlags flags)
{
    Event event;
    event.type = EventType::KeyDown;
    event.keyCode = code;
    event.modifierFlags = flags;
    return event;
}

class PZLogDebugModeTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::Application::shared();
        pz::setLogEnabled(false);
        pz::setLogDetail(false);
        log = __PZLog::make();
        before = pz::InstalledEventMonitors::count();
    }
    void TearDown() override
    {
        log->stopKeyMonitors();
        pz::setLogEnabled(false);
        pz::setLogDetail(false);
        ManualClockTest::TearDown();
    }
    static void global(const Event& event) { emit platform::DesktopEnvironment::current().globalEvent(event); }
    static void local(const Event& event) { platform::Application::shared().sendEvent(event); }

    std::shared_ptr<__PZLog> log;
    int before = 0;
};

TEST_F(PZLogDebugModeTest, ChordsToggleTheFlags)
{
    log->startKeyMonitors();
    EXPECT_EQ(pz::InstalledEventMonitors::count() - before, 2);
    const auto chord = __PZLog::chordModifiers;
    const struct {
        Event event;
        bool local;
        bool enabled;
        bool detail;
    } steps[] = {
        { key(__PZLog::enableKeyCode, chord), false, true, false },
        { key(__PZLog::detailKeyCode, chord | Mod::shift), true, true, true }, // further modifiers do not matter
        { key(__PZLog::enableKeyCode, Mod::control | Mod::command), false, true, true }, // a modifier missing
        { key(0x00, chord), true, true, true }, // another letter
        { key(__PZLog::enableKeyCode, chord), true, false, true },
        { key(__PZLog::detailKeyCode, chord), false, false, false },
    };
    for (const auto& step : steps) {
        step.local ? local(step.event) : global(step.event);
        EXPECT_EQ(pz::logEnabled(), step.enabled);
        EXPECT_EQ(pz::logDetail(), step.detail);
    }
}

TEST_F(PZLogDebugModeTest, ListensForTenSecondsAndStartingAgainAddsNothing)
{
    log->startKeyMonitors();
    advance(4);
    log->startKeyMonitors();
    EXPECT_EQ(pz::InstalledEventMonitors::count() - before, 2);
    // The object may be let go of: the scheduled stop keeps it.
    std::weak_ptr<__PZLog> weak = log;
    log = __PZLog::make();
    EXPECT_FALSE(weak.expired());
    advance(5.9);
    EXPECT_TRUE(weak.lock()->isListening());
    advance(0.1);
    EXPECT_EQ(pz::InstalledEventMonitors::count(), before);
    global(key(__PZLog::enableKeyCode, __PZLog::chordModifiers));
    EXPECT_FALSE(pz::logEnabled());
    advance(4);
    EXPECT_TRUE(weak.expired());
}

TEST_F(PZLogDebugModeTest, LocalMonitorHandsKeysOn)
{
    log->startKeyMonitors();
    // Installed after the logger's monitors, so it sees what they hand on.
    std::vector<Event> seen;
    auto after = pz::InstalledEventMonitors::addLocal(platform::EventMasks::keyDown, [&](const Event& event) {
        seen.push_back(event);
        return std::optional<Event>(event);
    });
    const Event chord = key(__PZLog::enableKeyCode, __PZLog::chordModifiers | Mod::shift);
    local(chord);
    local(key(0x00, Mod::command));
    pz::InstalledEventMonitors::remove(after);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keyCode, chord.keyCode);
    EXPECT_EQ(seen[0].modifierFlags, chord.modifierFlags);
    EXPECT_EQ(seen[0].type, EventType::KeyDown);
    EXPECT_EQ(seen[1].keyCode, 0x00);
    EXPECT_TRUE(pz::logEnabled());
}

TEST_F(PZLogDebugModeTest, SharedIsReplaceableAndWhatItGaveStaysValid)
{
    __PZLog::setShared(log);
    const std::shared_ptr<__PZLog> held = __PZLog::shared();
    EXPECT_EQ(held, log);
    __PZLog::setShared(nullptr);
    const std::shared_ptr<__PZLog> fresh = __PZLog::shared();
    EXPECT_NE(fresh, log);
    // The instance handed out before the replacement still works.
    log.reset();
    held->startKeyMonitors();
    EXPECT_TRUE(held->isListening());
    held->stopKeyMonitors();
    log = __PZLog::make();
}

// A copy would share no ownership with the scheduled stop: copies are not offered.
static_assert(!std::is_copy_constructible_v<__PZLog>);
static_assert(!std::is_copy_assignable_v<__PZLog>);

} // namespace
