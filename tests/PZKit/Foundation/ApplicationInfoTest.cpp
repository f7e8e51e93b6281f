#include "PZKit/Foundation/ApplicationInfo.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationInfoTest, DisplayNameRule)
{
    const struct {
        QVariantMap localized;
        QVariantMap info;
        QString expected;
    } cases[] = {
        { {}, {}, "" },
        { {}, { { "CFBundleName", "Plain" } }, "Plain" },
        { { { "CFBundleName", "Loc" } }, { { "CFBundleName", "Plain" } }, "Loc" },
        { {}, { { "CFBundleDisplayName", "Shown" }, { "CFBundleName", "Plain" } }, "Shown" },
        { { { "CFBundleDisplayName", "LocShown" } }, { { "CFBundleDisplayName", "Shown" } }, "LocShown" },
        // A plain display name comes before any bundle name, localised or not.
        { { { "CFBundleName", "Loc" } }, { { "CFBundleDisplayName", "Shown" } }, "Shown" },
        // Values that are not text are passed over.
        { { { "CFBundleDisplayName", 7 } }, { { "CFBundleDisplayName", true }, { "CFBundleName", "Plain" } }, "Plain" },
        { {}, { { "CFBundleName", QVariantList { "x" } } }, "" },
        { {}, { { "CFBundleDisplayName", "" }, { "CFBundleName", "Plain" } }, "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pz::displayName(c.localized, c.info), c.expected) << c.expected.toStdString();
    }
}

TEST(ApplicationInfoTest, LocalisedDisplayNameOfABundleOnDisk)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/Thing.app";
    ASSERT_TRUE(QDir().mkpath(root + "/Contents/Resources/en.lproj"));
    ASSERT_TRUE(platform::PropertyList::write(root + "/Contents/Info.plist",
        QVariantMap { { "CFBundleDisplayName", "Thing" }, { "CFBundleName", "T" } },
        platform::PropertyList::Format::Xml));
    QFile strings(root + "/Contents/Resources/en.lproj/InfoPlist.strings");
    ASSERT_TRUE(strings.open(QIODevice::WriteOnly));
    strings.write("\"CFBundleDisplayName\" = \"Das Ding\";\n");
    strings.close();
    const auto bundle = platform::Bundle::atPath(root);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(pz::displayName(*bundle), "Das Ding");
}

// The process-wide values are read once, from the bundle around the executable: a small program run from
// bundles laid out here reports them.
TEST(ApplicationInfoTest, ProcessValuesComeFromTheMainBundle)
{
    const struct {
        const char* label;
        QVariantMap info;
        QStringList expected;
    } cases[] = {
        { "complete",
            { { "CFBundleIdentifier", "com.example.thing" }, { "CFBundleShortVersionString", "2.4.1" },
                { "CFBundleVersion", "318" }, { "CFBundleName", "Thing" } },
            { "version=2.4.1", "build=318", "displayName=Thing", "identifier=com.example.thing",
                "subsystem=com.example.thing" } },
        // Without an identifier the log files under the display name.
        { "bare", { { "CFBundleName", "Bare" } },
            { "version=", "build=", "displayName=Bare", "identifier=", "subsystem=Bare" } },
        { "not text", { { "CFBundleShortVersionString", 3 }, { "CFBundleVersion", true } },
            { "version=", "build=", "displayName=", "identifier=", "subsystem=" } },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString root = dir.path() + "/" + c.label + ".app/Contents";
        ASSERT_TRUE(QDir().mkpath(root + "/MacOS"));
        ASSERT_TRUE(platform::PropertyList::write(root + "/Info.plist", c.info, platform::PropertyList::Format::Xml));
        const QString program = root + "/MacOS/app-info";
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_TEST_HELPER_DIR "/app-info"), program));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMO_MACOS_VERSION", "14.2.1");
        process.setProcessEnvironment(environment);
        process.start(program);
        ASSERT_TRUE(process.waitForFinished(10000)) << c.label;
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : c.expected) {
            EXPECT_TRUE(lines.contains(line)) << c.label << ": " << line.toStdString();
        }
        EXPECT_TRUE(lines.contains("os=14.2.1")) << c.label;
        EXPECT_TRUE(lines.contains(QStringLiteral("owner=%1").arg(QFileInfo(program).ownerId()))) << c.label;
    }
}

TEST(ApplicationInfoTest, UserFolders)
{
    const QString home = platform::ProcessInfo::shared().homeDirectory();
    EXPECT_EQ(pz::documentDirectoryPath(), home + "/Documents");
    EXPECT_EQ(pz::libraryDirectoryPath(), home + "/Library");
    EXPECT_EQ(pz::cachesDirectoryPath(), home + "/Library/Caches");
    EXPECT_FALSE(pz::resourcePath("no-such-resource-anywhere").has_value());
}

} // namespace
