#include "PZKit/Services/PZAppRating.h"
#include "PZKit/Services/PZAppleReview.h"
#include "PZKit/Services/StoreHosts.h"

#include "Platform/Foundation/UserDefaults.h"
#include "ServiceFixture.h"

#include <gtest/gtest.h>

using pz::PZAppleReview;
using pz::PZAppRating;

namespace {

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

class ReviewWindowTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override
    {
        PZAppleReview::shared().setBeginDate(std::nullopt);
        PZAppleReview::shared().setEndDate(std::nullopt);
        loop().setManualDate(utc(2026, 1, 1));
        ManualClockTest::TearDown();
    }
    bool inWindowAt(const QDateTime& moment)
    {
        loop().setManualDate(moment);
        return PZAppleReview::isInReviewWindow();
    }
};

TEST_F(ReviewWindowTest, StrictlyBetweenTheTwoMomentsInChinaStandardTime)
{
    PZAppleReview::setReviewWindow(QStringLiteral("2024-05-01 12:00:00"), QStringLiteral("2024-05-02 12:00:00"));
    EXPECT_EQ(PZAppleReview::shared().beginDate(), utc(2024, 5, 1, 4));
    EXPECT_EQ(PZAppleReview::shared().endDate(), utc(2024, 5, 2, 4));
    EXPECT_FALSE(inWindowAt(utc(2024, 5, 1, 3, 59, 59)));
    EXPECT_FALSE(inWindowAt(utc(2024, 5, 1, 4)));
    EXPECT_TRUE(inWindowAt(utc(2024, 5, 1, 4, 0, 1)));
    EXPECT_TRUE(inWindowAt(utc(2024, 5, 2, 3, 59, 59)));
    EXPECT_FALSE(inWindowAt(utc(2024, 5, 2, 4)));
}

TEST_F(ReviewWindowTest, EndBeforeBeginIsNeverInside)
{
    PZAppleReview::setReviewWindow(QStringLiteral("2024-05-02 12:00:00"), QStringLiteral("2024-05-01 12:00:00"));
    for (const QDateTime& moment : { utc(2024, 5, 1), utc(2024, 5, 1, 12), utc(2024, 5, 2, 12) }) {
        EXPECT_FALSE(inWindowAt(moment));
    }
}

TEST_F(ReviewWindowTest, ATextThatIsNoDateLeavesItsDateAbsent)
{
    PZAppleReview::setReviewWindow(QStringLiteral("2024-05-01 12:00:00"), QStringLiteral("2024-05-02"));
    EXPECT_TRUE(PZAppleReview::shared().beginDate().has_value());
    EXPECT_FALSE(PZAppleReview::shared().endDate().has_value());
    EXPECT_FALSE(inWindowAt(utc(2024, 5, 1, 16)));
    // Each call replaces both dates.
    PZAppleReview::setReviewWindow(QStringLiteral("2024/05/01 12:00:00"), QStringLiteral("2024-05-02 12:00:00"));
    EXPECT_FALSE(PZAppleReview::shared().beginDate().has_value());
    EXPECT_TRUE(PZAppleReview::shared().endDate().has_value());
}

class AppRatingTest : public testsupport::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        writeReceipt();
        setSystemVersion(15, 1, 0);
        loop().setManualDate(start);
    }
    void TearDown() override
    {
        pz::StoreHosts::setStoreHost(QStringLiteral("itunes.apple.com"));
        ServiceFixture::TearDown();
    }

    QVariantMap stored()
    {
        return platform::UserDefaults::standard().dictionaryForKey("PZAppRating").value_or(QVariantMap());
    }
    int prompts() { return desktop->callCount(QStringLiteral("SKStoreReviewController.requestReview")); }
    // One launch: the call, then a day passes (the prompt's delay falls inside it).
    void launch(qint64 launches, qint64 days, qint64 sinceLast, double delay = 0)
    {
        PZAppRating::requestRating(QStringLiteral("1234567"), launches, days, sinceLast, delay);
        advance(86400);
    }

    const QDateTime start = utc(2024, 5, 1);
    const double startSeconds = double(start.toSecsSinceEpoch());
};

TEST_F(AppRatingTest, EveryThirdLaunchPrompts)
{
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        launch(3, 0, 0);
        seen.push_back(prompts());
    }
    EXPECT_EQ(seen, (std::vector<int> { 0, 0, 1, 1, 1, 2, 2 }));
    EXPECT_EQ(stored().value("AppRateExecCount").toLongLong(), 1);
    EXPECT_EQ(stored().value("AppRateFirstLaunchTime").toDouble(), startSeconds);
}

TEST_F(AppRatingTest, NoPromptBeforeTheDaysHavePassed)
{
    // Launch after launch on the first day, then a second before and at seven days.
    for (int i = 0; i < 5; ++i) {
        PZAppRating::requestRating(QStringLiteral("1"), 1, 7, 0, 0);
        advance(1);
    }
    loop().setManualDate(start.addSecs(7 * 86400 - 1));
    PZAppRating::requestRating(QStringLiteral("1"), 1, 7, 0, 0);
    advance(0);
    EXPECT_EQ(prompts(), 0);
    loop().setManualDate(start.addSecs(7 * 86400));
    PZAppRating::requestRating(QStringLiteral("1"), 1, 7, 0, 0);
    advance(0);
    EXPECT_EQ(prompts(), 1);
}

TEST_F(AppRatingTest, LastShowTimeHoldsThePromptBackUnlessZero)
{
    struct Case {
        QVariant lastShow;
        int expected;
    } cases[] = {
        { QVariant(), 1 }, { 0.0, 1 }, { startSeconds - 86400.0, 0 }, // yesterday, with two days asked
        { startSeconds - 2 * 86400.0, 1 }, // two days ago
        { QStringLiteral("long ago"), 1 }, // not a number: missing
    };
    for (const Case& c : cases) {
        platform::UserDefaults::standard().setObject(
            QVariantMap { { "AppRateLastShowTime", c.lastShow } }, "PZAppRating");
        const int before = prompts();
        PZAppRating::requestRating(QStringLiteral("1"), 1, 0, 2, 0);
        advance(0);
        EXPECT_EQ(prompts() - before, c.expected) << c.lastShow.toString().toStdString();
    }
}

TEST_F(AppRatingTest, LastShowTimeIsTheDecisionPlusTheDelay)
{
    PZAppRating::requestRating(QStringLiteral("1"), 1, 0, 0, 5);
    advance(4.9);
    EXPECT_EQ(prompts(), 0);
    EXPECT_EQ(stored().value("AppRateExecCount").toLongLong(), 1);
    advance(0.1);
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(stored().value("AppRateLastShowTime").toDouble(), startSeconds + 5);
    EXPECT_EQ(stored().value("AppRateExecCount").toLongLong(), 0);
}

TEST_F(AppRatingTest, BeforeMacOS15TheWriteReviewPageOpens)
{
    setSystemVersion(14, 7, 1);
    pz::StoreHosts::setStoreHost(QStringLiteral("store.example.com:8443"));
    launch(1, 0, 0);
    EXPECT_EQ(prompts(), 0);
    ASSERT_EQ(desktop->openedURLs().size(), 1);
    EXPECT_EQ(desktop->openedURLs().first(),
        QUrl(QStringLiteral("itms-apps://store.example.com:8443/app/id1234567?action=write-review")));
    setSystemVersion(15, 0, 0);
    launch(1, 0, 0);
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(desktop->openedURLs().size(), 1);
}

TEST_F(AppRatingTest, WithoutAReceiptNothingIsCounted)
{
    QFile::remove(bundlePath + QStringLiteral("/Contents/_MASReceipt/receipt"));
    launch(1, 0, 0);
    EXPECT_EQ(prompts(), 0);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("PZAppRating").isValid());
}

TEST_F(AppRatingTest, AStoredValueOfTheWrongKindIsReplacedAndOtherKeysKept)
{
    platform::UserDefaults::standard().setObject(QStringLiteral("not a dictionary"), "PZAppRating");
    PZAppRating::requestRating(QStringLiteral("1"), 5, 0, 0, 0);
    EXPECT_EQ(stored(), (QVariantMap { { "AppRateFirstLaunchTime", startSeconds }, { "AppRateExecCount", 1 } }));

    platform::UserDefaults::standard().setObject(
        QVariantMap { { "AppRateExecCount", QStringLiteral("2") }, { "AppRateFirstLaunchTime", 0.0 },
            { "Kept", QStringLiteral("yes") } },
        "PZAppRating");
    loop().setManualDate(start.addSecs(60));
    PZAppRating::requestRating(QStringLiteral("1"), 1, 0, 0, 0);
    advance(0);
    const QVariantMap after = stored();
    EXPECT_EQ(after.value("Kept"), "yes");
    EXPECT_EQ(after.value("AppRateFirstLaunchTime").toDouble(), startSeconds + 60);
    EXPECT_EQ(after.value("AppRateExecCount").toLongLong(), 0);
    EXPECT_EQ(after.value("AppRateLastShowTime").toDouble(), startSeconds + 60);
    EXPECT_EQ(prompts(), 1);
}

} // namespace
