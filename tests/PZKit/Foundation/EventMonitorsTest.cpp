#include "PZKit/Foundation/EventMonitors.h"

#include "ManualClock.h"
#include "PZKit/Foundation/InstalledEventMonitors.h"
#include "PZKit/Foundation/ObjectStores.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/DesktopEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Event;
using platform::EventType;
namespace Masks = platform::EventMasks;

Event moved(double x, double y)
{
    Event event;
    event.type = EventType::MouseMoved;
    event.locationInWindow = QPointF(x, y);
    return event;
}

class EventMonitorsTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::Application::shared();
        installedBefore = pz::InstalledEventMonitors::count();
    }
    void TearDown() override
    {
        pz::InstalledEventMonitors::remove(after);
        ManualClockTest::TearDown();
    }

    // Records what the platform hands on after the monitors installed so far.
    void watchPassedOn()
    {
        after = pz::InstalledEventMonitors::addLocal(Masks::any, [this](const Event& event) {
            passedOn.push_back(event);
            return std::optional<Event>(event);
        });
    }
    static void global(const Event& event) { emit platform::DesktopEnvironment::current().globalEvent(event); }
    static void local(const Event& event) { platform::Application::shared().sendEvent(event); }
    int installed() const { return pz::InstalledEventMonitors::count() - installedBefore - (after ? 1 : 0); }
    size_t storedTokens(QObject* owner) const
    {
        const auto* stores = pz::ObjectStores::find(owner);
        return stores && stores->eventMonitors ? stores->eventMonitors->size() : 0;
    }

    int installedBefore = 0;
    platform::EventMonitor::Ref after;
    std::vector<Event> passedOn;
    QObject owner;
};

TEST_F(EventMonitorsTest, OneHandlerSeesGlobalAndLocalMovement)
{
    std::vector<QPointF> seen;
    pz::addEventMonitor(&owner, Masks::mouseMoved, [&](const Event& event) {
        seen.push_back(event.locationInWindow);
        Event changed = event;
        changed.deltaX = 7;
        return std::optional<Event>(changed);
    });
    watchPassedOn();
    EXPECT_EQ(installed(), 2);
    EXPECT_EQ(storedTokens(&owner), 2u);

    global(moved(10, 20));
    local(moved(30, 40));
    EXPECT_EQ(seen, std::vector<QPointF>({ QPointF(10, 20), QPointF(30, 40) }));
    // The local result is what the platform hands on.
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0].deltaX, 7);

    // Other kinds of events are not the monitors' business.
    Event click = moved(1, 1);
    click.type = EventType::LeftMouseDown;
    global(click);
    EXPECT_EQ(seen.size(), 2u);

    pz::removeAllEventMonitors(&owner);
    EXPECT_EQ(installed(), 0);
    global(moved(1, 1));
    local(moved(1, 1));
    EXPECT_EQ(seen.size(), 2u);
    ASSERT_TRUE(pz::ObjectStores::find(&owner)->eventMonitors.has_value());
    EXPECT_TRUE(pz::ObjectStores::find(&owner)->eventMonitors->empty());
}

TEST_F(EventMonitorsTest, ALocalMonitorSwallows)
{
    int globalCalls = 0;
    pz::addGlobalEventMonitor(&owner, Masks::mouseMoved, [&](const Event&) { ++globalCalls; });
    const auto token = pz::addLocalEventMonitor(&owner, Masks::mouseMoved, [](const Event&) { return std::nullopt; });
    ASSERT_TRUE(token);
    watchPassedOn();
    local(moved(5, 5));
    EXPECT_TRUE(passedOn.empty());
    EXPECT_EQ(globalCalls, 0);
    global(moved(5, 5));
    EXPECT_EQ(globalCalls, 1);
    pz::removeAllEventMonitors(&owner);
}

TEST_F(EventMonitorsTest, RemovingATokenHeldTwice)
{
    int calls = 0;
    const auto token = pz::addGlobalEventMonitor(&owner, Masks::mouseMoved, [&](const Event&) { ++calls; });
    const auto other = pz::addGlobalEventMonitor(&owner, Masks::mouseMoved, [&](const Event&) { calls += 10; });
    pz::appendEventMonitor(&owner, token);
    pz::appendEventMonitor(&owner, nullptr);
    EXPECT_EQ(storedTokens(&owner), 3u);

    pz::removeEventMonitor(&owner, token);
    EXPECT_EQ(storedTokens(&owner), 1u);
    EXPECT_EQ(installed(), 1);
    global(moved(1, 1));
    EXPECT_EQ(calls, 10);
    pz::removeAllEventMonitors(&owner);
}

TEST_F(EventMonitorsTest, NothingIsStoredWithoutAMonitor)
{
    pz::appendEventMonitor(&owner, nullptr);
    pz::removeAllEventMonitors(&owner);
    EXPECT_EQ(pz::ObjectStores::find(&owner), nullptr);
}

TEST_F(EventMonitorsTest, ADestroyedOwnerLeavesItsMonitorsInstalledButUnreached)
{
    int calls = 0;
    auto transient = std::make_unique<QObject>();
    pz::addEventMonitor(transient.get(), Masks::mouseMoved, [&](const Event&) {
        ++calls;
        return std::optional<Event>();
    });
    watchPassedOn();
    transient.reset();
    EXPECT_EQ(installed(), 2);
    global(moved(1, 1));
    local(moved(2, 2));
    EXPECT_EQ(calls, 0);
    // The orphaned local monitor hands events on unchanged instead of swallowing them.
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0].locationInWindow, QPointF(2, 2));
}

} // namespace
