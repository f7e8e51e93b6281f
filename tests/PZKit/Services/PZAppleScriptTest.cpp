#include "PZKit/Services/PZAppleScript.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SearchPaths.h"

#include "PZKit/Views/PZHud.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/TestDesktop.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/Window.h"

#include "CapturedOutput.h"
#include "ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>

namespace {

using platform::AppleEventDescriptor;
using platform::FileURL;
using platform::ScriptedModalPresenter;
using pz::PZAppleScript;

using testsupport::stdoutOf;

struct ScriptRun {
    int calls = 0;
    bool onMain = false;
    std::optional<AppleEventDescriptor> result;
    std::optional<platform::Error> error;

    PZAppleScript::RunCompletion completion()
    {
        return [this](std::optional<AppleEventDescriptor> r, std::optional<platform::Error> e) {
            ++calls;
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            result = std::move(r);
            error = std::move(e);
        };
    }
};

class PZAppleScriptTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        const QString host = QFileInfo(dir_.path()).canonicalFilePath() + "/Host.app";
        resources = host + "/Contents/Resources";
        ASSERT_TRUE(QDir().mkpath(resources));
        ASSERT_TRUE(platform::PropertyList::write(
            host + "/Contents/Info.plist", QVariantMap { { "CFBundleIdentifier", "com.example.ScriptHost" } }));
        resource("echo.scpt", "cat");
        resource("greet.scpt", "print -r -- \"<plist><string>hello $1</string></plist>\"");
        resource("handler.scpt", "print -r -- \"<plist><string>${1//&/&amp;}</string></plist>\"");
        resource("fail.scpt", "print -u2 'boom: it broke'; exit 3");
        resource("second.scpt", "print -r -- '<plist><string>second</string></plist>'");
        saved_ = platform::Bundle::main();
        platform::Bundle::setMain(platform::Bundle::atPath(host));
        presenter = &ScriptedModalPresenter::install();
        folder = platform::SearchPaths::directories(
            platform::SearchPaths::Directory::ApplicationScripts, platform::SearchPaths::Domain::User, true)
                     .value(0);
        QDir(folder).removeRecursively();
    }
    void TearDown() override
    {
        if (host) {
            pz::PZHud::hideAll(host.get());
            host.reset();
        }
        platform::GlobalQueue::waitForIdle(20000);
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
        QDir(folder).removeRecursively();
        platform::ModalPresenter::setShared(nullptr);
        platform::Bundle::setMain(saved_);
        ManualClockTest::TearDown();
    }

    void resource(const QString& name, const QByteArray& body) const
    {
        QFile file(resources + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/zsh\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    static void sandbox() { qputenv("APP_SANDBOX_CONTAINER_ID", "com.example.ScriptHost"); }
    // Script runs end on a worker and report through the main queue.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::GlobalQueue::waitForIdle(20000);
            loop().runUntilIdle();
        }
    }
    QUrl folderURL() const { return FileURL::fileURLWithPath(folder, true); }
    QByteArray installed(const QString& name) const
    {
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The window the messages show over.
    void makeKeyHost()
    {
        host = std::make_unique<platform::Window>(QRectF(100, 100, 600, 400), platform::WindowStyle::titled);
        host->setReleasedWhenClosed(false);
        host->makeKeyAndOrderFront();
    }
    // The messages showing over the host, oldest first: "+" for a success, "-" for an error, then the text.
    QStringList shownHuds() const
    {
        QStringList shown;
        std::function<void(platform::Window*)> visit = [&](platform::Window* window) {
            for (platform::Window* child : window->childWindows()) {
                if (auto* hud = dynamic_cast<pz::PZHud*>(child)) {
                    if (!hud->isVisible())
                        continue;
                    const bool success = hud->contentView()->viewWithTag(pz::PZHud::successTag);
                    const bool error = hud->contentView()->viewWithTag(pz::PZHud::errorTag);
                    shown << QString(success ? "+" : error ? "-" : "?") + hud->textLabel()->stringValue();
                } else {
                    visit(child);
                }
            }
        };
        if (host)
            visit(host.get());
        return shown;
    }

    testsupport::TestDesktop desktop;
    std::unique_ptr<platform::Window> host;
    ScriptedModalPresenter* presenter = nullptr;
    QString resources;
    QString folder;

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> saved_;
};

// The event -------------------------------------------------------------------------------------------------------

TEST_F(PZAppleScriptTest, TheSubroutineEvent)
{
    const QDateTime date(QDate(2025, 5, 1), QTime(8, 0), Qt::UTC);
    const auto event = PZAppleScript::makeSubroutineEvent(
        QString("Greet_Me"), QVariantList { "a", 7, true, 2.5, date, QUrl("file:///tmp/x") });
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventClass(), platform::fourCharCode("ascr"));
    EXPECT_EQ(event->eventID(), platform::fourCharCode("psbr"));
    EXPECT_EQ(event->returnID(), -1);
    EXPECT_EQ(event->transactionID(), 0);
    const auto target = event->targetDescriptor();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->descriptorType(), platform::DescTypes::processSerialNumber);
    EXPECT_EQ(target->data(), QByteArray("\0\0\0\0\2\0\0\0", 8));
    EXPECT_EQ(event->paramDescriptorForKeyword(platform::AEKeywords::subroutineName)->stringValue(), "Greet_Me");
    const auto list = *event->paramDescriptorForKeyword(platform::AEKeywords::directObject);
    ASSERT_EQ(list.numberOfItems(), 6);
    EXPECT_EQ(list.descriptorAtIndex(1)->stringValue(), "a");
    EXPECT_EQ(list.descriptorAtIndex(2)->int32Value(), 7);
    EXPECT_EQ(list.descriptorAtIndex(3)->booleanValue(), true);
    EXPECT_EQ(list.descriptorAtIndex(4)->doubleValue(), 2.5);
    EXPECT_EQ(list.descriptorAtIndex(5)->dateValue(), date);
    EXPECT_EQ(list.descriptorAtIndex(6)->descriptorType(), platform::DescTypes::fileURL);

    EXPECT_FALSE(PZAppleScript::makeSubroutineEvent(std::nullopt, QVariantList { "a" }));
    EXPECT_FALSE(PZAppleScript::makeSubroutineEvent(QString(""), QVariantList { "a" }));
    EXPECT_EQ(PZAppleScript::makeSubroutineEvent(QString("h"), std::nullopt)
                  ->paramDescriptorForKeyword(platform::AEKeywords::directObject)
                  ->numberOfItems(),
        0);
}

TEST_F(PZAppleScriptTest, AnUnsupportedValueAndWhatFollowsItAreLeftOut)
{
    const struct {
        QVariantList arguments;
        QVariantList expected;
    } cases[] = {
        // Each argument goes to its own index + 1: after a skipped value that index lies past the end.
        { { "a", QVariant(QSize(1, 1)), "b", 3 }, { "a" } },
        { { QVariant(), "b" }, {} },
        { { "a", "b", QVariantList { 1 } }, { "a", "b" } },
        // Whole numbers beyond 32 bits go as reals.
        { { qint64(1) << 40 }, { double(qint64(1) << 40) } },
        { { qint64(std::numeric_limits<int32_t>::min()), qint64(std::numeric_limits<int32_t>::max()) },
            { qint64(std::numeric_limits<int32_t>::min()), qint64(std::numeric_limits<int32_t>::max()) } },
        { { qint64(std::numeric_limits<int32_t>::max()) + 1 },
            { double(qint64(std::numeric_limits<int32_t>::max()) + 1) } },
        { { std::numeric_limits<quint64>::max() }, { double(std::numeric_limits<quint64>::max()) } },
        { { float(1.5), 2u }, { 1.5, qint64(2) } },
    };
    for (const auto& c : cases) {
        const auto event = PZAppleScript::makeSubroutineEvent(QString("h"), c.arguments);
        const QVariant list = event->paramDescriptorForKeyword(platform::AEKeywords::directObject)->toPropertyList();
        EXPECT_EQ(list, QVariant(c.expected)) << c.arguments.size();
    }
}

// Outside the sandbox ---------------------------------------------------------------------------------------------

TEST_F(PZAppleScriptTest, AnEchoScriptReturnsItsList)
{
    ScriptRun run;
    PZAppleScript::runScript("echo", QString("anything"), QVariantList { "a", 7, true, 2.5 }, run.completion());
    EXPECT_EQ(run.calls, 0);
    settle();
    ASSERT_EQ(run.calls, 1);
    EXPECT_TRUE(run.onMain);
    EXPECT_FALSE(run.error);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->toPropertyList(), (QVariantList { "a", qint64(7), true, 2.5 }));
}

TEST_F(PZAppleScriptTest, AHandlerNameArrivesAsData)
{
    const QString marker = resources + "/x";
    const QString handler = "$(touch x); touch " + marker + " & echo";
    ScriptRun run;
    PZAppleScript::runScript("handler.scpt", handler, QVariantList {}, run.completion());
    settle();
    ASSERT_EQ(run.calls, 1);
    ASSERT_TRUE(run.result) << (run.error ? run.error->description().toStdString() : "");
    EXPECT_EQ(run.result->stringValue(), handler);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(resources + "/x"));
    EXPECT_FALSE(QFile::exists("x"));
}

TEST_F(PZAppleScriptTest, AFailingScriptsErrorArrivesOnMain)
{
    ScriptRun run;
    PZAppleScript::runScript("fail", QString("go"), std::nullopt, run.completion());
    settle();
    ASSERT_EQ(run.calls, 1);
    EXPECT_TRUE(run.onMain);
    EXPECT_FALSE(run.result);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->domain(), platform::ErrorDomains::appleScript);
    EXPECT_EQ(run.error->code(), 3);
    EXPECT_EQ(run.error->localizedDescription(), "boom: it broke");
}

TEST_F(PZAppleScriptTest, NamesAndMissingResources)
{
    const struct {
        const char* name;
        const char* handler;
        bool result;
    } cases[] = {
        { "greet", "x", true }, { "greet.scpt", "x", true }, { "greet.SCPT", "x", false }, // looks for greet.SCPT.scpt
        { "missing", "x", false }, { "greet", "", false }, // no event: neither result nor error
    };
    for (const auto& c : cases) {
        ScriptRun run;
        PZAppleScript::runScript(c.name, QString(c.handler), QVariantList {}, run.completion());
        settle();
        EXPECT_EQ(run.calls, 1) << c.name;
        EXPECT_EQ(run.result.has_value(), c.result) << c.name;
        EXPECT_FALSE(run.error) << c.name;
        if (c.result) {
            EXPECT_EQ(run.result->stringValue(), "hello x");
        }
    }
    // A run without completion just runs.
    PZAppleScript::runScript("greet", QString("x"));
    settle();
}

TEST_F(PZAppleScriptTest, RefusedNamesReachTheCompletionAsAnError)
{
    for (const QString& name :
        { QString(""), QString("."), QString(".."), QString("../greet"), QString("a/b"), QString("nul") + QChar(0) }) {
        ScriptRun run;
        PZAppleScript::runScript(name, QString("h"), std::nullopt, run.completion());
        EXPECT_EQ(run.calls, 0);
        loop().runUntilIdle();
        ASSERT_EQ(run.calls, 1);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->code(), platform::CocoaError::fileReadInvalidFileName);
        EXPECT_FALSE(PZAppleScript::isScriptInstalled(name));
    }
}

// In the sandbox --------------------------------------------------------------------------------------------------

TEST_F(PZAppleScriptTest, InstalledMeansPresentInTheScriptsFolder)
{
    sandbox();
    EXPECT_FALSE(PZAppleScript::isScriptInstalled(""));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(PZAppleScript::isScriptInstalled("echo.scpt"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(QFile::copy(resources + "/echo.scpt", folder + "/echo.scpt"));
    EXPECT_TRUE(PZAppleScript::isScriptInstalled("echo.scpt"));
    EXPECT_EQ(FileURL::path(*PZAppleScript::scriptsFolderURL()), folder);
}

TEST_F(PZAppleScriptTest, OnlyTheScriptsFolderIsEnabled)
{
    auto& delegate = PZAppleScript::shared();
    platform::OpenPanel panel;
    EXPECT_TRUE(delegate.shouldEnableURL(panel, FileURL::fileURLWithPath(folder, true)));
    EXPECT_TRUE(delegate.shouldEnableURL(panel, FileURL::fileURLWithPath(folder, false)));
    EXPECT_FALSE(delegate.shouldEnableURL(panel, FileURL::fileURLWithPath(folder + "/echo.scpt", false)));
    EXPECT_FALSE(delegate.shouldEnableURL(panel, FileURL::fileURLWithPath(QFileInfo(folder).path(), true)));
    EXPECT_FALSE(delegate.shouldEnableURL(panel, FileURL::fileURLWithPath(resources, true)));
}

TEST_F(PZAppleScriptTest, InstallOutcomes)
{
    sandbox();
    makeKeyHost();
    std::vector<bool> outcomes;
    auto record = [&](bool outcome) { outcomes.push_back(outcome); };

    // An empty list: false, nothing shown.
    PZAppleScript::installScripts({}, record);
    EXPECT_EQ(outcomes, std::vector<bool> { false });
    EXPECT_TRUE(presenter->alerts().empty());
    EXPECT_TRUE(shownHuds().isEmpty());

    // Declined: nothing at all.
    outcomes.clear();
    presenter->answerAlertsWithButton(1);
    PZAppleScript::installScript("echo.scpt", record);
    loop().runUntilIdle();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(shownHuds().isEmpty());
    EXPECT_TRUE(presenter->panels().empty());
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->alerts().back().alert.messageText(), "Kind tips");
    EXPECT_EQ(presenter->alerts().back().alert.informativeText(), "Install first");
    EXPECT_EQ(presenter->alerts().back().alert.buttonTitles(), (QStringList { "Install", "Cancel" }));

    // Confirmed with the scripts folder: an older copy is replaced, executable like its source.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + "/echo.scpt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    presenter->answerAlertsWithButton(0);
    presenter->answerPanelsWith({ folderURL() });
    PZAppleScript::installScript("echo.scpt", record);
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<bool> { true });
    EXPECT_EQ(shownHuds(), QStringList { "+Install succeed" });
    // For a second.
    advance(0.9);
    EXPECT_EQ(shownHuds().size(), 1);
    advance(0.2);
    EXPECT_TRUE(shownHuds().isEmpty());
    EXPECT_EQ(installed("echo.scpt"), "#!/bin/zsh\ncat\n");
    EXPECT_TRUE(QFileInfo(folder + "/echo.scpt").isExecutable());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "echo.scpt" });

    // A name without resource makes it false; the others are still copied.
    outcomes.clear();
    PZAppleScript::installScripts({ "second.scpt", "missing.scpt", "greet.scpt" }, record);
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<bool> { false });
    EXPECT_EQ(shownHuds(), QStringList { "-Install failed" });
    advance(1.1);
    EXPECT_FALSE(installed("second.scpt").isEmpty());
    EXPECT_FALSE(installed("greet.scpt").isEmpty());

    // Cancelled panel.
    outcomes.clear();
    presenter->answerPanelsWith({});
    const std::string out = stdoutOf([&] {
        PZAppleScript::installScripts({ "echo.scpt" }, record);
        loop().runUntilIdle();
    });
    EXPECT_EQ(out, "User cancel install scripts\n");
    EXPECT_EQ(outcomes, std::vector<bool> { false });
    EXPECT_EQ(shownHuds(), QStringList { "-Install failed" });
    advance(1.1);

    // Without asking: no alert, and an empty list still opens the panel.
    outcomes.clear();
    const size_t alerts = presenter->alerts().size();
    presenter->answerPanelsWith({ folderURL() });
    PZAppleScript::installScriptsWithoutAsking({}, record);
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<bool> { true });
    EXPECT_EQ(presenter->alerts().size(), alerts);
    EXPECT_TRUE(shownHuds().isEmpty());

    // No scripts folder to be had (a file stands in its place): the error at once, and false.
    outcomes.clear();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    presenter->answerAlertsWithButton(0);
    stdoutOf([&] {
        PZAppleScript::installScripts({ "echo.scpt" }, record);
        loop().runUntilIdle();
    });
    EXPECT_EQ(outcomes, std::vector<bool> { false });
    EXPECT_EQ(shownHuds(), QStringList { "-Install failed" });
    QFile::remove(folder);
}

TEST_F(PZAppleScriptTest, WithoutAKeyWindowNoMessageShows)
{
    sandbox();
    presenter->answerAlertsWithButton(0);
    presenter->answerPanelsWith({ folderURL() });
    std::vector<bool> outcomes;
    PZAppleScript::installScript("echo.scpt", [&](bool outcome) { outcomes.push_back(outcome); });
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<bool> { true });
    makeKeyHost();
    EXPECT_TRUE(shownHuds().isEmpty());
}

TEST_F(PZAppleScriptTest, AnInstalledScriptReplacesALinkInsteadOfWritingThroughIt)
{
    sandbox();
    ASSERT_TRUE(QDir().mkpath(folder));
    // A link in the scripts folder to a file elsewhere: that file keeps its contents.
    const QString elsewhere = QFileInfo(resources).path() + "/elsewhere.txt";
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep");
    target.close();
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/echo.scpt"));
    presenter->answerPanelsWith({ folderURL() });
    std::vector<bool> outcomes;
    PZAppleScript::installScriptWithoutAsking("echo.scpt", [&](bool outcome) { outcomes.push_back(outcome); });
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<bool> { true });
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    EXPECT_FALSE(QFileInfo(folder + "/echo.scpt").isSymLink());
    EXPECT_EQ(installed("echo.scpt"), "#!/bin/zsh\ncat\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { "echo.scpt" });
}

TEST_F(PZAppleScriptTest, TheOpenPanel)
{
    sandbox();
    presenter->setHoldsBegunPanels(true);
    PZAppleScript::installScriptWithoutAsking("echo.scpt", [](bool) {});
    ASSERT_EQ(presenter->pendingPanels().size(), 1u);
    auto* panel = dynamic_cast<platform::OpenPanel*>(presenter->pendingPanels().front());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FileURL::path(panel->directoryURL()), folder);
    EXPECT_TRUE(panel->canChooseDirectories());
    EXPECT_FALSE(panel->canChooseFiles());
    EXPECT_EQ(panel->prompt(), "Install script");
    EXPECT_EQ(panel->message(), "Install script in current folder");
    EXPECT_EQ(panel->delegate(), &PZAppleScript::shared());
    EXPECT_FALSE(presenter->panels().back().modal);
    presenter->answerPendingPanel();
    loop().runUntilIdle();
}

TEST_F(PZAppleScriptTest, AnotherFolderAsksToReselect)
{
    sandbox();
    std::vector<bool> outcomes;
    int panels = 0;
    presenter->setPanelHandler([&](platform::SavePanel&, QList<QUrl>& chosen) {
        // First another folder, then the scripts folder.
        chosen = { ++panels == 1 ? FileURL::fileURLWithPath(resources, true) : folderURL() };
        return platform::ModalResponses::ok;
    });
    presenter->setAlertHandler([](platform::Alert&) { return platform::ModalResponses::alertFirstButton; });
    PZAppleScript::installScripts({ "echo.scpt" }, [&](bool outcome) { outcomes.push_back(outcome); });
    loop().runUntilIdle();
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(outcomes, std::vector<bool> { true });
    ASSERT_EQ(presenter->alerts().size(), 2u);
    const auto& reselect = presenter->alerts().back().alert;
    EXPECT_EQ(reselect.informativeText(), "Install error path");
    EXPECT_EQ(reselect.buttonTitles(), (QStringList { "Reselect", "Cancel" }));
    EXPECT_EQ(reselect.alertStyle(), platform::AlertStyle::Warning);

    // Cancel in the wrong-folder alert: nothing is reported.
    outcomes.clear();
    panels = 0;
    int alerts = 0;
    presenter->setAlertHandler([&](platform::Alert&) {
        return ++alerts == 1 ? platform::ModalResponses::alertFirstButton : platform::ModalResponses::alertSecondButton;
    });
    PZAppleScript::installScripts({ "echo.scpt" }, [&](bool outcome) { outcomes.push_back(outcome); });
    loop().runUntilIdle();
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(PZAppleScriptTest, RefusedNamesInstallNothing)
{
    sandbox();
    presenter->answerPanelsWith({ folderURL() });
    const QString outside = QFileInfo(folder).path() + "/greet.scpt";
    for (const QStringList& names :
        { QStringList { "" }, QStringList { ".." }, QStringList { "../greet.scpt" }, QStringList { "." } }) {
        std::vector<bool> outcomes;
        PZAppleScript::installScriptsWithoutAsking(names, [&](bool outcome) { outcomes.push_back(outcome); });
        loop().runUntilIdle();
        EXPECT_EQ(outcomes, std::vector<bool> { false }) << names.first().toStdString();
        // The folder and what lies beside it stay.
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_FALSE(QFileInfo::exists(outside));
    }
}

TEST_F(PZAppleScriptTest, InstallThenRun)
{
    sandbox();
    presenter->answerPanelsWith({ folderURL() });
    ScriptRun run;
    PZAppleScript::runScript("greet", QString("there"), QVariantList {}, run.completion());
    settle();
    ASSERT_EQ(run.calls, 1);
    EXPECT_TRUE(run.onMain);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->stringValue(), "hello there");
    EXPECT_EQ(presenter->alerts().size(), 1u);
    EXPECT_EQ(presenter->panels().size(), 1u);

    // Installed now: the task runs at once, without asking.
    ScriptRun again;
    PZAppleScript::runScript("greet.scpt", QString("again"), std::nullopt, again.completion());
    settle();
    EXPECT_EQ(again.result->stringValue(), "hello again");
    EXPECT_EQ(presenter->alerts().size(), 1u);

    // Its failure arrives as the task's error.
    ScriptRun failing;
    presenter->answerAlertsWithButton(0);
    PZAppleScript::runScript("fail", QString("go"), std::nullopt, failing.completion());
    settle();
    ASSERT_EQ(failing.calls, 1);
    EXPECT_EQ(failing.error->code(), 3);
}

TEST_F(PZAppleScriptTest, SandboxedRunsThatEndEarly)
{
    sandbox();
    // Declined prompt: the run ends without its completion.
    presenter->answerAlertsWithButton(1);
    ScriptRun declined;
    PZAppleScript::runScript("greet", QString("x"), std::nullopt, declined.completion());
    settle();
    EXPECT_EQ(declined.calls, 0);
    // Failed install: no run, and the failure twice, the second message above the first.
    makeKeyHost();
    presenter->answerAlertsWithButton(0);
    presenter->answerPanelsWith({});
    ScriptRun failed;
    stdoutOf([&] {
        PZAppleScript::runScript("greet", QString("x"), std::nullopt, failed.completion());
        settle();
    });
    EXPECT_EQ(failed.calls, 0);
    EXPECT_EQ(shownHuds(), (QStringList { "-Install failed", "-Install failed" }));
    advance(1.1);
    // Present but not executable: no task, a line, no completion.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile plain(folder + "/plain.scpt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ScriptRun noTask;
    const std::string out = stdoutOf([&] {
        PZAppleScript::runScript("plain", QString("x"), std::nullopt, noTask.completion());
        settle();
    });
    EXPECT_EQ(out.rfind("Create apple script task error: ", 0), 0u) << out;
    EXPECT_EQ(noTask.calls, 0);
    EXPECT_EQ(shownHuds(), QStringList { "-Script task creation failed" });
    // An empty handler runs the task without an event.
    ASSERT_TRUE(QFile::copy(resources + "/greet.scpt", folder + "/greet.scpt"));
    ScriptRun bare;
    PZAppleScript::runScript("greet", QString(""), std::nullopt, bare.completion());
    settle();
    ASSERT_EQ(bare.calls, 1);
    EXPECT_EQ(bare.result->stringValue(), "hello ");
}

} // namespace
