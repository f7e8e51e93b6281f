#include "PZKit/Services/AppEnvironment.h"

#include "SigningFixture.h"

#include "PZKit/Foundation/PZLog.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::SystemLog;
using pz::AppEnvironment;

class AppEnvironmentTest : public testsupport::SigningFixture {
protected:
    void SetUp() override
    {
        SigningFixture::SetUp();
        platform::ToolPaths::shared().setToolsDirectory(helpers);
        SystemLog::setCapture([this](const SystemLog::Entry& entry) {
            std::lock_guard lock(mutex_);
            lines << entry.message;
        });
        pz::setLogEnabled(true);
        AppEnvironment::resetForTesting();
    }
    void TearDown() override
    {
        AppEnvironment::resetForTesting();
        pz::setLogEnabled(false);
        SystemLog::setCapture({});
        platform::ToolPaths::shared().removeAllOverrides();
        platform::ToolPaths::shared().setToolsDirectory(std::nullopt);
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
        SigningFixture::TearDown();
    }

    QStringList logged()
    {
        std::lock_guard lock(mutex_);
        return lines;
    }

private:
    std::mutex mutex_;
    QStringList lines;
};

TEST_F(AppEnvironmentTest, RawValues)
{
    const struct {
        AppEnvironment::Case value;
        const char* raw;
    } cases[] = {
        { AppEnvironment::appStore, "App store" },
        { AppEnvironment::testFlight, "TestFlight" },
        { AppEnvironment::developerID, "Developer ID" },
        { AppEnvironment::adHoc, "Ad Hoc" },
        { AppEnvironment::development, "Development" },
        { AppEnvironment::other, "Other" },
    };
    QSet<AppEnvironment> all;
    for (const auto& c : cases) {
        EXPECT_EQ(AppEnvironment(c.value).rawValue(), c.raw);
        EXPECT_EQ(AppEnvironment::fromRawValue(c.raw), AppEnvironment(c.value));
        all.insert(c.value);
    }
    EXPECT_EQ(all.size(), 6);
    for (const char* refused : { "app store", "App Store", " Other", "Other ", "", "adhoc" }) {
        EXPECT_FALSE(AppEnvironment::fromRawValue(refused)) << refused;
    }
}

TEST_F(AppEnvironmentTest, TheLastAuthorityLineThatMatchesDecides)
{
    const struct {
        const char* output;
        AppEnvironment expected;
    } cases[] = {
        { "Authority=Developer ID Application: A (T)\nAuthority=Developer ID Certification Authority\n"
          "Authority=Apple Root CA",
            AppEnvironment::developerID },
        { "Authority=Apple Development: a@b (T)\nAuthority=Apple Worldwide Developer Relations Certification Authority",
            AppEnvironment::development },
        { "Authority=Apple Mac OS Application Signing\nAuthority=Apple Root CA", AppEnvironment::appStore },
        { "Authority=TestFlight Beta Distribution", AppEnvironment::testFlight },
        { "Authority=Apple Distribution: A (T)", AppEnvironment::adHoc },
        { "Authority=Apple Development: x\nAuthority=Apple Distribution: y", AppEnvironment::adHoc },
        // Exact names for the store and TestFlight; prefixes for the others.
        { "Authority=Apple Mac OS Application Signing 2", AppEnvironment::other },
        { "Authority=Developer ID Application", AppEnvironment::developerID },
        // The part after the last "="; a line without "=" is compared whole.
        { "Authority=x=Apple Distribution: z", AppEnvironment::adHoc },
        { "AuthorityApple Development", AppEnvironment::other },
        { " Authority=Apple Development: indented", AppEnvironment::other },
        { "Identifier=x\nSignature=adhoc", AppEnvironment::other },
        { "", AppEnvironment::other },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppEnvironment::channelFromOutput(c.output), c.expected) << c.output;
    }
}

TEST_F(AppEnvironmentTest, BundlesSignedPerChannel)
{
    const struct {
        const char* name;
        QStringList chain;
        AppEnvironment expected;
    } cases[] = {
        { "Store", { "Apple Root CA", "Apple Mac OS Application Signing" }, AppEnvironment::appStore },
        { "Flight",
            { "Apple Root CA", "Apple Worldwide Developer Relations Certification Authority",
                "TestFlight Beta Distribution" },
            AppEnvironment::testFlight },
        { "DevID",
            { "Apple Root CA", "Developer ID Certification Authority",
                "Developer ID Application: Velmo Test (Q7M2RX5T9B)" },
            AppEnvironment::developerID },
        { "Dist",
            { "Apple Root CA", "Apple Worldwide Developer Relations Certification Authority",
                "Apple Distribution: Velmo Test (Q7M2RX5T9B)" },
            AppEnvironment::adHoc },
        { "Dev",
            { "Apple Root CA", "Apple Worldwide Developer Relations Certification Authority",
                "Apple Development: dev@example.com (ABCDE12345)" },
            AppEnvironment::development },
        { "Self", { "Velmo Test Signer" }, AppEnvironment::other },
    };
    for (const auto& c : cases) {
        const QString path = bundle(c.name);
        ASSERT_TRUE(sign(path, c.chain, "Q7M2RX5T9B")) << c.name;
        const int before = int(logged().size());
        EXPECT_EQ(AppEnvironment::detect(path), c.expected) << c.name;
        const QStringList lines = logged().mid(before);
        EXPECT_EQ(lines, QStringList { "当前App的运行环境为：" + c.expected.rawValue() }) << c.name;
    }
}

TEST_F(AppEnvironmentTest, TheToolPrintsTheChainLeafFirst)
{
    const QString path = bundle("Chain");
    ASSERT_TRUE(sign(path,
        { "Apple Root CA", "Developer ID Certification Authority",
            "Developer ID Application: Velmo Test (Q7M2RX5T9B)" },
        "Q7M2RX5T9B"));
    QProcess process;
    process.start(helpers + "/codesign", { "-dv", "--verbose=4", path });
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    QStringList authorities;
    const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith("Authority=")) {
            authorities << line;
        }
    }
    EXPECT_EQ(authorities,
        (QStringList { "Authority=Developer ID Application: Velmo Test (Q7M2RX5T9B)",
            "Authority=Developer ID Certification Authority", "Authority=Apple Root CA" }));
    EXPECT_TRUE(lines.contains("Identifier=com.example.Chain"));
    EXPECT_TRUE(lines.contains("TeamIdentifier=Q7M2RX5T9B"));
    EXPECT_TRUE(lines.contains("Executable=" + path + "/Contents/MacOS/Chain"));
}

TEST_F(AppEnvironmentTest, AHomeMadeAuthorityGivesOther)
{
    const QString genuine = bundle("Genuine");
    ASSERT_TRUE(sign(genuine,
        { "Apple Root CA", "Developer ID Certification Authority",
            "Developer ID Application: Velmo Test (Q7M2RX5T9B)" }));
    // A root of the same name, not in the trust store.
    const QString forged = bundle("Forged");
    ASSERT_TRUE(sign(forged,
        { "Apple Root CA", "Developer ID Certification Authority", "Developer ID Application: Mallory (M4LL0RY000)" },
        {}, false));
    EXPECT_EQ(AppEnvironment::detect(forged), AppEnvironment::other);
    EXPECT_EQ(logged(), QStringList { "Get AppRunningEnvironment error: " + forged + ": CSSMERR_TP_NOT_TRUSTED" });
    EXPECT_EQ(AppEnvironment::detect(genuine), AppEnvironment::developerID);
}

TEST_F(AppEnvironmentTest, AnAlteredBundleFailsItsSignature)
{
    const QString path = bundle("Altered");
    ASSERT_TRUE(sign(path, { "Apple Root CA", "Apple Development: dev@example.com (ABCDE12345)" }));
    QFile strings(path + "/Contents/Resources/en.lproj/Localizable.strings");
    ASSERT_TRUE(strings.open(QIODevice::Append));
    strings.write("\"c\" = \"d\";\n");
    strings.close();
    EXPECT_EQ(AppEnvironment::detect(path), AppEnvironment::other);
    EXPECT_EQ(logged(),
        QStringList { "Get AppRunningEnvironment error: " + path + ": a sealed resource is missing or invalid" });

    // A changed signature over an unchanged bundle.
    const QString second = bundle("Tampered");
    ASSERT_TRUE(sign(second, { "Apple Root CA", "Apple Development: dev@example.com (ABCDE12345)" }));
    QFile signature(second + "/Contents/_CodeSignature/CodeSignature");
    ASSERT_TRUE(signature.open(QIODevice::ReadWrite));
    QByteArray bytes = signature.readAll();
    bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x55);
    signature.seek(0);
    signature.write(bytes);
    signature.close();
    EXPECT_EQ(AppEnvironment::detect(second), AppEnvironment::other);
    EXPECT_TRUE(logged().last().endsWith(": invalid signature (code or signature have been modified)"))
        << logged().last().toStdString();
}

TEST_F(AppEnvironmentTest, TheUnsignedToolBundle)
{
    EXPECT_EQ(AppEnvironment::detect(VELMO_BUNDLE_DIR), AppEnvironment::other);
    // One error line and no closing line.
    EXPECT_EQ(logged(),
        QStringList { "Get AppRunningEnvironment error: " VELMO_BUNDLE_DIR ": code object is not signed at all" });
}

TEST_F(AppEnvironmentTest, NoAuthorityLinesGiveOtherWithTheClosingLine)
{
    const QString path = bundle("AdHoc");
    ASSERT_TRUE(sign(path, {}));
    EXPECT_EQ(AppEnvironment::detect(path), AppEnvironment::other);
    EXPECT_EQ(logged(), QStringList { "当前App的运行环境为：Other" });
}

TEST_F(AppEnvironmentTest, AMissingToolGivesOtherWithBothLines)
{
    platform::ToolPaths::shared().setOverride("/usr/bin/codesign", root + "/no-codesign");
    EXPECT_EQ(AppEnvironment::detect(bundle("Any")), AppEnvironment::other);
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Get AppRunningEnvironment error: "));
    EXPECT_GT(lines[0].size(), QString("Get AppRunningEnvironment error: ").size());
    EXPECT_EQ(lines[1], "当前App的运行环境为：Other");
    // Nothing is logged while the logger is off.
    pz::setLogEnabled(false);
    AppEnvironment::detect(bundle("Quiet"));
    EXPECT_EQ(logged().size(), 2);
}

// A signing tool that never answers is stopped at the time limit: a failed check, one error line and no
// closing line. The wait is the limit given, a few tenths of a second.
TEST_F(AppEnvironmentTest, ASigningToolThatNeverEndsIsAFailedCheck)
{
    const QString stalled = root + "/stalled-codesign";
    QFile script(stalled);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/zsh\nprint -n 'Authority=Apple Development'\nexec sleep 600\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    platform::ToolPaths::shared().setOverride("/usr/bin/codesign", stalled);
    EXPECT_EQ(AppEnvironment::detect(bundle("Stalled"), 0.3), AppEnvironment::other);
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Get AppRunningEnvironment error: "));
}

TEST_F(AppEnvironmentTest, ConcurrentFirstUseRunsTheToolOnce)
{
    const QString path = bundle("Once");
    ASSERT_TRUE(sign(path, { "Apple Root CA", "TestFlight Beta Distribution" }));
    const auto saved = platform::Bundle::main();
    platform::Bundle::setMain(platform::Bundle::atPath(path));
    // The tool through a script that counts its runs.
    const QString counter = root + "/runs";
    const QString wrapper = root + "/counting-codesign";
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/zsh\nprint run >> '" + counter.toUtf8() + "'\nexec '" + helpers.toUtf8() + "/codesign' \"$@\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    platform::ToolPaths::shared().setOverride("/usr/bin/codesign", wrapper);

    std::vector<AppEnvironment> results(8, AppEnvironment::other);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = AppEnvironment::current(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const AppEnvironment& result : results) {
        EXPECT_EQ(result, AppEnvironment::testFlight);
    }
    EXPECT_TRUE(AppEnvironment::isTestBuild());
    EXPECT_EQ(AppEnvironment::current(), AppEnvironment::testFlight);
    QFile runs(counter);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), "run\n");
    EXPECT_EQ(logged(), QStringList { "当前App的运行环境为：TestFlight" });
    platform::Bundle::setMain(saved);
}

TEST_F(AppEnvironmentTest, TestBuildsAndTheSandbox)
{
    const struct {
        QStringList chain;
        bool testBuild;
    } cases[] = {
        { { "Apple Root CA", "Apple Development: d (T)" }, true },
        { { "Apple Root CA", "TestFlight Beta Distribution" }, true },
        { { "Apple Root CA", "Apple Distribution: d (T)" }, false },
        { { "Apple Root CA", "Developer ID Application: d (T)" }, false },
        { { "Apple Root CA", "Apple Mac OS Application Signing" }, false },
    };
    const auto saved = platform::Bundle::main();
    int index = 0;
    for (const auto& c : cases) {
        const QString path = bundle(QString("Build%1").arg(index++));
        ASSERT_TRUE(sign(path, c.chain));
        platform::Bundle::setMain(platform::Bundle::atPath(path));
        AppEnvironment::resetForTesting();
        EXPECT_EQ(AppEnvironment::isTestBuild(), c.testBuild) << c.chain.last().toStdString();
    }
    platform::Bundle::setMain(saved);

    EXPECT_FALSE(AppEnvironment::isSandboxed());
    // Kept from the first use.
    qputenv("APP_SANDBOX_CONTAINER_ID", "");
    EXPECT_FALSE(AppEnvironment::isSandboxed());
    AppEnvironment::resetForTesting();
    EXPECT_TRUE(AppEnvironment::isSandboxed());
}

} // namespace
