#include "App/DockElementWrapper.h"

#include "App/AXElementWrapper.h"
#include "Platform/Foundation/PropertyList.h"
#include "SceneFixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

enum class InfoFile { none, withKey, withoutKey, nonTextKey, folder, fifo };

struct BundleCase {
    const char* name;
    InfoFile info;
    bool iosMetadata;
    const char* expected;
    // Both files as XML in UTF-16: Info.plist big-endian without a byte-order mark, the metadata with one.
    bool wide = false;
};

void writeList(const QString& path, const QVariantMap& list, bool wide)
{
    if (!wide) {
        platform::PropertyList::write(path, list);
        return;
    }
    const QString text = QString::fromUtf8(platform::PropertyList::serialize(list, platform::PropertyList::Format::Xml))
                             .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    const bool info = path.endsWith(QStringLiteral("Info.plist"));
    QStringEncoder encoder(info ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        info ? QStringConverter::Flag::Default : QStringConverter::Flag::WriteBom);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoder.encode(text));
}

class DockElementWrapperBundleTest : public ::testing::TestWithParam<BundleCase> {
protected:
    QTemporaryDir dir;
    QString bundle() const { return dir.path() + QStringLiteral("/Some App.app"); }

    void writeBundle(const BundleCase& c)
    {
        const QString contents = bundle() + QStringLiteral("/Contents");
        QDir().mkpath(contents);
        const QString info = contents + QStringLiteral("/Info.plist");
        switch (c.info) {
        case InfoFile::none:
            break;
        case InfoFile::withKey:
            writeList(info, QVariantMap { { "CFBundleIdentifier", "com.example.mac" } }, c.wide);
            break;
        case InfoFile::withoutKey:
            platform::PropertyList::write(info, QVariantMap { { "CFBundleName", "Some App" } });
            break;
        case InfoFile::nonTextKey:
            platform::PropertyList::write(info, QVariantMap { { "CFBundleIdentifier", qint64(7) } });
            break;
        case InfoFile::folder:
            QDir().mkpath(info);
            break;
        case InfoFile::fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(info).constData(), 0600), 0);
            break;
        }
        if (c.iosMetadata) {
            QDir().mkpath(bundle() + QStringLiteral("/Wrapper"));
            writeList(bundle() + QStringLiteral("/Wrapper/iTunesMetadata.plist"),
                QVariantMap { { "softwareVersionBundleId", "com.example.ios" } }, c.wide);
        }
    }
};

TEST_P(DockElementWrapperBundleTest, FindsTheIdentifierByTheBundleRule)
{
    const BundleCase& c = GetParam();
    writeBundle(c);
    DockElementWrapper item;
    // Dock items carry a file URL with a trailing slash and escaped characters.
    item.setUrl(QUrl::fromLocalFile(bundle() + QStringLiteral("/")));
    EXPECT_EQ(item.bundleIdentifier(), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DockElementWrapperBundleTest,
    ::testing::Values(BundleCase { "InfoPlist", InfoFile::withKey, true, "com.example.mac" },
        BundleCase { "InfoPlistWithoutKey", InfoFile::withoutKey, true, "" },
        BundleCase { "InfoPlistNonText", InfoFile::nonTextKey, false, "" },
        BundleCase { "IosWrapperOnly", InfoFile::none, true, "com.example.ios" },
        BundleCase { "InfoPlistInUTF16", InfoFile::withKey, true, "com.example.mac", true },
        BundleCase { "IosWrapperInUTF16", InfoFile::none, true, "com.example.ios", true },
        BundleCase { "Neither", InfoFile::none, false, "" },
        BundleCase { "InfoPlistIsFolder", InfoFile::folder, true, "" },
        BundleCase { "InfoPlistIsFifo", InfoFile::fifo, true, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DockElementWrapperTest, StartsEmptyAtTheBottom)
{
    DockElementWrapper item;
    EXPECT_FALSE(item.url());
    EXPECT_FALSE(item.title());
    EXPECT_EQ(item.size(), QSizeF(0, 0));
    EXPECT_EQ(item.position(), QPointF(0, 0));
    EXPECT_EQ(item.dockPosition(), DockPosition::bottom);
    EXPECT_EQ(item.bundleIdentifier(), QString());
    item.setUrl(QUrl(QStringLiteral("https://example.com")));
    EXPECT_EQ(item.bundleIdentifier(), QString());
}

using DockElementWrapperSceneTest = testsupport::SceneFixture;

// The Dock's own items: a Mac application and an iOS application whose bundle has only the wrapper.
TEST_F(DockElementWrapperSceneTest, DockItemsLeadToTheirApplications)
{
    const std::pair<int, QString> cases[]
        = { { 0, QStringLiteral("com.example.alpha") }, { 1, QStringLiteral("com.example.tide") } };
    for (const auto& [index, identifier] : cases) {
        const AXElementWrapper element(desktop->dockItemElement(index));
        DockElementWrapper item;
        item.setUrl(element.url());
        EXPECT_EQ(item.bundleIdentifier(), identifier) << "item " << index;
    }
}

TEST(DockPositionTest, RawValuesOutsideTheCasesMakeNoPosition)
{
    EXPECT_EQ(dockPositionFromRawValue(0), DockPosition::unknown);
    EXPECT_EQ(dockPositionFromRawValue(3), DockPosition::right);
    EXPECT_FALSE(dockPositionFromRawValue(-1));
    EXPECT_FALSE(dockPositionFromRawValue(4));
}

} // namespace
