#include "ManualClock.h"
#include "PeerProcess.h"

#include "Platform/Foundation/DistributedCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QDeadlineTimer>

#include <map>
#include <memory>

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

// Lists of lists, each holding its place from the top and the next; the last holds `bottom`, if any.
QVariant nested(int lists, const QVariant& bottom, int index = 0)
{
    if (index == lists) {
        return bottom;
    }
    QVariantList list { qint64(index) };
    if (const QVariant inner = nested(lists, bottom, index + 1); inner.isValid()) {
        list << inner;
    }
    return list;
}

// Dictionaries in dictionaries under "k"; the last holds `bottom`, if any.
QVariant dictionaries(int count, const QVariant& bottom)
{
    if (count == 0) {
        return bottom;
    }
    QVariantMap map;
    if (const QVariant inner = dictionaries(count - 1, bottom); inner.isValid()) {
        map.insert("k", inner);
    }
    return map;
}

// A tree as text, for the failure messages.
std::string text(const QVariant& value)
{
    std::string out;
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            out += (out.empty() ? "" : ",") + text(item);
        }
        return "[" + out + "]";
    }
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += (out.empty() ? "" : ",") + it.key().toStdString() + ":" + text(it.value());
        }
        return "{" + out + "}";
    }
    return std::string(value.metaType().name() ? value.metaType().name() : "none") + " "
        + value.toString().toStdString();
}

QVariant wrapped(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))));
}

// The bus refuses a message nested more than 64 levels deep and puts its sender out. The payload's values stand
// at level 3, a list's items two deeper, a dictionary's values three deeper: a value that would pass 64 as the
// center posts it is left out as it arrives, so that whatever arrived can be posted again unchanged.
TEST_F(DistributedCenterTest, ADeepPayloadArrivesCutToWhatTheCenterCanPostAgain)
{
    auto& center = DistributedCenter::shared();
    std::vector<DistributedNotification> got;
    const auto id
        = center.addObserver("test.deep.Payload", [&](const DistributedNotification& n) { got.push_back(n); });
    const std::shared_ptr<void> removal(nullptr, [&](void*) { center.removeObserver(id); });
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("deep-peer"));
    ASSERT_TRUE(peer.isConnected());
    const QVariant texts = QStringList { "a", "b" }; // "as" from the peer, a list of variants from the center
    const QVariant textList = QVariantList { "a", "b" };
    const QVariant bytes = QByteArray("\x01\x02", 2);

    const struct {
        const char* what;
        QVariant sent;
        QVariant arrives;
    } cases[] = {
        { "texts at 63", nested(29, texts), nested(29, textList) },
        { "texts at 65", nested(30, texts), nested(30, {}) },
        { "variants are no level", nested(29, wrapped(texts)), nested(29, textList) },
        { "a number at 64", QVariantMap { { "d", nested(29, qint64(7)) } },
            QVariantMap { { "d", nested(29, qint64(7)) } } },
        { "bytes at 65", QVariantMap { { "d", nested(29, bytes) } }, QVariantMap { { "d", nested(29, {}) } } },
        { "bytes at 63", nested(30, bytes), nested(30, bytes) },
        { "a dictionary at 60", dictionaries(20, true), dictionaries(20, true) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/local/platform/DistributedNotificationCenter"),
                QStringLiteral("local.platform.DistributedNotificationCenter"), QStringLiteral("Notification"));
        signal << QStringLiteral("test.deep.Payload") << QString() << true << QVariantMap { { "deep", c.sent } };
        ASSERT_TRUE(peer.send(signal));
        ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
        ASSERT_TRUE(got[0].userInfo);
        EXPECT_EQ(text(*got[0].userInfo), text(QVariantMap { { "deep", c.arrives } }));

        center.post("test.deep.Payload", got[0].userInfo);
        ASSERT_TRUE(pumpUntil([&] { return got.size() == 2; }));
        ASSERT_TRUE(got[1].userInfo);
        EXPECT_EQ(text(*got[1].userInfo), text(*got[0].userInfo));
    }
    ASSERT_TRUE(peer.isConnected());

    // The center's own post of a payload deeper than the bus takes is cut the same way, and the center stays on
    // the bus: what it posts next still arrives.
    got.clear();
    center.post("test.deep.Payload", QVariantMap { { "deep", nested(40, qint64(7)) } });
    center.post("test.deep.Payload", QVariantMap { { "deep", dictionaries(21, true) } });
    center.post("test.deep.Payload", QVariantMap { { "after", true } });
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[0].userInfo, (QVariantMap { { "deep", nested(30, {}) } }));
    EXPECT_EQ(got[1].userInfo, (QVariantMap { { "deep", dictionaries(20, {}) } }));
    EXPECT_EQ(got[2].userInfo, (QVariantMap { { "after", true } }));
    QDBusConnection::disconnectFromBus(QStringLiteral("deep-peer"));
}

// A payload larger than any notification of ours needs arrives without its user information, as one that is
// no dictionary: what converting it may take is bounded whatever a process of the same user posts. Memory by
// construction: the conversion stops once the payload's texts and bytes pass the bound.
TEST_F(DistributedCenterTest, APayloadPastTheBoundArrivesWithout)
{
    auto& center = DistributedCenter::shared();
    std::vector<DistributedNotification> got;
    const auto id
        = center.addObserver("test.large.Payload", [&](const DistributedNotification& n) { got.push_back(n); });
    const std::shared_ptr<void> removal(nullptr, [&](void*) { center.removeObserver(id); });
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("large-peer"));
    ASSERT_TRUE(peer.isConnected());
    const struct {
        const char* what;
        QVariantMap sent;
        bool arrives;
    } cases[] = {
        { "one text of 3 M characters", { { "t", QString(3 << 20, u'x') } }, false },
        { "bytes of 5 MiB", { { "b", QByteArray(5 << 20, 'b') } }, false },
        { "a list of 200,000 small texts", { { "l", QVariantList(200000, QStringLiteral("abc")) } }, false },
        { "a text of 64 KiB", { { "t", QString(32 << 10, u'x') } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/local/platform/DistributedNotificationCenter"),
                QStringLiteral("local.platform.DistributedNotificationCenter"), QStringLiteral("Notification"));
        signal << QStringLiteral("test.large.Payload") << QString() << true << c.sent;
        ASSERT_TRUE(peer.send(signal));
        ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }, 10000));
        EXPECT_EQ(got[0].userInfo.has_value(), c.arrives);
        if (c.arrives) {
            EXPECT_EQ(*got[0].userInfo, c.sent);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("large-peer"));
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
