#include "PZKit/Foundation/PZCFNotificationCenter.h"

#include "ManualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

using pz::PZCFNotificationCenter;
using UserInfo = PZCFNotificationCenter::UserInfo;

namespace {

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
    center->addObserver(&b, "pz.test.one", logAs("b"));
    center->addObserver(&a, "pz.test.one", logAs("a"));
    EXPECT_EQ(center->platformRegistrationCount(), 1);
    if (platform::DistributedCenter::shared().isConnectedToBus()) {
        EXPECT_EQ(platformRules(), 1);
    }
    arrive("pz.test.one");
    EXPECT_EQ(log, QStringList({ "b", "a" }));
}

TEST_F(PZCFNotificationCenterTest, ReAddingAnObserverReplacesItsRegistration)
{
    center->addObserver(&a, "pz.test.one", logAs("first"));
    center->addObserver(&b, "pz.test.one", logAs("b"));
    center->addObserver(&a, "pz.test.one", logAs("second"));
    arrive("pz.test.one");
    EXPECT_EQ(log, QStringList({ "second", "b" }));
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
        { "one of two", [](auto& c, auto& a, auto&, auto&) { c.removeObserver(&a, QString("pz.test.one")); }, 2,
          { "b1", "b2" } },
        { "both", [](auto& c, auto& a, auto& b, auto&) {
              c.removeObserver(&a, QString("pz.test.one"));
              c.removeObserver(&b, QString("pz.test.one"));
          }, 1, { "b2" } },
        { "every name", [](auto& c, auto&, auto& b, auto&) { c.removeObserver(&b); }, 1, { "a1" } },
        { "never registered", [](auto& c, auto&, auto&, auto& s) { c.removeObserver(&s); }, 2, { "a1", "b1", "b2" } },
        { "unknown name", [](auto& c, auto& a, auto&, auto&) { c.removeObserver(&a, QString("pz.test.none")); }, 2,
          { "a1", "b1", "b2" } },
        { "all", [](auto& c, auto&, auto&, auto&) { c.removeAllObservers(); }, 0, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto fresh = std::make_shared<PZCFNotificationCenter>();
        PZCFNotificationCenter::setShared(fresh);
        log.clear();
        fresh->addObserver(&a, "pz.test.one", logAs("a1"));
        fresh->addObserver(&b, "pz.test.one", logAs("b1"));
        fresh->addObserver(&b, "pz.test.two", logAs("b2"));
        test.remove(*fresh, a, b, stranger);
        EXPECT_EQ(fresh->platformRegistrationCount(), test.registrations);
        if (platform::DistributedCenter::shared().isConnectedToBus()) {
            EXPECT_EQ(platformRules(), test.registrations);
        }
        arrive("pz.test.one");
        arrive("pz.test.two");
        EXPECT_EQ(log, test.delivered);
        fresh->removeAllObservers();
    }
}

TEST_F(PZCFNotificationCenterTest, EndingTheCenterWithdrawsItsRegistrations)
{
    center->addObserver(&a, "pz.test.one", logAs("a"));
    center->addObserver(&a, "pz.test.two", logAs("a"));
    PZCFNotificationCenter::setShared(nullptr);
    center.reset();
    if (platform::DistributedCenter::shared().isConnectedToBus()) {
        EXPECT_EQ(platformRules(), 0);
    }
    arrive("pz.test.one");
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PZCFNotificationCenterTest, AQueuedDeliveryRunsAfterRemovalButNotAfterTheObserverEnds)
{
    auto gone = std::make_unique<QObject>();
    center->addObserver(&a, "pz.test.one", logAs("a"));
    center->addObserver(gone.get(), "pz.test.one", logAs("gone"));
    PZCFNotificationCenter::handleArrival({ "pz.test.one", {}, std::nullopt, 0, 0 });
    center->removeObserver(&a);
    gone.reset();
    loop().runUntilIdle();
    EXPECT_EQ(log, QStringList({ "a" }));
}

TEST_F(PZCFNotificationCenterTest, ArrivalsGoThroughTheCurrentSharedCenter)
{
    center->addObserver(&a, "pz.test.one", logAs("old"));
    auto replacement = std::make_shared<PZCFNotificationCenter>();
    replacement->addObserver(&a, "pz.test.one", logAs("new"));
    PZCFNotificationCenter::setShared(replacement);
    EXPECT_EQ(&PZCFNotificationCenter::shared(), replacement.get());
    PZCFNotificationCenter::handleArrival({ "pz.test.one", {}, std::nullopt, 0, 0 });
    loop().runUntilIdle();
    EXPECT_EQ(log, QStringList({ "new" }));
}

TEST_F(PZCFNotificationCenterTest, TheSelectorFormWinsOverHandlers)
{
    Receiver receiver;
    center->addObserver(&receiver, "pz.test.one", "onNote", logAs("handler"),
                        [this](const UserInfo&, const auto&) { log << "callback"; });
    arrive("pz.test.one", QVariantMap { { "k", 1 } });
    arrive("pz.test.one");
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0]->value("k").toInt(), 1);
    EXPECT_FALSE(receiver.received[1].has_value());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PZCFNotificationCenterTest, AnUnknownSelectorIsNotCalled)
{
    Receiver receiver;
    center->addObserver(&receiver, "pz.test.one", "noSuchSlot");
    arrive("pz.test.one");
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(PZCFNotificationCenterTest, TheSenderFormSeesWhoPosted)
{
    std::optional<PZCFNotificationCenter::Sender> sender;
    UserInfo info;
    center->addObserverWithSender(&a, "pz.test.one", [&](const UserInfo& i, const PZCFNotificationCenter::Sender& s) {
        info = i;
        sender = s;
    });
    arrive("pz.test.one", QVariantMap { { "k", "v" } });
    ASSERT_TRUE(sender.has_value());
    EXPECT_EQ(sender->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(sender->uid, uint(getuid()));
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

        Wire posted("pz.test.post");
        made->post("pz.test.post", QVariantMap { { "p", 1 } });
        loop().runUntilIdle();
        ASSERT_EQ(posted.seen.size(), 1u);
        EXPECT_EQ(posted.seen[0].has_value(), !sandboxed);

        UserInfo arrived;
        made->addObserver(&a, "pz.test.ask", [&](const UserInfo& info, const PZCFNotificationCenter::ReplyFunction& reply) {
            arrived = info;
            reply(QVariantMap { { "r", 2 } });
        });
        Wire replies("pz.test.ask__PZ__callback");
        arrive("pz.test.ask", QVariantMap { { "q", 3 } });
        EXPECT_EQ(arrived.value_or(QVariantMap()).value("q").toInt(), 3);
        ASSERT_EQ(replies.seen.size(), 1u);
        if (sandboxed) {
            EXPECT_FALSE(replies.seen[0].has_value());
        } else {
            EXPECT_EQ(replies.seen[0]->value("r").toInt(), 2);
        }
        made->removeAllObservers();
    }
}

TEST_F(PZCFNotificationCenterTest, PostExpectingReplyObservesTheReplyName)
{
    Wire posted("pz.test.ask");
    Wire passedOn("pz.test.ask__PZ__callback__PZ__callback");
    center->postExpectingReply("pz.test.ask", QVariantMap { { "q", 1 } }, &a);
    loop().runUntilIdle();
    ASSERT_EQ(posted.seen.size(), 1u);
    EXPECT_EQ(center->platformRegistrationCount(), 1);

    arrive("pz.test.ask__PZ__callback", QVariantMap { { "r", 2 } });
    ASSERT_EQ(passedOn.seen.size(), 1u);
    EXPECT_EQ(passedOn.seen[0]->value("r").toInt(), 2);
}

} // namespace

#include "PZCFNotificationCenterTest.moc"
