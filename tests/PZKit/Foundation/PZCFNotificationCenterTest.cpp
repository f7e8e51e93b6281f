#include "PZKit/Foundation/PZCFNotificationCenter.h"

#include "ManualClock.h"
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <unistd.h>

using pz::PZCFNotificationCenter;
using UserInfo = PZCFNotificationCenter::UserInfo;

namespace {

// Test processes share one bus while ctest runs them in parallel: names carry the process id.
QString N(const char* name)
{
    return QStringLiteral("pz.test.%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name));
}

class Receiver : public QObject {
    Q_OBJECT
public:
    std::vector<UserInfo> received;
    Q_INVOKABLE void onNote(const QVariant& info)
    {
        received.push_back(info.isValid() ? UserInfo(info.toMap()) : std::nullopt);
    }
};

// Records what the platform transport carries under a name, as another process would see it.
struct Wire {
    explicit Wire(const QString& name)
        : id(platform::DistributedCenter::shared().addObserver(
            name, [this](const platform::DistributedNotification& n) { seen.push_back(n.userInfo); }))
    {
    }
    ~Wire() { platform::DistributedCenter::shared().removeObserver(id); }
    platform::DistributedCenter::ObserverId id;
    std::vector<UserInfo> seen;
};

class PZCFNotificationCenterTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        rulesBefore = platform::DistributedCenter::shared().matchRuleCount();
        center = std::make_shared<PZCFNotificationCenter>();
        PZCFNotificationCenter::setShared(center);
    }
    void TearDown() override
    {
        PZCFNotificationCenter::setShared(nullptr);
        center.reset();
        ManualClockTest::TearDown();
    }

    // Registrations of this center, as the transport counts them.
    int platformRules() const { return platform::DistributedCenter::shared().matchRuleCount() - rulesBefore; }

    void arrive(const QString& name, const UserInfo& info = std::nullopt)
    {
        platform::DistributedCenter::shared().post(name, info);
        settle();
    }

    // The bus keeps the order of arrivals: once a marker posted last is back, everything before it is too.
    static void settle()
    {
        Wire marker(N("marker"));
        platform::DistributedCenter::shared().post(N("marker"));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !marker.seen.empty(); }));
        loop().runUntilIdle();
    }

    // A receive handler that appends a tag to the log.
    PZCFNotificationCenter::ReceiveHandler logAs(const QString& tag)
    {
        return [this, tag](const UserInfo&) { log << tag; };
    }

    std::shared_ptr<PZCFNotificationCenter> center;
    int rulesBefore = 0;
    QStringList log;
    QObject a, b, stranger;
};

TEST_F(PZCFNotificationCenterTest, TwoObserversShareOneRegistrationAndReceiveInOrder)
{
    center->addObserver(&b, N("one"), logAs("b"));
    center->addObserver(&a, N("one"), logAs("a"));
    EXPECT_EQ(center->platformRegistrationCount(), 1);
    if (platform::DistributedCenter::shared().isConnectedToBus()) {
        EXPECT_EQ(platformRules(), 1);
    }
    arrive(N("one"));
    EXPECT_EQ(log, QStringList({ "b", "a" }));
}

TEST_F(PZCFNotificationCenterTest, ReAddingAnObserverReplacesItsRegistration)
{
    center->addObserver(&a, N("one"), logAs("first"));
    center->addObserver(&b, N("one"), logAs("b"));
    center->addObserver(&a, N("one"), logAs("second"));
    arrive(N("one"));
    EXPECT_EQ(log, QStringList({ "second", "b" }));
}

// Re-adding takes the new form whole: whatever the earlier one held is gone, also when the new one holds nothing.
TEST_F(PZCFNotificationCenterTest, ReAddingWithAnotherFormDropsTheOldOne)
{
    enum class Form { selector, receive, callback, none };
    const struct Case {
        Form first, second;
        QStringList heard;
    } cases[] = {
        { Form::selector, Form::receive, { "receive" } },
        { Form::selector, Form::callback, { "callback" } },
        { Form::receive, Form::callback, { "callback" } },
        { Form::callback, Form::receive, { "receive" } },
        { Form::receive, Form::selector, { "selector" } },
        { Form::callback, Form::none, {} },
        { Form::receive, Form::none, {} },
        { Form::selector, Form::none, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.first) * 10 + int(c.second));
        Receiver receiver;
        const auto add = [&](Form form) {
            const char* selector = form == Form::selector ? "onNote" : nullptr;
            PZCFNotificationCenter::ReceiveHandler receive;
            PZCFNotificationCenter::CallbackHandler callback;
            if (form == Form::receive)
                receive = logAs("receive");
            if (form == Form::callback)
                callback = [this](const UserInfo&, const auto&) { log << "callback"; };
            center->addObserver(&receiver, N("one"), selector, receive, callback);
        };
        log.clear();
        add(c.first);
        add(c.second);
        arrive(N("one"));
        if (!receiver.received.empty())
            log << "selector";
        EXPECT_EQ(log, c.heard);
        center->removeObserver(&receiver, std::nullopt);
    }
}

TEST_F(PZCFNotificationCenterTest, EmptyNameIsIgnored)
{
    center->addObserver(&a, "", logAs("a"));
    EXPECT_EQ(center->platformRegistrationCount(), 0);
}

TEST_F(PZCFNotificationCenterTest, RemovalCases)
{
    struct Case {
        const char* what;
        std::function<void(PZCFNotificationCenter&, QObject& a, QObject& b, QObject& stranger)> remove;
        int registrations;
        QStringList delivered;
    };
    const std::vector<Case> cases {
        { "one of two", [](auto& c, auto& a, auto&, auto&) { c.removeObserver(&a, N("one")); }, 2, { "b1", "b2" } },
        { "both",
            [](auto& c, auto& a, auto& b, auto&) {
                c.removeObserver(&a, N("one"));
                c.removeObserver(&b, N("one"));
            },
            1, { "b2" } },
        { "every name", [](auto& c, auto&, auto& b, auto&) { c.removeObserver(&b); }, 1, { "a1" } },
        { "never registered", [](auto& c, auto&, auto&, auto& s) { c.removeObserver(&s); }, 2, { "a1", "b1", "b2" } },
        { "unknown name", [](auto& c, auto& a, auto&, auto&) { c.removeObserver(&a, N("none")); }, 2,
            { "a1", "b1", "b2" } },
        { "all", [](auto& c, auto&, auto&, auto&) { c.removeAllObservers(); }, 0, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto fresh = std::make_shared<PZCFNotificationCenter>();
        PZCFNotificationCenter::setShared(fresh);
        log.clear();
        fresh->addObserver(&a, N("one"), logAs("a1"));
        fresh->addObserver(&b, N("one"), logAs("b1"));
        fresh->addObserver(&b, N("two"), logAs("b2"));
        test.remove(*fresh, a, b, stranger);
        EXPECT_EQ(fresh->platformRegistrationCount(), test.registrations);
        if (platform::DistributedCenter::shared().isConnectedToBus()) {
            EXPECT_EQ(platformRules(), test.registrations);
        }
        arrive(N("one"));
        arrive(N("two"));
        EXPECT_EQ(log, test.delivered);
        fresh->removeAllObservers();
    }
}

TEST_F(PZCFNotificationCenterTest, EndingTheCenterWithdrawsItsRegistrations)
{
    center->addObserver(&a, N("one"), logAs("a"));
    center->addObserver(&a, N("two"), logAs("a"));
    PZCFNotificationCenter::setShared(nullptr);
    center.reset();
    if (platform::DistributedCenter::shared().isConnectedToBus()) {
        EXPECT_EQ(platformRules(), 0);
    }
    arrive(N("one"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PZCFNotificationCenterTest, AQueuedDeliveryRunsAfterRemovalButNotAfterTheObserverEnds)
{
    auto gone = std::make_unique<QObject>();
    center->addObserver(&a, N("one"), logAs("a"));
    center->addObserver(gone.get(), N("one"), logAs("gone"));
    PZCFNotificationCenter::handleArrival({ N("one"), {}, std::nullopt, QString(), std::nullopt, std::nullopt, {} });
    center->removeObserver(&a);
    gone.reset();
    loop().runUntilIdle();
    EXPECT_EQ(log, QStringList({ "a" }));
}

TEST_F(PZCFNotificationCenterTest, ArrivalsGoThroughTheCurrentSharedCenter)
{
    center->addObserver(&a, N("one"), logAs("old"));
    auto replacement = std::make_shared<PZCFNotificationCenter>();
    replacement->addObserver(&a, N("one"), logAs("new"));
    PZCFNotificationCenter::setShared(replacement);
    EXPECT_EQ(&PZCFNotificationCenter::shared(), replacement.get());
    PZCFNotificationCenter::handleArrival({ N("one"), {}, std::nullopt, QString(), std::nullopt, std::nullopt, {} });
    loop().runUntilIdle();
    EXPECT_EQ(log, QStringList({ "new" }));
}

TEST_F(PZCFNotificationCenterTest, TheSelectorFormWinsOverHandlers)
{
    Receiver receiver;
    center->addObserver(
        &receiver, N("one"), "onNote", logAs("handler"), [this](const UserInfo&, const auto&) { log << "callback"; });
    arrive(N("one"), QVariantMap { { "k", 1 } });
    arrive(N("one"));
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0]->value("k").toInt(), 1);
    EXPECT_FALSE(receiver.received[1].has_value());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PZCFNotificationCenterTest, AnUnknownSelectorIsNotCalled)
{
    Receiver receiver;
    center->addObserver(&receiver, N("one"), "noSuchSlot");
    arrive(N("one"));
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(PZCFNotificationCenterTest, TheSenderFormSeesWhoPosted)
{
    std::optional<PZCFNotificationCenter::Sender> sender;
    UserInfo info;
    center->addObserverWithSender(&a, N("one"), [&](const UserInfo& i, const PZCFNotificationCenter::Sender& s) {
        info = i;
        sender = s;
    });
    arrive(N("one"), QVariantMap { { "k", "v" } });
    ASSERT_TRUE(sender.has_value());
    EXPECT_EQ(sender->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(sender->uid, uint(getuid()));
    EXPECT_EQ(sender->busName, QDBusConnection::sessionBus().baseService());
    EXPECT_EQ(info->value("k").toString(), "v");
}

// Posts and replies of a sandboxed center leave without user information; arrivals keep theirs.
TEST_F(PZCFNotificationCenterTest, PostsAndRepliesInAndOutOfTheSandbox)
{
    for (const bool sandboxed : { false, true }) {
        SCOPED_TRACE(sandboxed ? "sandboxed" : "not sandboxed");
        if (sandboxed) {
            qputenv(PZCFNotificationCenter::sandboxVariable, "");
        }
        auto made = std::make_shared<PZCFNotificationCenter>();
        qunsetenv(PZCFNotificationCenter::sandboxVariable);
        EXPECT_EQ(made->isSandbox(), sandboxed);
        PZCFNotificationCenter::setShared(made);

        Wire posted(N("post"));
        made->post(N("post"), QVariantMap { { "p", 1 } });
        settle();
        ASSERT_EQ(posted.seen.size(), 1u);
        EXPECT_EQ(posted.seen[0].has_value(), !sandboxed);

        UserInfo arrived;
        made->addObserver(&a, N("ask"), [&](const UserInfo& info, const PZCFNotificationCenter::ReplyFunction& reply) {
            arrived = info;
            reply(QVariantMap { { "r", 2 } });
        });
        Wire replies(N("ask") + "__PZ__callback");
        arrive(N("ask"), QVariantMap { { "q", 3 } });
        EXPECT_EQ(arrived.value_or(QVariantMap()).value("q").toInt(), 3);
        // The reply leaves while the handler runs, after the marker: wait for it by itself.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !replies.seen.empty(); }));
        settle();
        ASSERT_EQ(replies.seen.size(), 1u);
        if (sandboxed) {
            EXPECT_FALSE(replies.seen[0].has_value());
        } else {
            EXPECT_EQ(replies.seen[0]->value("r").toInt(), 2);
        }
        made->removeAllObservers();
    }
}

// Another process's post: a sandboxed center still delivers its payload, and the sender form names that process.
TEST_F(PZCFNotificationCenterTest, APeersArrivalKeepsItsPayloadAndNamesItsSender)
{
    qputenv(PZCFNotificationCenter::sandboxVariable, "1");
    auto sandboxed = std::make_shared<PZCFNotificationCenter>();
    qunsetenv(PZCFNotificationCenter::sandboxVariable);
    PZCFNotificationCenter::setShared(sandboxed);
    UserInfo info;
    std::optional<PZCFNotificationCenter::Sender> sender;
    sandboxed->addObserverWithSender(&a, N("peer"), [&](const UserInfo& i, const PZCFNotificationCenter::Sender& s) {
        info = i;
        sender = s;
    });

    testsupport::PeerProcess peer(QStringLiteral(VELMO_TEST_HELPER_DIR "/distributed-poster"), { N("peer") });
    ASSERT_TRUE(peer.waitForLine("posted on the bus"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sender.has_value(); }));
    EXPECT_EQ(sender->pid, peer.pid);
    EXPECT_TRUE(sender->busName.startsWith(u':'));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->value("text").toString(), QStringLiteral("h\u00e9llo"));
}

TEST_F(PZCFNotificationCenterTest, PostExpectingReplyObservesTheReplyName)
{
    Wire posted(N("ask"));
    Wire passedOn(N("ask") + "__PZ__callback__PZ__callback");
    center->postExpectingReply(N("ask"), QVariantMap { { "q", 1 } }, &a);
    settle();
    ASSERT_EQ(posted.seen.size(), 1u);
    EXPECT_EQ(center->platformRegistrationCount(), 1);

    arrive(N("ask") + "__PZ__callback", QVariantMap { { "r", 2 } });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !passedOn.seen.empty(); }));
    settle();
    ASSERT_EQ(passedOn.seen.size(), 1u);
    EXPECT_EQ(passedOn.seen[0]->value("r").toInt(), 2);
}

} // namespace

#include "PZCFNotificationCenterTest.moc"
