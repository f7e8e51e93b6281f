#include "ManualClock.h"
#include "PeerProcess.h"

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

using platform::DistributedCenter;
using platform::DistributedNotification;
using platform::UserDefaults;
using testsupport::PeerProcess;
using testsupport::pumpUntil;

namespace {

const QString standinPath = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
const QString suiteName = QStringLiteral("Q7M2RX5T9B.group.cn.zerbast71.Velmo");

// The stand-in owns a fixed bus name, so each test gives it a bus of its own.
class MainAppStandinTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ASSERT_FALSE(bus.address.isEmpty());
        center = DistributedCenter::makeForBus(bus.address);
        ASSERT_TRUE(center->isConnectedToBus());
    }
    void TearDown() override
    {
        center.reset();
        UserDefaults::removePersistentDomainForName(suiteName);
        ManualClockTest::TearDown();
    }

    testsupport::PrivateBus bus;
    std::unique_ptr<DistributedCenter> center;
};

TEST_F(MainAppStandinTest, WritesTheSharedSuiteAndTalksOnTheBus)
{
    std::vector<DistributedNotification> got;
    const auto id = center->addObserver(
        "NSNotificationNameAppConfigChanged_Velmo", [&](const DistributedNotification& n) { got.push_back(n); });
    PeerProcess standin(standinPath, {}, bus.environment());
    ASSERT_TRUE(standin.waitForLine("mainapp-standin: ready"));
    EXPECT_TRUE(standin.lines.contains("mainapp-standin: owns cn.zerbast71.Velmo"));

    standin.send(R"(config {"windowSizeScale": 1.5, "showStatusItem": "NO"})");
    ASSERT_TRUE(standin.waitForLine("config written"));
    standin.send("language zh-Hans");
    ASSERT_TRUE(standin.waitForLine("language written"));
    auto suite = UserDefaults::suite(suiteName);
    const auto config = suite->dictionaryForKey("config");
    ASSERT_TRUE(config);
    EXPECT_DOUBLE_EQ(config->value("windowSizeScale").toDouble(), 1.5);
    EXPECT_EQ(config->value("showStatusItem"), "NO");
    EXPECT_EQ(suite->stringForKey("AppLanguage"), "zh-Hans");
    standin.send("language");
    ASSERT_TRUE(standin.waitForLine("language removed"));
    EXPECT_FALSE(suite->objectForKey("AppLanguage").isValid());

    standin.send("post NSNotificationNameAppConfigChanged_Velmo");
    EXPECT_TRUE(pumpUntil([&] { return !got.empty(); }));
    center->removeObserver(id);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].senderPid, standin.pid);

    center->post("NSNotificationNameToolAppHasExited_Velmo");
    EXPECT_TRUE(standin.waitForLine("received NSNotificationNameToolAppHasExited_Velmo"));
    standin.send("quit");
    EXPECT_TRUE(standin.process.waitForFinished(5000));
    EXPECT_EQ(standin.process.exitCode(), 0);
}

TEST_F(MainAppStandinTest, SecondStandinRunsWithoutTheName)
{
    PeerProcess first(standinPath, {}, bus.environment());
    ASSERT_TRUE(first.waitForLine("ready"));
    PeerProcess second(standinPath, {}, bus.environment());
    ASSERT_TRUE(second.waitForLine("ready"));
    EXPECT_TRUE(second.lines.contains("mainapp-standin: could not own cn.zerbast71.Velmo: the name is taken"));

    std::vector<qint64> senders;
    const auto id = center->addObserver("NSNotificationNameMainAppTerminate_Velmo",
        [&](const DistributedNotification& n) { senders.push_back(n.senderPid.value_or(0)); });
    second.send("post NSNotificationNameMainAppTerminate_Velmo");
    EXPECT_TRUE(pumpUntil([&] { return !senders.empty(); }));
    center->removeObserver(id);
    EXPECT_EQ(senders, std::vector<qint64> { second.pid });
}

} // namespace
