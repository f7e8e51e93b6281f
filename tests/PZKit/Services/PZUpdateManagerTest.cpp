#include "PZKit/Services/PZUpdateManager.h"

#include "PZKit/Foundation/ApplicationInfo.h"
#include "UpdateFixture.h"

#include <gtest/gtest.h>

using pz::PZUpdateManager;
using testsupport::lookupReply;
using testsupport::TlsServer;

namespace {

const QString newWindow = QStringLiteral("New version found: 1.10");

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

class UpdateManagerTest : public testsupport::UpdateFixture {
protected:
    void configure(const QString& feed = {}, bool skip = true)
    {
        manager->configureUpdates(QStringLiteral("123"), feed, skip);
    }
    void check(bool automatic)
    {
        manager->checkForUpdates(automatic);
        settle();
    }
    QStringList alertTexts() const
    {
        QStringList texts;
        for (const auto& record : presenter->alerts()) {
            texts.append(record.alert.informativeText());
        }
        return texts;
    }
};

TEST_F(UpdateManagerTest, BuildsTheStoreAddresses)
{
    configure(QStringLiteral("https://example.com/feed.xml"), true);
    EXPECT_EQ(manager->appID(), "123");
    EXPECT_EQ(manager->appStoreUrl(), "itms-apps://" + server.host() + "/cn/app/id123");
    EXPECT_EQ(manager->appUpdateUrl(), "https://" + server.host() + "/lookup?id=123&country=cn&entity=desktopSoftware");
    EXPECT_EQ(manager->appIntroduceUrl(), "https://web.example.com/cn/app/id123");
    EXPECT_EQ(manager->forceUpdateUrl(), "https://example.com/feed.xml");
    EXPECT_TRUE(manager->isSkipEnable());
    // An empty identifier keeps the addresses and checks nothing.
    manager->configureUpdates(QString(), QString(), false);
    EXPECT_EQ(manager->appStoreUrl(), "itms-apps://" + server.host() + "/cn/app/id123");
    EXPECT_FALSE(manager->isSkipEnable());
    check(false);
    EXPECT_TRUE(server.targets().isEmpty());
    EXPECT_TRUE(presenter->alerts().empty());
}

TEST_F(UpdateManagerTest, TheLookupNamesTheRegion)
{
    server.on("/lookup", TlsServer::text(lookupReply("1.9")));
    configure();
    check(true);
    platform::Locale::setCurrent(QStringLiteral("en"));
    configure();
    check(true);
    EXPECT_EQ(server.targets(),
        (QList<QString> {
            "/lookup?id=123&country=cn&entity=desktopSoftware", "/lookup?id=123&country=&entity=desktopSoftware" }));
}

enum class Shown { Nothing, Window, Latest };

struct ReplyCase {
    const char* name;
    std::function<void(TlsServer&)> serve;
    const char* running;
    Shown automatic;
    Shown requested;
    const char* printed = "";
};

class LookupReplyTest : public UpdateManagerTest, public ::testing::WithParamInterface<ReplyCase> {
protected:
    Shown outcome()
    {
        const bool window = windowTitles().contains(newWindow);
        const bool alert = !presenter->alerts().empty();
        EXPECT_FALSE(window && alert);
        return window ? Shown::Window : alert ? Shown::Latest : Shown::Nothing;
    }
};

TEST_P(LookupReplyTest, AutomaticAndRequestedChecks)
{
    const ReplyCase& c = GetParam();
    writeBundle({ { "CFBundleIdentifier", bundleIdentifier }, { "CFBundleShortVersionString", c.running } });
    c.serve(server);
    configure();
    for (const bool automatic : { true, false }) {
        testing::internal::CaptureStdout();
        check(automatic);
        EXPECT_EQ(testing::internal::GetCapturedStdout().find(c.printed), 0u) << "automatic " << automatic;
        EXPECT_EQ(outcome(), automatic ? c.automatic : c.requested) << "automatic " << automatic;
        if (outcome() == Shown::Latest) {
            EXPECT_EQ(alertTexts(), QStringList { QStringLiteral("%1 is the latest version.").arg(c.running) });
            EXPECT_EQ(presenter->alerts().front().alert.messageText(), "Tips");
            EXPECT_EQ(presenter->alerts().front().alert.buttonTitles(), QStringList { "OK" });
        }
        for (platform::Window* window : platform::Application::shared().windows()) {
            window->close();
        }
        settle();
        presenter = &platform::ScriptedModalPresenter::install();
    }
    EXPECT_EQ(terminations, 0);
}

void serveLookup(TlsServer& server, std::string reply)
{
    server.on("/lookup", TlsServer::text(std::move(reply), 200, "application/json"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LookupReplyTest,
    ::testing::Values(
        ReplyCase { "NewerByNumber", [](TlsServer& s) { serveLookup(s, testsupport::lookupReply("1.10")); }, "1.9",
            Shown::Window, Shown::Window },
        ReplyCase { "Equal", [](TlsServer& s) { serveLookup(s, testsupport::lookupReply("2.0")); }, "2.0",
            Shown::Nothing, Shown::Latest },
        ReplyCase { "NoResults", [](TlsServer& s) { serveLookup(s, R"({"resultCount":0,"results":[]})"); }, "1.9",
            Shown::Nothing, Shown::Latest },
        ReplyCase { "EmptyResults", [](TlsServer& s) { serveLookup(s, R"({"resultCount":1,"results":[]})"); }, "1.9",
            Shown::Nothing, Shown::Latest },
        ReplyCase { "VersionNotText",
            [](TlsServer& s) { serveLookup(s, R"({"resultCount":1,"results":[{"version":2,"releaseNotes":"x"}]})"); },
            "1.9", Shown::Nothing, Shown::Nothing },
        ReplyCase { "CountNotNumber",
            [](TlsServer& s) {
                serveLookup(s, R"({"resultCount":"1","results":[{"version":"2","releaseNotes":"x"}]})");
            },
            "1.9", Shown::Nothing, Shown::Nothing },
        ReplyCase { "ResultsNotDictionaries",
            [](TlsServer& s) { serveLookup(s, R"({"resultCount":1,"results":[1]})"); }, "1.9", Shown::Nothing,
            Shown::Nothing },
        ReplyCase {
            "NotADictionary", [](TlsServer& s) { serveLookup(s, R"([1,2])"); }, "1.9", Shown::Nothing, Shown::Nothing },
        ReplyCase { "NotJson", [](TlsServer& s) { serveLookup(s, "<html>busy</html>"); }, "1.9", Shown::Nothing,
            Shown::Nothing, "JSON parsing error: " },
        ReplyCase { "ClosedConnection", [](TlsServer& s) { s.on("/lookup", TlsServer::closeMidReply()); }, "1.9",
            Shown::Nothing, Shown::Nothing },
        ReplyCase { "OverTheCap",
            [](TlsServer& s) {
                serveLookup(
                    s, testsupport::lookupReply("1.10", std::string(PZUpdateManager::maximumReplyBytes, 'n').c_str()));
            },
            "1.9", Shown::Nothing, Shown::Nothing },
        ReplyCase { "HttpError", [](TlsServer& s) { s.on("/lookup", TlsServer::text("{}", 500)); }, "1.9",
            Shown::Nothing, Shown::Nothing }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateManagerTest, AStallUnderAShortTimeoutShowsNothing)
{
    trustServer(0.3);
    server.on("/lookup", server.stall());
    configure();
    check(false);
    check(true);
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(windowTitles().isEmpty());
    EXPECT_EQ(server.targets().size(), 2);
}

TEST_F(UpdateManagerTest, AnUntrustedCertificateShowsNothing)
{
    platform::URLSession::configureShared({});
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    configure();
    check(false);
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(windowTitles().isEmpty());
    EXPECT_TRUE(server.targets().isEmpty());
}

TEST_F(UpdateManagerTest, TheWindowShowsTheNotes)
{
    server.on("/lookup", TlsServer::text(lookupReply("1.10", "Faster <b>previews</b>.")));
    configure();
    check(true);
    ASSERT_EQ(windowTitles(), QStringList { newWindow });
    platform::Window* window = platform::Application::shared().windows().last();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(platform::Application::shared().lastActivationIgnoredOtherApps());
}

// Feeds, each after a store version 1.10 over the running 1.9 (unless the case says otherwise).
struct FeedCase {
    const char* name;
    std::string feed;
    const char* running = "1.9";
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    platform::OperatingSystemVersion system { 14, 5, 0 };
    const char* alert = nullptr; // the informative text's key, or none for the update window
};

std::string feedFor(const std::string& body, const char* bundle = "cn.zerbast71.test.services")
{
    return std::string("<?xml version=\"1.0\"?><Update><BundleId>") + bundle + "</BundleId>" + body + "</Update>";
}

class UpdatePolicyTest : public UpdateManagerTest, public ::testing::WithParamInterface<FeedCase> { };

TEST_P(UpdatePolicyTest, DecidesBetweenTheWindowAndAnEndingAlert)
{
    const FeedCase& c = GetParam();
    writeBundle({ { "CFBundleIdentifier", bundleIdentifier }, { "CFBundleShortVersionString", c.running } });
    loop().setManualDate(c.now);
    setSystemVersion(c.system.majorVersion, c.system.minorVersion, c.system.patchVersion);
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", TlsServer::text(c.feed, 200, "application/xml"));
    configure(server.url("/feed.xml"));
    check(true);
    EXPECT_EQ(server.targets().size(), 2);
    if (!c.alert) {
        EXPECT_EQ(windowTitles(), QStringList { newWindow });
        EXPECT_TRUE(presenter->alerts().empty());
        EXPECT_EQ(terminations, 0);
        return;
    }
    EXPECT_TRUE(windowTitles().isEmpty());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    const QString expected = PZUpdateManager::updateLocalizedString(QString::fromLatin1(c.alert));
    EXPECT_EQ(alertTexts().first(), QString(expected).replace("%@", pz::appDisplayName()));
    EXPECT_EQ(terminations, 1);
}

constexpr platform::OperatingSystemVersion sonoma { 14, 7, 1 };

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePolicyTest,
    ::testing::Values(FeedCase { "NoRule", feedFor("<Name>Servicer</Name>") },
        FeedCase { "AnotherBundleEvenWhenForced",
            feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>", "com.example.other") },
        FeedCase { "ForceTrue", feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>"), "1.9", {}, {},
            "Force Update Tips" },
        FeedCase { "ForceFalse", feedFor("<ForceUpdateToTheLatest>false</ForceUpdateToTheLatest>") },
        FeedCase { "ForceZero", feedFor("<ForceUpdateToTheLatest>0</ForceUpdateToTheLatest>") },
        FeedCase { "ForceTwo", feedFor("<ForceUpdateToTheLatest>2</ForceUpdateToTheLatest>"), "1.9", {}, {},
            "Force Update Tips" },
        FeedCase { "ForceCapitalFalse", feedFor("<ForceUpdateToTheLatest>False</ForceUpdateToTheLatest>"), "1.9", {},
            {}, "Force Update Tips" },
        FeedCase { "ForceNo", feedFor("<ForceUpdateToTheLatest>no</ForceUpdateToTheLatest>"), "1.9", {}, {},
            "Force Update Tips" },
        FeedCase { "ForceEmptyCData", feedFor("<ForceUpdateToTheLatest><![CDATA[]]></ForceUpdateToTheLatest>"), "1.9",
            {}, {}, "Force Update Tips" },
        FeedCase { "ForceEmptyElement", feedFor("<ForceUpdateToTheLatest></ForceUpdateToTheLatest>") },
        FeedCase { "ForceSelfClosed", feedFor("<ForceUpdateToTheLatest/>") },
        FeedCase {
            "MiniVersionAbove", feedFor("<MiniVersion>1.5.0</MiniVersion>"), "1.4.9", {}, {}, "Force Update Tips" },
        FeedCase { "MiniVersionMet", feedFor("<MiniVersion>1.5.0</MiniVersion>"), "1.5.0" },
        // Joined, the text is 1.4.0, below 1.4.9; its last piece alone, 4.0, would force.
        FeedCase { "MiniVersionInPieces", feedFor("<MiniVersion>1.<!--x-->4.0</MiniVersion>"), "1.4.9" },
        FeedCase { "BundleIdInPieces",
            feedFor("<ForceUpdateToTheLatest>1</ForceUpdateToTheLatest>", "cn.zerbast71.<!--x-->test.services"), "1.9",
            {}, {}, "Force Update Tips" },
        FeedCase { "ExpiredDateAtItsStart", feedFor("<ExpiredDate>2024-06-01</ExpiredDate>"), "1.9",
            QDateTime(QDate(2024, 5, 31), QTime(16, 0), Qt::UTC) },
        FeedCase { "ExpiredDateASecondLater", feedFor("<ExpiredDate>2024-06-01</ExpiredDate>"), "1.9",
            QDateTime(QDate(2024, 5, 31), QTime(16, 0, 1), Qt::UTC), {}, "Expire Tips" },
        FeedCase { "ExpiredDateNotADate", feedFor("<ExpiredDate>2024/06/01</ExpiredDate>"), "1.9",
            QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC) },
        FeedCase { "ExpiredOSOnTheSameVersion", feedFor("<ExpiredOSVersion>15.0</ExpiredOSVersion>"), "1.9", {},
            { 15, 0, 0 }, "OS Expire Tips" },
        FeedCase { "ExpiredOSOnALaterVersion", feedFor("<ExpiredOSVersion>15.0</ExpiredOSVersion>"), "1.9", {},
            { 15, 1, 0 }, "OS Expire Tips" },
        FeedCase { "ExpiredOSNotYet", feedFor("<ExpiredOSVersion>15.0</ExpiredOSVersion>"), "1.9", {}, sonoma },
        FeedCase { "NotXml", "<Update><BundleId>cn.zerbast71.test.services</Update>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateManagerTest, AfterABadFeedThePolicyStaysOff)
{
    const std::string forced = feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>");
    std::atomic<int> served { 0 };
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(served++ == 0 ? std::string("not xml at all") : forced, "application/xml");
    });
    configure(server.url("/feed.xml"));
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });
    EXPECT_FALSE(manager->xmlDelegate().update().has_value());
    check(false);
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateManagerTest, APlainHttpFeedIsNotRequested)
{
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", TlsServer::text(feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>")));
    configure("http://" + server.host() + "/feed.xml");
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });
    EXPECT_EQ(server.targets().size(), 1);
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateManagerTest, TheSkippedVersionHoldsOnlyTheAutomaticWindow)
{
    platform::UserDefaults::standard().setObject(QStringLiteral("1.10"), "PZUpdateSkipVersion");
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    configure();
    check(true);
    EXPECT_TRUE(windowTitles().isEmpty());
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });

    server.on("/feed.xml", TlsServer::text(feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>")));
    configure(server.url("/feed.xml"));
    check(true);
    EXPECT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(terminations, 1);
}

struct EndingCase {
    void (PZUpdateManager::*show)();
    const char* firstButton;
};

TEST_F(UpdateManagerTest, EitherButtonOfAnEndingAlertEndsTheApplication)
{
    configure();
    const EndingCase cases[] = { { &PZUpdateManager::showForceUpdateAlert, "Click to update" },
        { &PZUpdateManager::showExpireAlert, "Click to download" },
        { &PZUpdateManager::showOSExpireAlert, "Click to update" } };
    int expectedTerminations = 0;
    for (const EndingCase& c : cases) {
        for (const int button : { 0, 1 }) {
            presenter = &platform::ScriptedModalPresenter::install();
            presenter->answerAlertsWithButton(button);
            const qsizetype opened = desktop->openedURLs().size();
            (manager.get()->*c.show)();
            ASSERT_EQ(presenter->alerts().size(), 1u);
            const platform::Alert& alert = presenter->alerts().front().alert;
            EXPECT_EQ(alert.alertStyle(), platform::AlertStyle::Warning);
            EXPECT_EQ(alert.messageText(), "Tips");
            EXPECT_EQ(
                alert.buttonTitles(), (QStringList { PZUpdateManager::updateLocalizedString(c.firstButton), "Quit" }));
            EXPECT_EQ(terminations, ++expectedTerminations);
            if (button == 0) {
                ASSERT_EQ(desktop->openedURLs().size(), opened + 1);
                EXPECT_EQ(desktop->openedURLs().last(), QUrl("itms-apps://" + server.host() + "/cn/app/id123"));
            } else {
                EXPECT_EQ(desktop->openedURLs().size(), opened);
            }
        }
    }
}

TEST_F(UpdateManagerTest, ExpiryTextsNameTheApplicationByPlainReplacement)
{
    // The name is read once per process, by the display-name rule.
    const QString name = pz::appDisplayName();
    manager->showExpireAlert();
    manager->showOSExpireAlert();
    EXPECT_EQ(alertTexts(),
        (QStringList { "This version of " + name + " has expired. Please download the latest version.",
            name + " can no longer run on this version of macOS. Please update to the latest version." }));
}

} // namespace
