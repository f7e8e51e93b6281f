#include "PZKit/Foundation/InstalledApplications.h"

#include "ManualClock.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::RunningApplication;
using platform::RunningApplicationRef;

// A workspace whose answers each test sets.
class FakeWorkspace final : public platform::Workspace {
public:
    QList<RunningApplicationRef> running;
    QMap<QString, QList<QUrl>> locations;
    QMap<QString, QUrl> singleLocation;
    QStringList launchable;
    QStringList launched;
    bool launchByIdentifierResult = true;
    QList<quint32> launchOptions;
    QList<platform::OpenConfiguration> openings;
    bool openingSucceeds = true;

    QList<RunningApplicationRef> runningApplications() const override { return running; }
    RunningApplicationRef currentApplication() const override { return nullptr; }
    bool openURL(const QUrl&) override { return false; }
    QList<QUrl> URLsForApplicationsWithBundleIdentifier(const QString& id) const override
    {
        return locations.value(id);
    }
    std::optional<QUrl> URLForApplicationWithBundleIdentifier(const QString& id) const override
    {
        return singleLocation.contains(id) ? std::optional<QUrl>(singleLocation.value(id)) : std::nullopt;
    }
    bool launchApplication(const QString& name) override
    {
        launched << name;
        return launchable.contains(name);
    }
    void openApplicationAtURL(
        const QUrl&, const platform::OpenConfiguration& configuration, OpenCompletion completion) override
    {
        openings << configuration;
        const bool succeeds = openingSucceeds;
        platform::RunLoop::main().post([completion, succeeds] {
            if (succeeds) {
                completion(std::make_shared<RunningApplication>(RunningApplication::Description {}), std::nullopt);
            } else {
                completion(nullptr, QStringLiteral("failed"));
            }
        });
    }
    bool launchAppWithBundleIdentifier(const QString&, quint32 options) override
    {
        launchOptions << options;
        return launchByIdentifierResult;
    }
    void activateFileViewerSelectingURLs(const QList<QUrl>&) override { }
    bool selectFile(const QString&, const QString&) override { return false; }
};

RunningApplicationRef runningApp(const QString& id, const QString& name)
{
    RunningApplication::Description d;
    d.bundleIdentifier = id;
    d.localizedName = name;
    return std::make_shared<RunningApplication>(d);
}

class InstalledApplicationsTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        savedVersion = platform::ProcessInfo::shared().operatingSystemVersion();
        platform::Workspace::install(&workspace);
    }
    void TearDown() override
    {
        platform::Workspace::install(nullptr);
        platform::ProcessInfo::shared().setOperatingSystemVersion(savedVersion);
        ManualClockTest::TearDown();
    }

    // An application bundle on disk with the given information entries.
    QUrl makeBundle(const QString& relative, const QVariantMap& info)
    {
        const QString root = dir.path() + "/" + relative;
        EXPECT_TRUE(QDir().mkpath(root + "/Contents"));
        EXPECT_TRUE(platform::PropertyList::write(root + "/Contents/Info.plist", info));
        return QUrl::fromLocalFile(root);
    }
    QUrl makeApp(const QString& relative, const QString& version)
    {
        return makeBundle(relative, { { "CFBundleShortVersionString", version } });
    }
    void setVersion(qint64 major) { platform::ProcessInfo::shared().setOperatingSystemVersion({ major, 0, 0 }); }

    QTemporaryDir dir;
    FakeWorkspace workspace;
    platform::OperatingSystemVersion savedVersion;
};

TEST_F(InstalledApplicationsTest, ApplicationURLOrdersInstalledCopies)
{
    const QUrl v19 = makeApp("a/X.app", "1.9");
    const QUrl v110 = makeApp("b/X.app", "1.10");
    const QUrl noVersion = makeBundle("c/X.app", { { "CFBundleShortVersionString", 3 } });
    const QUrl v2 = makeApp("d/X.app", "2.0");
    const QUrl xcode = makeApp("Library/Developer/Xcode/DerivedData/X.app", "9.0");
    // Nothing exists there; its version counts as "0", yet its place wins.
    const QUrl applications = QUrl::fromLocalFile("/Applications/Velmo Test Nowhere.app");
    const struct {
        const char* label;
        QList<QUrl> listed;
        std::optional<QUrl> expected;
    } cases[] = {
        { "1.10 above 1.9", { v19, v110 }, v110 },
        { "a missing version is 0", { noVersion, v19 }, v19 },
        { "/Applications wins", { v2, applications }, applications },
        { "Xcode builds are skipped", { xcode, v19 }, v19 },
        { "only Xcode builds", { xcode }, std::nullopt },
        { "none listed", {}, std::nullopt },
    };
    setVersion(14);
    for (const auto& c : cases) {
        workspace.locations["x.id"] = c.listed;
        EXPECT_EQ(pz::applicationURL("x.id"), c.expected) << c.label;
    }
}

TEST_F(InstalledApplicationsTest, BeforeMacOS12TheOneLocationIsTaken)
{
    const QUrl v19 = makeApp("a/X.app", "1.9");
    const QUrl v110 = makeApp("b/X.app", "1.10");
    const QUrl xcode = makeApp("Library/Developer/Xcode/X.app", "9.0");
    workspace.locations["x.id"] = { v110 };
    setVersion(11);
    workspace.singleLocation["x.id"] = v19;
    EXPECT_EQ(pz::applicationURL("x.id"), v19);
    workspace.singleLocation["x.id"] = xcode;
    EXPECT_EQ(pz::applicationURL("x.id"), std::nullopt);
    workspace.singleLocation.remove("x.id");
    EXPECT_EQ(pz::applicationURL("x.id"), std::nullopt);
}

TEST_F(InstalledApplicationsTest, VersionsAndInformation)
{
    const QUrl app = makeBundle("X.app", { { "CFBundleShortVersionString", "1.2" }, { "Extra", "e" }, { "N", 4 } });
    workspace.locations["x.id"] = { app };
    EXPECT_TRUE(pz::isApplicationInstalled("x.id"));
    EXPECT_EQ(pz::applicationVersion("x.id"), "1.2");
    EXPECT_EQ(pz::applicationInfoValue("Extra", "x.id"), "e");
    EXPECT_EQ(pz::applicationInfoValue("N", "x.id"), std::nullopt);
    EXPECT_EQ(pz::bundleVersion(app), "1.2");
    EXPECT_EQ(pz::bundleInfoText(QUrl::fromLocalFile(dir.path() + "/None.app"), "Extra"), std::nullopt);
    EXPECT_FALSE(pz::isApplicationInstalled("y.id"));
    EXPECT_EQ(pz::applicationVersion("y.id"), std::nullopt);
    workspace.locations["z.id"] = { QUrl::fromLocalFile("/Applications/Velmo Test Nowhere.app") };
    EXPECT_FALSE(pz::isApplicationInstalled("z.id"));
}

TEST_F(InstalledApplicationsTest, RunningAndLaunchingByName)
{
    workspace.running = { runningApp("a.id", "Alpha") };
    EXPECT_TRUE(pz::isApplicationRunning("a.id"));
    EXPECT_FALSE(pz::isApplicationRunning("b.id"));

    int calls = 0;
    pz::launchApplication("Alpha", 0, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(workspace.launched.isEmpty());

    pz::launchApplication("Alpha", 0.5, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    advance(0.5);
    EXPECT_EQ(calls, 2);

    workspace.launchable = { "Beta" };
    pz::launchApplication("Beta", 0, [&] { ++calls; });
    EXPECT_EQ(calls, 3);
    pz::launchApplication("Gamma", 0, [&] { ++calls; });
    advance(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(workspace.launched, QStringList({ "Beta", "Gamma" }));
}

TEST_F(InstalledApplicationsTest, OpeningByBundleIdentifier)
{
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    setVersion(14);
    workspace.running = { runningApp("a.id", "Alpha") };
    pz::openApplication("a.id", std::nullopt, true, record);
    EXPECT_EQ(results, std::vector<bool>({ true }));
    EXPECT_TRUE(workspace.openings.isEmpty());

    pz::openApplication("missing.id", std::nullopt, true, record);
    EXPECT_EQ(results, std::vector<bool>({ true, false }));

    workspace.singleLocation["b.id"] = QUrl::fromLocalFile("/opt/B.app");
    pz::openApplication("b.id", QStringList { "-x" }, false, record);
    EXPECT_EQ(results.size(), 2u);
    loop().runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>({ true, false, true }));
    ASSERT_EQ(workspace.openings.size(), 1);
    EXPECT_FALSE(workspace.openings[0].activates);
    EXPECT_EQ(workspace.openings[0].arguments, QStringList({ "-x" }));

    workspace.openingSucceeds = false;
    pz::openApplication("b.id", std::nullopt, true, record);
    loop().runUntilIdle();
    EXPECT_EQ(results.back(), false);
    EXPECT_TRUE(workspace.openings.last().arguments.isEmpty());

    setVersion(10);
    workspace.launchByIdentifierResult = false;
    pz::openApplication("b.id", std::nullopt, false, record);
    workspace.launchByIdentifierResult = true;
    pz::openApplication("b.id", std::nullopt, true, record);
    EXPECT_EQ(workspace.launchOptions, QList<quint32>({ 512, 65536 }));
    EXPECT_EQ(results, std::vector<bool>({ true, false, true, false, false, true }));
}

} // namespace
