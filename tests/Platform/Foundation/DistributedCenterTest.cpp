#include "ManualClock.h"
#include "PeerProcess.h"

#include "Platform/Foundation/DistributedCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDeadlineTimer>

#include <map>

#include <gtest/gtest.h>

#include <unistd.h>

using platform::DistributedCenter;
using platform::DistributedNotification;
using testsupport::ManualClockTest;
using testsupport::PeerProcess;
using testsupport::pumpUntil;

namespace {

class DistributedCenterTest : public ManualClockTest { };

TEST_F(DistributedCenterTest, PeerProcessPayloadArrivesWithItsProcessId)
{
    auto& center = DistributedCenter::shared();
    ASSERT_TRUE(center.isConnectedToBus());
    std::vector<DistributedNotification> got;
    const auto id = center.addObserver("test.peer.Posted", [&](const DistributedNotification& n) { got.push_back(n); });

    PeerProcess peer(QStringLiteral(VELMO_TEST_HELPER_DIR "/distributed-poster"), { "test.peer.Posted" });
    EXPECT_TRUE(peer.waitForLine("posted on the bus"));
    EXPECT_TRUE(pumpUntil([&] { return !got.empty(); }));
    center.removeObserver(id);

    ASSERT_EQ(got.size(), 1u);
    const DistributedNotification& n = got[0];
    EXPECT_EQ(n.senderPid, peer.pid);
    EXPECT_EQ(n.senderUid, uint(::getuid()));
    EXPECT_TRUE(n.senderBusName.startsWith(u':')) << n.senderBusName.toStdString();
    EXPECT_EQ(n.object, "poster");
    ASSERT_TRUE(n.userInfo);
    const QVariantMap& info = *n.userInfo;
    EXPECT_EQ(info.value("text"), QStringLiteral("héllo"));
    EXPECT_EQ(info.value("number").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(info.value("number").toLongLong(), 42);
    EXPECT_DOUBLE_EQ(info.value("real").toDouble(), 0.25);
    EXPECT_EQ(info.value("flag").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(info.value("bytes").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(info.value("date").toString(), "2026-02-03T04:05:06.000Z");
    EXPECT_EQ(info.value("url").toString(), "https://example.com/x");
    EXPECT_EQ(info.value("list").toList(),
        (QVariantList { qint64(1), QStringLiteral("two"), QVariantMap { { "three", qint64(3) } } }));
    EXPECT_EQ(info.value("nested").toMap().value("inner").toMap().value("deep"), QVariant(false));
    EXPECT_EQ(info.value("nested").toMap().value("empty").metaType().id(), QMetaType::QVariantMap);
}

TEST_F(DistributedCenterTest, APeerThatQuitsRightAfterPostingStillArrives)
{
    auto& center = DistributedCenter::shared();
    std::vector<DistributedNotification> got;
    const auto id = center.addObserver("test.peer.Quit", [&](const DistributedNotification& n) { got.push_back(n); });

    PeerProcess peer(QStringLiteral(VELMO_TEST_HELPER_DIR "/distributed-poster"), { "test.peer.Quit", "--quit" });
    ASSERT_TRUE(peer.waitForLine("posted on the bus"));
    // No turn of the event loop until the peer has gone: its post is read after it has left the bus.
    ASSERT_TRUE(peer.process.waitForFinished(5000));
    EXPECT_TRUE(pumpUntil([&] { return !got.empty(); }, 3000));
    center.removeObserver(id);

    ASSERT_EQ(got.size(), 1u);
    // Named by its connection only: the bus can no longer say who it was.
    EXPECT_TRUE(got[0].senderBusName.startsWith(u':')) << got[0].senderBusName.toStdString();
    EXPECT_FALSE(got[0].senderPid.has_value());
    EXPECT_FALSE(got[0].senderUid.has_value());
    EXPECT_EQ(got[0].object, "poster");
    ASSERT_TRUE(got[0].userInfo);
    EXPECT_EQ(got[0].userInfo->value("number").toLongLong(), 42);
}

// The main application's stand-in owns its name on a bus of the test's own; a second stand-in cannot get it.
TEST_F(DistributedCenterTest, TheNamesASenderOwnedAreFixedAsItsSignalArrivesNotAsItIsDelivered)
{
    const QString standin = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
    testsupport::PrivateBus bus;
    auto center = DistributedCenter::makeForBus(bus.address);
    ASSERT_TRUE(center->isConnectedToBus());
    std::map<QString, DistributedNotification> got;
    for (const char* name : { "test.names.Owner", "test.names.Impostor", "test.names.After" }) {
        center->addObserver(name, [&](const DistributedNotification& n) { got[n.name] = n; });
    }
    PeerProcess owner(standin, {}, bus.environment());
    ASSERT_TRUE(owner.waitForLine("owns cn.zerbast71.Velmo"));
    PeerProcess impostor(standin, {}, bus.environment());
    ASSERT_TRUE(impostor.waitForLine("could not own"));

    impostor.send("post test.names.Impostor");
    ASSERT_TRUE(impostor.waitForLine("posted"));
    owner.send("post test.names.Owner\nquit");
    ASSERT_TRUE(owner.process.waitForFinished(5000));
    // The bus has taken the name back; what is posted now arrives behind the bus's word of it.
    QDBusConnection asker = QDBusConnection::connectToBus(bus.address, QStringLiteral("names-test-asker"));
    // Asked without a turn of the event loop, so that nothing read so far is delivered yet.
    QDeadlineTimer gone(5000);
    while (asker.interface()->isServiceRegistered("cn.zerbast71.Velmo").value() && !gone.hasExpired()) { }
    ASSERT_FALSE(gone.hasExpired());
    impostor.send("post test.names.After");
    ASSERT_TRUE(impostor.waitForLine("posted test.names.After"));
    // Every arrival read and queued, none delivered: the deliveries all run after the name went.
    const int before = loop().pendingCount();
    QDeadlineTimer deadline(5000);
    while (loop().pendingCount() < before + 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    loop().runUntilIdle();
    QDBusConnection::disconnectFromBus(QStringLiteral("names-test-asker"));

    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got["test.names.Owner"].senderNames, QStringList { "cn.zerbast71.Velmo" });
    EXPECT_TRUE(got["test.names.Impostor"].senderNames.isEmpty());
    EXPECT_TRUE(got["test.names.After"].senderNames.isEmpty());
    EXPECT_NE(got["test.names.Owner"].senderBusName, got["test.names.Impostor"].senderBusName);
}

TEST_F(DistributedCenterTest, OwnPostsComeBackLaterOncePerObserver)
{
    auto& center = DistributedCenter::shared();
    int first = 0;
    int second = 0;
    int marker = 0;
    std::optional<QVariantMap> info = QVariantMap { { "x", 1 } };
    const auto a = center.addObserver("test.own.A", [&](const DistributedNotification& n) {
        ++first;
        info = n.userInfo;
    });
    const auto b = center.addObserver("test.own.A", [&](const DistributedNotification&) { ++second; });
    const auto other = center.addObserver("test.own.B", [&](const DistributedNotification&) { ++marker; });
    EXPECT_EQ(center.matchRuleCount(), 2);

    center.post("test.own.A");
    EXPECT_EQ(first, 0); // never inside post
    // Arrivals keep their order: once the marker is in, any duplicate of the first would have come too.
    center.post("test.own.B");
    EXPECT_TRUE(pumpUntil([&] { return marker == 1; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(info, std::nullopt);

    center.removeObserver(a);
    center.removeObserver(b);
    EXPECT_EQ(center.matchRuleCount(), 1);
    center.removeObserver(other);
    EXPECT_EQ(center.matchRuleCount(), 0);
}

TEST_F(DistributedCenterTest, WithoutABusDeliveryStaysInsideTheProcess)
{
    auto center = DistributedCenter::makeLocal();
    EXPECT_FALSE(center->isConnectedToBus());
    std::vector<DistributedNotification> got;
    const auto id = center->addObserver("local", [&](const DistributedNotification& n) { got.push_back(n); });
    EXPECT_EQ(center->addObserver("", [](const DistributedNotification&) {}), 0u);

    center->post("local", QVariantMap {});
    center->post("unobserved");
    EXPECT_TRUE(got.empty());
    loop().runUntilIdle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].senderPid, qint64(::getpid()));
    EXPECT_TRUE(got[0].senderBusName.isEmpty());
    EXPECT_EQ(got[0].userInfo, QVariantMap {});

    center->removeObserver(id);
    center->post("local");
    loop().runUntilIdle();
    EXPECT_EQ(got.size(), 1u);
}

} // namespace
