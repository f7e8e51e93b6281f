/*
 * Tests the language service against a throwaway application bundle in a temporary directory.
 * SetUp builds Lang.app with seven .lproj folders, string tables for en and zh-Hans only, an
 * Info.plist and an executable script. That script writes its process id to a marker file when
 * launched. SetUp makes this bundle the main bundle, installs a scripted modal presenter that
 * answers alerts, and replaces real termination with a counter. Tests set AppleLanguages through
 * prefer, then check the language list, how the current language is resolved, how the preference
 * is written, and the restart alert. A relaunch is seen only through the marker file and the
 * counter. TearDown undoes each global change so later tests see the saved main bundle and no
 * AppleLanguages key.
 */
#include "PZKit/Services/PZLanguage.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ToolPaths.h"
#include "Platform/Foundation/UserDefaults.h"

#include "CapturedOutput.h"
#include "ManualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

using pz::LanguageType;
using pz::PZLanguage;

using testsupport::stdoutOf;

class PZLanguageTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // The canonical form resolves any symbolic links in the temporary path; the bundle and
        // marker paths are both built from it.
        root = QFileInfo(dir_.path()).canonicalFilePath();
        bundlePath = root + "/Lang.app";
        marker = root + "/started";
        const QString contents = bundlePath + "/Contents";
        ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
        // Some folders have no string table (pt-BR, it, ja, de). pt-BR and it are localisations
        // the bundle has but that match no listed language type, which the current-language test
        // relies on.
        for (const char* language : { "en", "zh-Hans", "pt-BR", "pt-PT", "it", "ja", "de" }) {
            ASSERT_TRUE(QDir().mkpath(contents + "/Resources/" + language + ".lproj"));
        }
        // Only the en table maps "Restart". The restart alert's first button therefore reads
        // "Restart Now", while "Cancel" falls back to its own key.
        write(contents + "/Resources/en.lproj/PZLanguage.strings",
            "\"Follow The System\" = \"Follow the System\";\n"
            "\"Restart\" = \"Restart Now\";\n");
        write(contents + "/Resources/zh-Hans.lproj/PZLanguage.strings", "\"Follow The System\" = \"跟随系统\";\n");
        // CFBundleExecutable names the script as the program that a relaunch of this bundle
        // starts.
        ASSERT_TRUE(platform::PropertyList::write(contents + "/Info.plist",
            QVariantMap { { "CFBundleIdentifier", "com.example.Lang" }, { "CFBundleExecutable", "Marker" } }));
        // The new instance leaves a marker.
        write(contents + "/MacOS/Marker", "#!/bin/zsh\nprint -r -- $$ > '" + marker.toUtf8() + "'\n");
        // The script needs owner-execute permission, or launching the bundle cannot run it.
        QFile::setPermissions(
            contents + "/MacOS/Marker", QFile::permissions(contents + "/MacOS/Marker") | QFileDevice::ExeOwner);
        // The real main bundle is kept so that TearDown can put it back; every test in between
        // sees Lang.app as the main bundle.
        saved_ = platform::Bundle::main();
        platform::Bundle::setMain(platform::Bundle::atPath(bundlePath));
        // Helper tools come from the build's bundle; ToolPaths is also where the launch-failure
        // test overrides a single tool.
        platform::ToolPaths::shared().setToolsDirectory(QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers"));
        presenter = &platform::ScriptedModalPresenter::install();
        // The hook stands in for quitting, so a restart leaves this test process running and only
        // bumps the counter.
        platform::Application::setTerminateHook([this] { ++terminations; });
        // Each test starts with no AppleLanguages key, which is the follow-the-system state.
        prefer({});
    }
    void TearDown() override
    {
        // Teardown reverses SetUp's global changes so they do not leak into later test suites.
        platform::Application::setTerminateHook({});
        platform::ModalPresenter::setShared(nullptr);
        platform::ToolPaths::shared().removeAllOverrides();
        platform::ToolPaths::shared().setToolsDirectory(std::nullopt);
        defaults().removeObjectForKey("AppleLanguages");
        platform::Bundle::setMain(saved_);
        ManualClockTest::TearDown();
    }

    // A fatal ASSERT in this void helper returns only from the helper, not from the calling test.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    // An empty list removes the key instead of storing an empty array.
    static void prefer(const QStringList& languages)
    {
        if (languages.isEmpty()) {
            defaults().removeObjectForKey("AppleLanguages");
        } else {
            defaults().setObject(languages, "AppleLanguages");
        }
    }
    // Polls for up to 20 seconds. It checks for a non-zero size rather than existence, because the
    // shell creates the file before it writes the pid.
    bool markerAppears() const
    {
        QDeadlineTimer deadline(20000);
        // Yielding and processing events lets the launched process and any queued work move
        // forward while the test waits.
        while (!QFileInfo(marker).size() && !deadline.hasExpired()) {
            QThread::yieldCurrentThread();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return QFileInfo(marker).size() > 0;
    }

    platform::ScriptedModalPresenter* presenter = nullptr;
    QString root;
    QString bundlePath;
    QString marker;
    int terminations = 0;

private:
    // The temporary directory and everything in it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> saved_;
};

TEST_F(PZLanguageTest, RawValues)
{
    // Every raw value 0 to 9 round-trips through the enum. Values on either side of that range,
    // including ones past a byte, give no type.
    for (int raw = 0; raw <= 9; ++raw) {
        const auto type = pz::languageTypeFromRawValue(raw);
        ASSERT_TRUE(type);
        EXPECT_EQ(pz::rawValue(*type), raw);
    }
    for (const int raw : { -1, 10, 255, 256 }) {
        EXPECT_FALSE(pz::languageTypeFromRawValue(raw)) << raw;
    }
}

TEST_F(PZLanguageTest, TheTenLanguagesInRawOrder)
{
    // With en preferred, the follow-the-system row takes its title from the en table ("Follow the
    // System") rather than the key ("Follow The System").
    prefer({ "en" });
    const QList<pz::PZLanguageModel> models = PZLanguage::languages();
    const struct {
        const char* code;
        const char* title;
    } rows[] = {
        { "", "Follow the System" },
        { "zh-Hans", "简体中文" },
        { "zh-Hant", "繁體中文" },
        { "en", "English" },
        { "ja", "日本語" },
        { "ko", "한국어" },
        { "fr", "Français" },
        { "es", "Español" },
        { "pt-PT", "Português" },
        { "de", "Deutsch" },
    };
    // Row i has raw value i. The follow-the-system row has an empty code, and languageCode gives
    // the same code as the model.
    ASSERT_EQ(models.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pz::rawValue(models[i].languageType()), i);
        EXPECT_EQ(models[i].code(), QString::fromUtf8(rows[i].code));
        EXPECT_EQ(models[i].title(), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(PZLanguage::languageCode(models[i].languageType()), QString::fromUtf8(rows[i].code));
    }
}

TEST_F(PZLanguageTest, TheFollowSystemTitleIsLookedUpWhenTheModelIsMade)
{
    prefer({ "en" });
    // The title is fixed when the model is built. Switching the preference to zh-Hans afterwards
    // leaves `english` unchanged.
    const pz::PZLanguageModel english(LanguageType::followSystem);
    prefer({ "zh-Hans" });
    const pz::PZLanguageModel chinese(LanguageType::followSystem);
    EXPECT_EQ(english.title(), "Follow the System");
    EXPECT_EQ(chinese.title(), "跟随系统");
    // The others are always in their own language.
    EXPECT_EQ(pz::PZLanguageModel(LanguageType::german).title(), "Deutsch");
    // The three setters are independent: changing the type to french afterwards keeps the title
    // and code set before it.
    pz::PZLanguageModel model(LanguageType::english);
    model.setTitle("E");
    model.setCode("en-GB");
    model.setLanguageType(LanguageType::french);
    EXPECT_EQ(model.title(), "E");
    EXPECT_EQ(model.code(), "en-GB");
    EXPECT_EQ(model.languageType(), LanguageType::french);
}

TEST_F(PZLanguageTest, TheCurrentLanguageIsTheFirstPreferredLocalisation)
{
    const struct {
        QStringList preferred;
        LanguageType expected;
    } cases[] = {
        { { "en" }, LanguageType::english },
        { { "zh-Hans-CN", "en" }, LanguageType::simplifiedChinese },
        { { "pt-PT" }, LanguageType::portuguese },
        { { "de-DE" }, LanguageType::german },
        // Only "pt-PT" is listed.
        { { "pt-BR", "en" }, LanguageType::followSystem },
        { { "it", "en" }, LanguageType::followSystem },
    };
    // Trace: "zh-Hans-CN" matches the zh-Hans folder, giving simplifiedChinese. "pt-BR" has a
    // folder but no language type, so the result is followSystem even though "en" comes next.
    for (const auto& c : cases) {
        prefer(c.preferred);
        EXPECT_EQ(PZLanguage::currentLanguageType(), c.expected) << c.preferred.first().toStdString();
    }
}

TEST_F(PZLanguageTest, ChangingWritesTheLanguagePreference)
{
    // Passing false skips the restart prompt; the preference becomes the one-element list
    // ["pt-PT"].
    PZLanguage::changeLanguage(LanguageType::portuguese, false);
    EXPECT_EQ(defaults().objectForKey("AppleLanguages"), QVariant(QVariantList { "pt-PT" }));
    EXPECT_EQ(PZLanguage::currentLanguageType(), LanguageType::portuguese);
    // followSystem removes the key from the application's persistent domain instead of writing an
    // empty code.
    PZLanguage::changeLanguage(LanguageType::followSystem, false);
    EXPECT_FALSE(platform::UserDefaults::persistentDomainForName("com.example.Lang").contains("AppleLanguages"));
    EXPECT_TRUE(presenter->alerts().empty());

    // By model: the model's own code; nothing at all for the type already in use.
    pz::PZLanguageModel custom(LanguageType::english);
    custom.setCode("en-AU");
    // The chosen type equals the current one (english), so nothing is written and no alert is
    // shown.
    PZLanguage::changeLanguage(custom, LanguageType::english);
    EXPECT_FALSE(defaults().objectForKey("AppleLanguages").isValid());
    EXPECT_TRUE(presenter->alerts().empty());
    // Button 1 is Cancel. The write still happens; only the restart is declined.
    presenter->answerAlertsWithButton(1);
    PZLanguage::changeLanguage(custom, LanguageType::german);
    EXPECT_EQ(defaults().objectForKey("AppleLanguages"), QVariant(QVariantList { "en-AU" }));
    // Exactly one alert was shown, for the change to german, and the model's own code "en-AU" was
    // written rather than the type's default code.
    ASSERT_EQ(presenter->alerts().size(), 1u);
    // The write is on disk, for the next start.
    EXPECT_EQ(platform::PropertyList::read(defaults().filePath()).toMap().value("AppleLanguages"),
        QVariant(QVariantList { "en-AU" }));
}

TEST_F(PZLanguageTest, CancelKeepsTheApplicationRunning)
{
    // The callback reports false for Cancel, and neither a termination nor a relaunch follows.
    presenter->answerAlertsWithButton(1);
    std::vector<bool> answers;
    PZLanguage::changeLanguage(LanguageType::japanese, true, [&](bool restart) { answers.push_back(restart); });
    EXPECT_EQ(answers, std::vector<bool> { false });
    ASSERT_EQ(presenter->alerts().size(), 1u);
    const auto& alert = presenter->alerts().front().alert;
    EXPECT_EQ(alert.alertStyle(), platform::AlertStyle::Warning);
    EXPECT_EQ(alert.messageText(), "Kind tips");
    EXPECT_EQ(alert.informativeText(), "Restart app tips");
    // From the table where it has the key, else the key itself.
    EXPECT_EQ(alert.buttonTitles(), (QStringList { "Restart Now", "Cancel" }));
    EXPECT_EQ(terminations, 0);
    // No marker file means the bundle's executable was never launched.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(PZLanguageTest, RestartStartsANewInstanceThenTerminates)
{
    // Button 0 is "Restart Now".
    presenter->answerAlertsWithButton(0);
    int terminationsAtAnswer = -1;
    std::vector<bool> answers;
    PZLanguage::restartApp([&](bool restart) {
        answers.push_back(restart);
        terminationsAtAnswer = terminations;
    });
    EXPECT_EQ(answers, std::vector<bool> { true });
    // The callback runs before the terminate hook, so the counter is still 0 when it answers true.
    EXPECT_EQ(terminationsAtAnswer, 0);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(markerAppears());
}

TEST_F(PZLanguageTest, TheNewInstanceStartsInTheChosenLanguage)
{
    // A real application of the kit in place of the marker script: what it finds at its start is what the
    // restart was for.
    const QString executable = bundlePath + "/Contents/MacOS/Marker";
    ASSERT_TRUE(QFile::remove(executable));
    // The probe prints the raw value of the current language and the follow-the-system title, one
    // per line, into the marker.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_TEST_HELPER_DIR "/language-probe"), executable));
    presenter->answerAlertsWithButton(0);
    const struct {
        LanguageType chosen;
        QByteArray found;
    } cases[] = {
        // German has no table of its own: the development language's text.
        { LanguageType::german, "9\nFollow the System\n" },
        { LanguageType::simplifiedChinese, "1\n跟随系统\n" },
    };
    for (const auto& c : cases) {
        QFile::remove(marker);
        PZLanguage::changeLanguage(c.chosen, true);
        ASSERT_TRUE(markerAppears());
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Trace for german: raw value 9, and since de.lproj has no table, the title comes from the
        // en table.
        EXPECT_EQ(file.readAll(), c.found);
    }
    // One termination for each of the two restarts.
    EXPECT_EQ(terminations, 2);
}

TEST_F(PZLanguageTest, ALaunchFailureKeepsTheApplicationRunning)
{
    // Pointing /usr/bin/open at a missing path makes the relaunch fail.
    platform::ToolPaths::shared().setOverride("/usr/bin/open", root + "/no-such-open");
    presenter->answerAlertsWithButton(0);
    const std::string out = stdoutOf([&] { PZLanguage::restartApp(); });
    // The printed line starts with the fixed prefix, is longer than the prefix plus one character,
    // and the application does not terminate.
    EXPECT_EQ(out.rfind("重启app失败:", 0), 0u) << out;
    EXPECT_GT(out.size(), std::string("重启app失败:").size() + 1);
    EXPECT_EQ(terminations, 0);
}

} // namespace
