#include "PZKit/Foundation/NotificationClosures.h"

#include "ManualClock.h"
#include "PZKit/Foundation/ObjectStores.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The default and workspace families behave alike; one table of operations runs the same cases on both.
struct Family {
    const char* label;
    void (*post)(QObject*, const QString&, const pz::NotificationUserInfo&);
    void (*observe)(QObject*, const QString&, pz::NotificationHandler);
    void (*removeOne)(QObject*, const QString&);
    void (*removeAll)(QObject*);
    pz::ObjectStores::HandlerStore<pz::NotificationHandler> pz::ObjectStores::*store;
};

void PrintTo(const Family& family, std::ostream* out)
{
    *out << family.label;
}

const Family families[] = {
    { "default", pz::postNotification, pz::observeNotification, pz::removeNotificationObserver,
        pz::removeAllNotificationObservers, &pz::ObjectStores::notificationHandlers },
    { "workspace", pz::postWorkspaceNotification, pz::observeWorkspaceNotification,
        pz::removeWorkspaceNotificationObserver, pz::removeAllWorkspaceNotificationObservers,
        &pz::ObjectStores::workspaceNotificationHandlers },
};

class NotificationClosuresTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<Family> {
protected:
    const Family& family() const { return GetParam(); }
    QObject owner;
    QObject poster;
};

TEST_P(NotificationClosuresTest, ObservePostAndRemove)
{
    std::vector<platform::Notification> got;
    family().observe(&owner, "test.A", [&](const platform::Notification& n) { got.push_back(n); });
    family().observe(&owner, "test.B", [&](const platform::Notification& n) { got.push_back(n); });

    family().post(&poster, "test.A", QVariantMap { { "k", 1 } });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "test.A");
    EXPECT_EQ(got[0].object.data(), &poster);
    EXPECT_EQ(got[0].userInfo.value("k"), 1);
    family().post(&poster, "test.B", std::nullopt);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].userInfo.isEmpty());

    family().removeOne(&owner, "test.A");
    family().post(&poster, "test.A", std::nullopt);
    family().post(&poster, "test.B", std::nullopt);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].name, "test.B");

    family().removeAll(&owner);
    family().post(&poster, "test.B", std::nullopt);
    EXPECT_EQ(got.size(), 3u);
    // The store is left empty, not absent.
    const auto& store = pz::ObjectStores::find(&owner)->*(family().store);
    ASSERT_TRUE(store.has_value());
    EXPECT_TRUE(store->empty());
}

TEST_P(NotificationClosuresTest, ObservingTwiceRunsTheSecondClosureTwice)
{
    int first = 0;
    int second = 0;
    family().observe(&owner, "test.Twice", [&](const platform::Notification&) { ++first; });
    family().observe(&owner, "test.Twice", [&](const platform::Notification&) { ++second; });
    family().post(&poster, "test.Twice", std::nullopt);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    family().removeAll(&owner);
}

TEST_P(NotificationClosuresTest, AHandlerMayRemoveOrReplaceItselfWhileItRuns)
{
    std::vector<QString> calls;
    family().observe(&owner, "test.Self", [&](const platform::Notification&) {
        calls.push_back("first");
        family().observe(&owner, "test.Self", [&](const platform::Notification&) { calls.push_back("second"); });
        family().removeOne(&owner, "test.Other");
    });
    family().post(&poster, "test.Self", std::nullopt);
    EXPECT_EQ(calls, std::vector<QString>({ "first" }));
    family().observe(&owner, "test.Gone", [&](const platform::Notification&) {
        calls.push_back("gone");
        family().removeAll(&owner);
    });
    family().post(&poster, "test.Gone", std::nullopt);
    family().post(&poster, "test.Gone", std::nullopt);
    EXPECT_EQ(calls, std::vector<QString>({ "first", "gone" }));
}

TEST_P(NotificationClosuresTest, ADeliveryWithoutAnEntryDoesNothing)
{
    int calls = 0;
    family().observe(&owner, "test.Entry", [&](const platform::Notification&) { ++calls; });
    // Still registered with the center, but the name's entry is gone.
    (pz::ObjectStores::find(&owner)->*(family().store))->erase("test.Entry");
    family().post(&poster, "test.Entry", std::nullopt);
    EXPECT_EQ(calls, 0);
    family().removeAll(&owner);
}

TEST_P(NotificationClosuresTest, RemovingAnEmptyNameLeavesOtherNames)
{
    int calls = 0;
    family().observe(&owner, "test.Kept", [&](const platform::Notification&) { ++calls; });
    family().removeOne(&owner, "");
    family().post(&poster, "test.Kept", std::nullopt);
    EXPECT_EQ(calls, 1);
    family().removeAll(&owner);
}

TEST_P(NotificationClosuresTest, RemoveAllOnAnObjectThatNeverObservedCreatesNothing)
{
    family().removeAll(&owner);
    family().removeOne(&owner, "test.None");
    EXPECT_EQ(pz::ObjectStores::find(&owner), nullptr);
}

TEST_P(NotificationClosuresTest, ADestroyedOwnerNoLongerReceives)
{
    int calls = 0;
    auto transient = std::make_unique<QObject>();
    family().observe(transient.get(), "test.Gone", [&](const platform::Notification&) { ++calls; });
    family().post(&poster, "test.Gone", std::nullopt);
    transient.reset();
    family().post(&poster, "test.Gone", std::nullopt);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Centers, NotificationClosuresTest, ::testing::ValuesIn(families),
    [](const auto& info) { return std::string(info.param.label); });

class DistributedNotificationClosuresTest : public testsupport::ManualClockTest {
protected:
    // Bus traffic arrives through Qt's event loop in real time: poll it, bounded, then run the main queue.
    template <typename Done> static bool pumpUntil(Done done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            loop().runUntilIdle();
        }
        return done();
    }

    // Posts and waits until the witness, which always observes the name, has seen the posting.
    void postAndWait(const QString& name, const pz::NotificationUserInfo& info = std::nullopt)
    {
        const size_t before = witnessed;
        pz::postDistributedNotification(&owner, name, info);
        ASSERT_TRUE(pumpUntil([&] { return witnessed > before; }));
    }

    void watch(const QString& name)
    {
        pz::observeDistributedNotification(&witness, name, [this](const auto&) { ++witnessed; });
    }

    QObject owner;
    QObject witness;
    size_t witnessed = 0;
};

TEST_F(DistributedNotificationClosuresTest, ObservePostAndRemove)
{
    watch("test.dist.A");
    watch("test.dist.B");
    std::vector<platform::DistributedNotification> got;
    pz::observeDistributedNotification(&owner, "test.dist.A", [&](const auto& n) { got.push_back(n); });
    pz::observeDistributedNotification(&owner, "test.dist.B", [&](const auto& n) { got.push_back(n); });

    postAndWait("test.dist.A", QVariantMap { { "k", "v" } });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "test.dist.A");
    ASSERT_TRUE(got[0].userInfo.has_value());
    EXPECT_EQ(got[0].userInfo->value("k"), "v");
    postAndWait("test.dist.B");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].userInfo.has_value());

    pz::removeDistributedNotificationObserver(&owner, "test.dist.A");
    postAndWait("test.dist.A");
    EXPECT_EQ(got.size(), 2u);

    pz::removeAllDistributedNotificationObservers(&owner);
    postAndWait("test.dist.B");
    EXPECT_EQ(got.size(), 2u);
    const auto* stores = pz::ObjectStores::find(&owner);
    ASSERT_TRUE(stores->distributedNotificationHandlers.has_value());
    EXPECT_TRUE(stores->distributedNotificationHandlers->empty());
    pz::removeAllDistributedNotificationObservers(&witness);
}

TEST_F(DistributedNotificationClosuresTest, ADestroyedOwnerNoLongerReceives)
{
    watch("test.dist.Gone");
    int calls = 0;
    auto transient = std::make_unique<QObject>();
    pz::observeDistributedNotification(transient.get(), "test.dist.Gone", [&](const auto&) { ++calls; });
    postAndWait("test.dist.Gone");
    EXPECT_EQ(calls, 1);
    transient.reset();
    postAndWait("test.dist.Gone");
    EXPECT_EQ(calls, 1);
    pz::removeAllDistributedNotificationObservers(&witness);
}

} // namespace
