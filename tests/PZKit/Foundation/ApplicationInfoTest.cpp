#include "PZKit/Foundation/ApplicationInfo.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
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

TEST(ApplicationInfoTest, ProcessValues)
{
    const auto bundle = platform::Bundle::main();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(pz::appDisplayName(), pz::displayName(*bundle));
    EXPECT_EQ(pz::appBundleIdentifier(), bundle->bundleIdentifier().value_or(QString()));
    const auto version = platform::ProcessInfo::shared().operatingSystemVersion();
    EXPECT_EQ(pz::osVersionString(),
              QStringLiteral("%1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.patchVersion));
    // The test program is its own executable, so its owner is known.
    EXPECT_TRUE(pz::executableOwnerAccountID().has_value());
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
