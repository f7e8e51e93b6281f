/*
 * Checks how DockElementWrapper turns a Dock item's file URL into a bundle identifier. The
 * parameterised suite lays out an application bundle in a temporary folder: a Contents/Info.plist
 * in one of several forms, and optionally a Wrapper/iTunesMetadata.plist. Each case then compares
 * the identifier that results. A second test counts openings through platform::BoundedFile's
 * global counter to show that a bundle is read once and read again only after its file's content,
 * time or inode changes. The rest cover the empty default state, the scene fixture's Dock items
 * and how raw values map to Dock positions.
 */
#include "App/DockElementWrapper.h"

#include "App/AXElementWrapper.h"
#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/PropertyList.h"
#include "SceneFixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

// How Contents/Info.plist is laid down: absent, with CFBundleIdentifier, with only another key,
// with an integer identifier, or as a path that exists but is a directory or a named pipe rather
// than a regular file.
enum class InfoFile { none, withKey, withoutKey, nonTextKey, folder, fifo };

struct BundleCase {
    const char* name;
    InfoFile info;
    bool iosMetadata;
    const char* expected;
    // Both files as XML in UTF-16: Info.plist big-endian without a byte-order mark, the metadata with one.
    bool wide = false;
};

// Narrow lists go straight through PropertyList::write. Wide ones are serialised as XML and
// encoded by hand, so Info.plist covers big-endian without a byte-order mark and the metadata
// covers little-endian with one.
void writeList(const QString& path, const QVariantMap& list, bool wide)
{
    if (!wide) {
        platform::PropertyList::write(path, list);
        return;
    }
    // The declaration is rewritten so the XML header names the encoding the bytes really use. The
    // replace only matches if the serialiser writes exactly encoding="UTF-8".
    const QString text = QString::fromUtf8(platform::PropertyList::serialize(list, platform::PropertyList::Format::Xml))
                             .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    const bool info = path.endsWith(QStringLiteral("Info.plist"));
    QStringEncoder encoder(info ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        info ? QStringConverter::Flag::Default : QStringConverter::Flag::WriteBom);
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from this helper. The test goes on, but gtest
    // records the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoder.encode(text));
}

class DockElementWrapperBundleTest : public ::testing::TestWithParam<BundleCase> {
protected:
    QTemporaryDir dir;
    // The space in the bundle name makes QUrl::fromLocalFile escape it, so the rule has to decode
    // the URL's path.
    QString bundle() const { return dir.path() + QStringLiteral("/Some App.app"); }

    void writeBundle(const BundleCase& c)
    {
        // Contents is created in every case, even when Info.plist is left out.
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
            // The keyless and integer cases ignore the wide flag: only withKey and the metadata
            // are ever written in UTF-16.
            platform::PropertyList::write(info, QVariantMap { { "CFBundleName", "Some App" } });
            break;
        case InfoFile::nonTextKey:
            platform::PropertyList::write(info, QVariantMap { { "CFBundleIdentifier", qint64(7) } });
            break;
        case InfoFile::folder:
            QDir().mkpath(info);
            break;
        case InfoFile::fifo:
            // The case expects an empty identifier, so the rule must not block waiting for a
            // writer on this pipe.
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

// Precedence shown by the cases: "InfoPlist" has both files and yields the Mac identifier.
// "InfoPlistWithoutKey", "InfoPlistIsFolder" and "InfoPlistIsFifo" also carry the metadata yet
// yield "", so the wrapper is used only when Info.plist does not exist at all.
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

// The files of a bundle as the Dock item's rule reads them, with modification times set by hand so that a change
// never hides inside one tick of the file system's clock.
class BundleFiles {
public:
    // Creates only the folder its kind needs, then writes "com.example.one" stamped with base.
    explicit BundleFiles(bool ios)
        : ios_(ios)
    {
        QDir().mkpath(dir_.path() + (ios ? "/App.app/Wrapper" : "/App.app/Contents"));
        write(file(), "com.example.one", base);
    }
    QString bundle() const { return dir_.path() + "/App.app"; }
    QString file() const { return bundle() + (ios_ ? "/Wrapper/iTunesMetadata.plist" : "/Contents/Info.plist"); }
    QByteArray bytesFor(const char* identifier) const
    {
        return platform::PropertyList::serialize(
            QVariantMap { { ios_ ? "softwareVersionBundleId" : "CFBundleIdentifier", identifier } });
    }
    // Into the file that is there: same inode.
    void write(const QString& path, const char* identifier, time_t seconds) const
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytesFor(identifier)), bytesFor(identifier).size());
        out.close();
        setTime(path, seconds);
    }
    static void setTime(const QString& path, time_t seconds)
    {
        // Access and modification times are both set to the whole second, with zero nanoseconds,
        // so they compare exactly.
        const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    // Changes stamp base + 10, so a changed file's time differs from the original by ten seconds.
    static constexpr time_t base = 1'700'000'000;

private:
    QTemporaryDir dir_;
    bool ios_;
};

// An arrival on an icon reads its bundle at most once until one of its files changes: counted reads.
TEST(DockElementWrapperReadTest, ABundleIsReadOnceUntilItsFilesChange)
{
    // The openings column pins the cost of each change. A new time alone costs one re-read even
    // though the identifier stays the same. A removed Mac file costs two openings and leaves the
    // identifier empty.
    const struct {
        const char* label;
        bool ios;
        std::function<void(const BundleFiles&)> change;
        const char* after;
        // Files opened by the next arrivals: the missing Info.plist of an iOS bundle is tried too.
        quint64 openings;
    } cases[] = {
        { "Unchanged", false, [](const BundleFiles&) {}, "com.example.one", 0 },
        { "WrittenInPlace", false,
            [](const BundleFiles& b) { b.write(b.file(), "com.example.two", BundleFiles::base + 10); },
            "com.example.two", 1 },
        { "OnlyTheTimeChanged", false,
            [](const BundleFiles& b) { BundleFiles::setTime(b.file(), BundleFiles::base + 10); }, "com.example.one",
            1 },
        // Same size, same time, another inode.
        { "ReplacedByARename", false,
            [](const BundleFiles& b) {
                // "com.example.one" and "com.example.two" are both 15 characters long and the time
                // is base again. After the rename only the inode tells the files apart.
                b.write(b.file() + ".new", "com.example.two", BundleFiles::base);
                ASSERT_EQ(
                    ::rename(QFile::encodeName(b.file() + ".new").constData(), QFile::encodeName(b.file()).constData()),
                    0);
            },
            "com.example.two", 1 },
        { "Removed", false, [](const BundleFiles& b) { QFile::remove(b.file()); }, "", 2 },
        { "IosUnchanged", true, [](const BundleFiles&) {}, "com.example.one", 0 },
        { "IosWrittenInPlace", true,
            [](const BundleFiles& b) { b.write(b.file(), "com.example.two", BundleFiles::base + 10); },
            "com.example.two", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const BundleFiles files(c.ios);
        DockElementWrapper item;
        item.setUrl(QUrl::fromLocalFile(files.bundle() + QStringLiteral("/")));
        EXPECT_EQ(item.bundleIdentifier(), "com.example.one");
        // The counter is process-wide, so the test measures differences from this point rather
        // than absolute values.
        const quint64 afterFirst = platform::BoundedFile::openings();
        for (int arrival = 0; arrival < 3; ++arrival) {
            EXPECT_EQ(item.bundleIdentifier(), "com.example.one");
        }
        // Three further arrivals on an unchanged bundle must open nothing.
        EXPECT_EQ(platform::BoundedFile::openings(), afterFirst);
        c.change(files);
        for (int arrival = 0; arrival < 3; ++arrival) {
            EXPECT_EQ(item.bundleIdentifier(), QString::fromLatin1(c.after));
        }
        // Across all three arrivals after the change, the bundle is re-read exactly once. The
        // first arrival pays every opening; the next two pay none.
        EXPECT_EQ(platform::BoundedFile::openings() - afterFirst, c.openings);
    }
}

// A new item has no URL, no title, zero size at the origin, and sits at the bottom. A non-file URL
// still gives an empty identifier.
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
    // Items 0 and 1 of the scene's Dock: one Mac application, and one iOS application found only
    // through its wrapper.
    const std::pair<int, QString> cases[]
        = { { 0, QStringLiteral("com.example.alpha") }, { 1, QStringLiteral("com.example.tide") } };
    for (const auto& [index, identifier] : cases) {
        const AXElementWrapper element(desktop->dockItemElement(index));
        DockElementWrapper item;
        item.setUrl(element.url());
        EXPECT_EQ(item.bundleIdentifier(), identifier) << "item " << index;
    }
}

// 0 and 3 are valid raw values, mapping to unknown and right. -1 and 4 fall outside and give no
// position.
TEST(DockPositionTest, RawValuesOutsideTheCasesMakeNoPosition)
{
    EXPECT_EQ(dockPositionFromRawValue(0), DockPosition::unknown);
    EXPECT_EQ(dockPositionFromRawValue(3), DockPosition::right);
    EXPECT_FALSE(dockPositionFromRawValue(-1));
    EXPECT_FALSE(dockPositionFromRawValue(4));
}

} // namespace
