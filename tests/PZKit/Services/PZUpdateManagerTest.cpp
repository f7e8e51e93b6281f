/*
 * Tests PZUpdateManager against the UpdateFixture's local TLS server. A lookup reply that names a
 * store version, plus an optional XML feed, decides whether a check shows the new-version window,
 * a "latest version" alert, nothing, or an alert that ends the application. configure() sets the
 * identifier, the feed address and the skip flag. check() runs one automatic or requested check,
 * then settles the loop so that replies, windows and alerts are finished before any assertion.
 * Outcomes are read from window titles, the scripted alert presenter, the request targets the
 * server recorded and the fixture's count of terminations.
 */
#include "PZKit/Services/PZUpdateManager.h"

#include "UpdateFixture.h"

#include "PZKit/Services/PZUpdateViewController.h"
#include "PZKit/Services/PZUpdateWindowController.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Simulated/InputRouter.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pz::PZUpdateManager;
using testsupport::lookupReply;
using testsupport::TlsServer;

namespace {

// The window title when the store offers 1.10. Tests that serve lookupReply("1.10") over a running
// 1.9 look for this title.
const QString newWindow = QStringLiteral("New version found: 1.10");

// Gives null when the window's content controller is not an update view controller.
pz::PZUpdateViewController* updateView(platform::Window* window)
{
    return dynamic_cast<pz::PZUpdateViewController*>(window->contentViewController());
}

// Builds a UTC date-time from parts; the time of day defaults to midnight.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Wraps a body in the Update root with BundleId first. A feed for another bundle is ignored, as
// AnotherBundleEvenWhenForced shows.
std::string feedFor(const std::string& body, const char* bundle = "cn.zerbast71.test.services")
{
    return std::string("<?xml version=\"1.0\"?><Update><BundleId>") + bundle + "</BundleId>" + body + "</Update>";
}

class UpdateManagerTest : public testsupport::UpdateFixture {
protected:
    void configure(const QString& feed = {}, bool skip = true)
    {
        // The identifier "123" appears as id123 and id=123 in every expected address.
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
        // Informative texts, in the order the alerts were presented.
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
    // The store and lookup addresses use the fixture server's host, with the region cn taken from
    // the fixture's locale.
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
    // With the locale "en" the country parameter is empty, as the second expected target shows.
    platform::Locale::setCurrent(QStringLiteral("en"));
    configure();
    check(true);
    EXPECT_EQ(server.targets(),
        (QList<QString> {
            "/lookup?id=123&country=cn&entity=desktopSoftware", "/lookup?id=123&country=&entity=desktopSoftware" }));
}

// What one check leaves on screen. Latest is the "is the latest version" alert.
enum class Shown { Nothing, Window, Latest };

struct ReplyCase {
    const char* name;
    std::function<void(TlsServer&)> serve;
    const char* running;
    Shown automatic;
    Shown requested;
    const char* printed = nullptr; // the start of the one line written to standard output, or none
};

class LookupReplyTest : public UpdateManagerTest, public ::testing::WithParamInterface<ReplyCase> {
protected:
    Shown outcome()
    {
        // The window and an alert must never both appear.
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
    // Both kinds of check run against the same reply, the automatic one first.
    for (const bool automatic : { true, false }) {
        // Captures what the lookup parser prints, which only the NotJson case expects.
        testing::internal::CaptureStdout();
        check(automatic);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (!c.printed) {
            EXPECT_EQ(printed, "") << "automatic " << automatic;
        } else {
            // The prefix, the parser's description, one line break.
            EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
            EXPECT_GT(printed.size(), std::string(c.printed).size() + 1) << printed;
            // A newline only at the end means exactly one line was printed.
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
        }
        EXPECT_EQ(outcome(), automatic ? c.automatic : c.requested) << "automatic " << automatic;
        if (outcome() == Shown::Latest) {
            EXPECT_EQ(alertTexts(), QStringList { QStringLiteral("%1 is the latest version.").arg(c.running) });
            EXPECT_EQ(presenter->alerts().front().alert.messageText(), "Tips");
            EXPECT_EQ(presenter->alerts().front().alert.buttonTitles(), QStringList { "OK" });
        }
        // Closing every window, settling and installing a fresh presenter lets the second check
        // start with no window and an empty alert list.
        for (platform::Window* window : platform::Application::shared().windows()) {
            window->close();
        }
        settle();
        presenter = &platform::ScriptedModalPresenter::install();
    }
    // No lookup reply ends the application, whatever its form.
    EXPECT_EQ(terminations, 0);
}

void serveLookup(TlsServer& server, std::string reply)
{
    // Served as JSON with status 200, so only the body differs between cases.
    server.on("/lookup", TlsServer::text(std::move(reply), 200, "application/json"));
}

// A version of 1.10 counts as newer than 1.9, so versions compare piece by piece as numbers, not
// as text. It shows the window for both kinds of check. Equal versions and empty results show
// nothing on an automatic check and the Latest alert on a requested one. Malformed types,
// non-JSON, a closed connection, an oversized reply and an HTTP error show nothing either way.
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
                // A count given as text is refused even though the results are well formed.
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
                // Notes of maximumReplyBytes characters push the whole reply past the cap, so it
                // is dropped even though it offers 1.10.
                serveLookup(
                    s, testsupport::lookupReply("1.10", std::string(PZUpdateManager::maximumReplyBytes, 'n').c_str()));
            },
            "1.9", Shown::Nothing, Shown::Nothing },
        ReplyCase { "HttpError", [](TlsServer& s) { s.on("/lookup", TlsServer::text("{}", 500)); }, "1.9",
            Shown::Nothing, Shown::Nothing }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateManagerTest, AStallUnderAShortTimeoutShowsNothing)
{
    // The stalled lookup outlasts the short timeout for both checks. Each check still reached the
    // server, so two targets are recorded.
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
    // An empty configuration drops trust in the fixture's certificate. The handshake fails before
    // any request is made, so the server records no target.
    platform::URLSession::configureShared({});
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    configure();
    check(false);
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(windowTitles().isEmpty());
    EXPECT_TRUE(server.targets().isEmpty());
}

TEST_F(UpdateManagerTest, TheWindowShowsTheNotesAsPlainText)
{
    const QString notes = QStringLiteral("Faster <b>previews</b>.");
    // The notes contain markup. The comparison below is by pixels, because the text itself would
    // be the same either way.
    server.on("/lookup", TlsServer::text(lookupReply("1.10", "Faster <b>previews</b>.")));
    configure();
    check(true);
    ASSERT_EQ(windowTitles(), QStringList { newWindow });
    platform::Window* window = platform::Application::shared().windows().last();
    EXPECT_TRUE(window->isKeyWindow());
    // The update window becomes key after an activation that ignores other applications.
    EXPECT_TRUE(platform::Application::shared().lastActivationIgnoredOtherApps());
    // The notes as drawn: the same pixels as a window given these notes, not those of the text read as markup.
    const auto drawnNotes = [](platform::Window* shown) {
        shown->layoutIfNeeded();
        return updateView(shown)->scrollView()->grabImage();
    };
    // Draws the notes of a fresh controller given the same version and a chosen text, then closes
    // its window.
    const auto reference = [&](const QString& text) {
        auto* controller = new pz::PZUpdateWindowController();
        controller->showUpdate(QStringLiteral("1.10"), text, false);
        controller->window()->makeKeyAndOrderFront();
        const QImage image = drawnNotes(controller->window());
        controller->window()->close();
        return image;
    };
    const QImage drawn = drawnNotes(window);
    EXPECT_EQ(drawn, reference(notes));
    // The drawn notes must differ from the markup read as formatting; otherwise the first
    // comparison could not tell the two apart.
    EXPECT_NE(drawn, reference(QStringLiteral("Faster previews.")));
}

TEST_F(UpdateManagerTest, TheSkipButtonServesOnlyAutomaticChecksWithSkipEnabled)
{
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    const struct {
        bool automatic;
        bool skipEnable;
    } cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const auto& c : cases) {
        const std::string label = std::string(c.automatic ? "automatic" : "requested") + (c.skipEnable ? "+skip" : "");
        configure({}, c.skipEnable);
        check(c.automatic);
        ASSERT_EQ(windowTitles(), QStringList { newWindow }) << label;
        platform::Window* window = platform::Application::shared().windows().last();
        window->layoutIfNeeded();
        // A real click where the skip button stands.
        platform::Button* skip = updateView(window)->skipBtn();
        const QPointF centre = window->convertRectToScreen(skip->convertTo(skip->bounds(), nullptr)).center();
        // clickTopLeft takes a top-left origin, so y is flipped against the main screen's height.
        desktop->input().clickTopLeft(QPointF(centre.x(), platform::Screen::main()->frame().height() - centre.y()));
        settle();
        const auto stored = platform::UserDefaults::standard().stringForKey(QStringLiteral("PZUpdateSkipVersion"));
        // Only an automatic check with skipping enabled stores 1.10 and closes the window. In
        // every other case the click stores nothing and the window stays.
        if (c.automatic && c.skipEnable) {
            EXPECT_EQ(stored, "1.10") << label;
            EXPECT_TRUE(windowTitles().isEmpty()) << label;
        } else {
            EXPECT_FALSE(stored.has_value()) << label;
            EXPECT_EQ(windowTitles(), QStringList { newWindow }) << label;
        }
        for (platform::Window* shown : platform::Application::shared().windows()) {
            shown->close();
        }
        // Clears the stored version so the next case starts with nothing skipped.
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("PZUpdateSkipVersion"));
        settle();
    }
}

TEST_F(UpdateManagerTest, RedirectedLookupAndFeedAreFollowed)
{
    // Makes a handler that redirects to another path on the same server.
    const auto redirect = [this](const char* to) {
        return [this, to](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(server.url(QString::fromLatin1(to)).toStdString());
        };
    };
    server.on("/moved/lookup", redirect("/again/lookup"));
    server.on("/again/lookup", redirect("/lookup"));
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/moved/feed.xml", redirect("/again/feed.xml"));
    server.on("/again/feed.xml", redirect("/feed.xml"));
    server.on("/feed.xml", TlsServer::text(feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>")));
    configure(server.url("/moved/feed.xml"));
    manager->setAppUpdateUrl(server.url("/moved/lookup"));
    check(false);
    // Each chain takes three requests, two redirects and the final one, so the lookup and feed
    // chains give six targets. The forced feed reached through redirects still gives the force
    // alert and one termination.
    EXPECT_EQ(server.targets().size(), 6);
    EXPECT_TRUE(windowTitles().isEmpty());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(alertTexts().first(), PZUpdateManager::updateLocalizedString("Force Update Tips"));
    EXPECT_EQ(terminations, 1);
}

TEST_F(UpdateManagerTest, APlainLookupAddressIsNotRequested)
{
    // A plain listener where the lookup would go; it never answers.
    trustServer(0.5);
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    configure();
    // A plain http address: the manager must not connect, so the listener below never sees a
    // connection.
    manager->setAppUpdateUrl(QStringLiteral("http://127.0.0.1:%1/lookup?id=123&country=cn&entity=desktopSoftware")
                                 .arg(listener.serverPort()));
    for (const bool automatic : { false, true }) {
        check(automatic);
    }
    // A connection may already have been taken in while the main loop ran.
    EXPECT_FALSE(listener.hasPendingConnections() || listener.waitForNewConnection(0));
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(windowTitles().isEmpty());
}

// Feeds, each after a store version 1.10 over the running 1.9 (unless the case says otherwise).
struct FeedCase {
    const char* name;
    std::string feed;
    const char* running = "1.9";
    // The defaults are 1 May 2024 UTC as the date and system 14.5.0.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    platform::OperatingSystemVersion system { 14, 5, 0 };
    const char* alert = nullptr; // the informative text's key, or none for the update window
};

// Each case runs one automatic check with lookup 1.10 and the case's feed.
class UpdatePolicyTest : public UpdateManagerTest, public ::testing::WithParamInterface<FeedCase> { };

TEST_P(UpdatePolicyTest, DecidesBetweenTheWindowAndAnEndingAlert)
{
    const FeedCase& c = GetParam();
    writeBundle({ { "CFBundleIdentifier", bundleIdentifier }, { "CFBundleShortVersionString", c.running } });
    // A manual date makes the expiry comparisons fixed.
    loop().setManualDate(c.now);
    setSystemVersion(c.system.majorVersion, c.system.minorVersion, c.system.patchVersion);
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", TlsServer::text(c.feed, 200, "application/xml"));
    configure(server.url("/feed.xml"));
    check(true);
    // One request each for the lookup and the feed.
    EXPECT_EQ(server.targets().size(), 2);
    if (!c.alert) {
        EXPECT_EQ(windowTitles(), QStringList { newWindow });
        EXPECT_TRUE(presenter->alerts().empty());
        EXPECT_EQ(terminations, 0);
        return;
    }
    EXPECT_TRUE(windowTitles().isEmpty());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    // The text of the key, with a name in place of its placeholder (the name itself is the probe's to check:
    // it is read once per process).
    const QString format = PZUpdateManager::updateLocalizedString(QString::fromLatin1(c.alert));
    const QString text = alertTexts().first();
    // Where the format has a placeholder, only the text around it is checked. The name inserted
    // there is checked by UpdateAlertNameTest.
    const qsizetype at = format.indexOf("%@");
    if (at < 0) {
        EXPECT_EQ(text, format);
    } else {
        EXPECT_TRUE(text.startsWith(format.left(at)) && text.endsWith(format.mid(at + 2))) << text.toStdString();
        EXPECT_FALSE(text.contains("%@")) << text.toStdString();
    }
    EXPECT_EQ(terminations, 1);
}

// A system below 15.0, for ExpiredOSNotYet.
constexpr platform::OperatingSystemVersion sonoma { 14, 7, 1 };

// Only the exact texts "false" and "0", or no text, leave forcing off; "2", "False", "no" and an
// empty CDATA section all force. Text split by a comment is joined before it is read. An expiry
// date of 2024-06-01 begins at 16:00:00 UTC on 31 May, so a time one second later expires. An OS
// limit of 15.0 applies to 15.0 and 15.1 but not to 14.7.1.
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
        // An empty system version declares nothing, whatever the system: an element without text, or with an
        // empty text (the empty section gives the field an empty value, where the element alone leaves it absent).
        FeedCase { "ExpiredOSEmpty", feedFor("<ExpiredOSVersion></ExpiredOSVersion>"), "1.9", {}, { 15, 0, 0 } },
        FeedCase { "ExpiredOSEmptyCData", feedFor("<ExpiredOSVersion><![CDATA[]]></ExpiredOSVersion>"), "1.9", {},
            { 15, 0, 0 } },
        FeedCase { "ExpiredOSSelfClosed", feedFor("<ExpiredOSVersion/>"), "1.9", {}, { 15, 0, 0 } },
        // Both expiry rules met: the date is asked first.
        FeedCase { "ExpiredByDateAndSystem",
            feedFor("<ExpiredOSVersion>15.0</ExpiredOSVersion><ExpiredDate>2024-06-01</ExpiredDate>"), "1.9",
            QDateTime(QDate(2024, 6, 2), QTime(0, 0), Qt::UTC), { 15, 0, 0 }, "Expire Tips" },
        FeedCase { "ExpiredBySystemBeforeTheDate",
            feedFor("<ExpiredOSVersion>15.0</ExpiredOSVersion><ExpiredDate>2024-06-01</ExpiredDate>"), "1.9", {},
            { 15, 0, 0 }, "OS Expire Tips" },
        FeedCase { "NotXml", "<Update><BundleId>cn.zerbast71.test.services</Update>" },
        // A declaration of any kind makes the feed unreadable, as if it were not XML.
        FeedCase { "ForcedThroughAnEntity",
            "<?xml version=\"1.0\"?><!DOCTYPE Update [<!ENTITY f \"true\">]><Update>"
            "<BundleId>cn.zerbast71.test.services</BundleId><ForceUpdateToTheLatest>&f;</ForceUpdateToTheLatest>"
            "</Update>" },
        FeedCase { "ForcedBehindADocumentType",
            "<!DOCTYPE Update><Update><BundleId>cn.zerbast71.test.services</BundleId>"
            "<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest></Update>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateManagerTest, AfterABadFeedThePolicyStaysOff)
{
    // The same forced feed, served on the second request only.
    const std::string forced = feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>");
    std::atomic<int> served { 0 };
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", [&](const httplib::Request&, httplib::Response& response) {
        // The first request gets text that is not XML; every later request gets the forced feed.
        response.set_content(served++ == 0 ? std::string("not xml at all") : forced, "application/xml");
    });
    configure(server.url("/feed.xml"));
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });
    // After an unreadable feed the check acts as if there were no feed: it shows the window and
    // keeps no update record.
    EXPECT_FALSE(manager->xmlDelegate().update().has_value());
    check(false);
    // The second check fetches the forced feed, yet it neither alerts nor ends the application.
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateManagerTest, APlainHttpFeedIsNotRequested)
{
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    server.on("/feed.xml", TlsServer::text(feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>")));
    // A plain http feed is skipped: only the lookup is requested, and the window appears as if
    // there were no feed.
    configure("http://" + server.host() + "/feed.xml");
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });
    EXPECT_EQ(server.targets().size(), 1);
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateManagerTest, TheSkippedVersionHoldsOnlyTheAutomaticWindow)
{
    // A stored skip of 1.10 holds back the automatic window but not the requested one.
    platform::UserDefaults::standard().setObject(QStringLiteral("1.10"), "PZUpdateSkipVersion");
    server.on("/lookup", TlsServer::text(lookupReply("1.10")));
    configure();
    check(true);
    EXPECT_TRUE(windowTitles().isEmpty());
    check(false);
    EXPECT_EQ(windowTitles(), QStringList { newWindow });

    // A forced feed overrides the skipped version: the automatic check alerts and ends the
    // application.
    server.on("/feed.xml", TlsServer::text(feedFor("<ForceUpdateToTheLatest>true</ForceUpdateToTheLatest>")));
    configure(server.url("/feed.xml"));
    check(true);
    EXPECT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(terminations, 1);
}

struct EndingCase {
    // The manager method that presents one kind of ending alert.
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
        // Button 0 opens the store address, and button 1, "Quit", opens nothing. Both end the
        // application.
        for (const int button : { 0, 1 }) {
            // A fresh presenter for each button, so alerts().front() is this call's alert.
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

// Each case builds a bundle with its own Info.plist, the English strings and the probe program,
// then runs the probe. The probe prints both expiry texts. The display name wins over
// CFBundleName. A name that contains "%@" or "%" is inserted as it stands. A name that is not text
// gives an empty name.
TEST(UpdateAlertNameTest, ExpiryTextsNameTheApplicationByPlainReplacement)
{
    // Each bundle in a process of its own, since the name is read once per process.
    const struct {
        const char* label;
        QVariantMap info;
        const char* name;
    } cases[] = {
        { "display", { { "CFBundleDisplayName", "Servicer Pro" }, { "CFBundleName", "Servicer" } }, "Servicer Pro" },
        { "plain", { { "CFBundleName", "Servicer" } }, "Servicer" },
        { "placeholders", { { "CFBundleName", "50% %@ off" } }, "50% %@ off" },
        { "none", { { "CFBundleName", 7 } }, "" },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString root = dir.path() + "/" + c.label + ".app/Contents";
        ASSERT_TRUE(QDir().mkpath(root + "/MacOS"));
        ASSERT_TRUE(QDir().mkpath(root + "/Resources/en.lproj"));
        ASSERT_TRUE(platform::PropertyList::write(root + "/Info.plist", c.info, platform::PropertyList::Format::Xml));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_SOURCE_DIR "/Resources/en.lproj/PZUpdateManager.strings"),
            root + "/Resources/en.lproj/PZUpdateManager.strings"));
        const QString program = root + "/MacOS/update-alert-probe";
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_TEST_HELPER_DIR "/update-alert-probe"), program));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform and an English locale let the probe run without a display and
        // pick the en strings.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LANG", "en_US.UTF-8");
        process.setProcessEnvironment(environment);
        process.start(program);
        // Allows the probe ten seconds to finish.
        ASSERT_TRUE(process.waitForFinished(10000)) << c.label;
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
            "This version of " + name + " has expired. Please download the latest version.\n" + name
                + " can no longer run on this version of macOS. Please update to the latest version.\n")
            << c.label;
    }
}

} // namespace
