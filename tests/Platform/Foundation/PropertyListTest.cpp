#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::PropertyList;

namespace {

QVariantMap sampleTree()
{
    return {
        { "text", QStringLiteral("Grüße 🙂 <&>") },
        { "negative", QVariant::fromValue(qint64(-42)) },
        { "large", QVariant::fromValue(qint64(1) << 40) },
        { "real", 2.5 },
        { "yes", true },
        { "no", false },
        { "bytes", QByteArray("\x00\x01\xff", 3) },
        { "date", QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC) },
        { "list", QVariantList { 1, QStringLiteral("two"), QVariantList { 3.0 } } },
        { "nested", QVariantMap { { "empty", QVariantMap {} }, { "none", QVariantList {} } } },
    };
}

class PropertyListFormatTest : public ::testing::TestWithParam<PropertyList::Format> { };

TEST_P(PropertyListFormatTest, TreeSurvivesARoundTrip)
{
    const QByteArray bytes = PropertyList::serialize(sampleTree(), GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    const QVariantMap back = PropertyList::parse(bytes).toMap();

    EXPECT_EQ(back.value("text").toString(), QStringLiteral("Grüße 🙂 <&>"));
    EXPECT_EQ(back.value("negative").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back.value("negative").toLongLong(), -42);
    EXPECT_EQ(back.value("large").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(back.value("real").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(back.value("real").toDouble(), 2.5);
    EXPECT_EQ(back.value("yes").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(back.value("yes").toBool());
    EXPECT_FALSE(back.value("no").toBool());
    EXPECT_EQ(back.value("bytes").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(back.value("date").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC));
    EXPECT_EQ(back.value("list").toList(), (QVariantList { qint64(1), QStringLiteral("two"), QVariantList { 3.0 } }));
    EXPECT_EQ(back.value("nested").toMap().value("empty").metaType().id(), QMetaType::QVariantMap);
    EXPECT_EQ(back.value("nested").toMap().value("none").metaType().id(), QMetaType::QVariantList);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PropertyListFormatTest, ::testing::Values(PropertyList::Format::Xml, PropertyList::Format::Binary));

struct HostileCase {
    const char* label;
    std::function<void(const QString& path)> make;
};

class PropertyListHostileTest : public ::testing::TestWithParam<HostileCase> { };

TEST_P(PropertyListHostileTest, GivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.plist");
    GetParam().make(path);
    EXPECT_FALSE(PropertyList::read(path).isValid());
}

void bigEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// A binary plist of nested arrays: each level holds `fanOut` references to the next, so that a small file can
// stand for a very deep or a vastly shared tree.
QByteArray nestedBinary(quint32 levels, int fanOut)
{
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    for (quint32 i = 0; i < levels; ++i) {
        offsets.push_back(quint64(out.size()));
        const bool last = i + 1 == levels;
        out.append(char(0xA0 | (last ? 0 : fanOut)));
        for (int r = 0; !last && r < fanOut; ++r) {
            bigEndian(out, i + 1, 4);
        }
    }
    const quint64 table = quint64(out.size());
    for (quint64 offset : offsets) {
        bigEndian(out, offset, 4);
    }
    out.append(QByteArray(6, '\0'));
    out.append(char(4));
    out.append(char(4));
    bigEndian(out, levels, 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, PropertyListHostileTest,
    ::testing::Values(HostileCase { "Missing", [](const QString&) {} },
        HostileCase {
            "Fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); } },
        HostileCase { "Folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); } },
        HostileCase { "Oversized",
            [](const QString& p) {
                QFile file(p);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(PropertyList::serialize(QVariantMap { { "a", 1 } }, PropertyList::Format::Xml));
                ASSERT_TRUE(file.resize(PropertyList::maximumFileSize + 1));
            } },
        HostileCase { "Empty", [](const QString& p) { writeBytes(p, {}); } },
        HostileCase { "Garbage", [](const QString& p) { writeBytes(p, QByteArray("\x13\x37 not a plist {", 16)); } },
        HostileCase { "TruncatedBinary",
            [](const QString& p) {
                writeBytes(p, PropertyList::serialize(QVariantMap { { "k", "v" } }).left(20));
            } },
        HostileCase { "DeepXml",
            [](const QString& p) {
                writeBytes(p,
                    "<plist>" + QByteArray("<array>").repeated(200000) + QByteArray("</array>").repeated(200000)
                        + "</plist>");
            } },
        HostileCase { "DeepBinary", [](const QString& p) { writeBytes(p, nestedBinary(300000, 1)); } },
        HostileCase { "SharedBinary", [](const QString& p) { writeBytes(p, nestedBinary(40, 2)); } },
        HostileCase {
            "BrokenXml", [](const QString& p) { writeBytes(p, "<?xml version=\"1.0\"?><plist><dict><key>"); } },
        HostileCase { "Unreadable",
            [](const QString& p) {
                writeBytes(p, PropertyList::serialize(QVariantMap { { "k", "v" } }));
                ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
                if (::geteuid() == 0) {
                    ::unlink(QFile::encodeName(p).constData()); // root reads anything
                }
            } }),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

// A binary plist whose only object is the marker and bytes given.
QByteArray singleObject(const QByteArray& object)
{
    QByteArray out("bplist00");
    out.append(object);
    const char offset = 8;
    const quint64 table = quint64(out.size());
    out.append(offset);
    out.append(QByteArray(6, '\0'));
    out.append(char(1));
    out.append(char(1));
    for (quint64 value : { quint64(1), quint64(0), table }) {
        bigEndian(out, value, 8);
    }
    return out;
}

QByteArray bigEndianDouble(double value)
{
    QByteArray out;
    bigEndian(out, std::bit_cast<quint64>(value), 8);
    return out;
}

TEST(PropertyListTest, DatesBeyondWhatADateHoldsArePinnedNotCorrupted)
{
    const struct {
        const char* label;
        double seconds;
        QDateTime expected;
    } cases[] = {
        { "distant future", 63113904000.0, QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC) },
        { "before 1901", -3187296000.0, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC) },
        { "not a number", std::numeric_limits<double>::quiet_NaN(),
            QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC) },
    };
    for (const auto& c : cases) {
        const QVariant read = PropertyList::parse(singleObject("\x33" + bigEndianDouble(c.seconds)));
        EXPECT_EQ(read.toDateTime(), c.expected) << c.label;
    }
    for (double seconds : { 1e300, -1e300, std::numeric_limits<double>::infinity() }) {
        const QDateTime read = PropertyList::parse(singleObject("\x33" + bigEndianDouble(seconds))).toDateTime();
        EXPECT_TRUE(read.isValid());
        EXPECT_EQ(read > QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), seconds > 0);
    }
}

TEST(PropertyListTest, ABinaryDateKeepsTheSecondsItStoresAndStaysInItsSecond)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const struct {
        const char* label;
        double seconds;
        QDateTime date; // to the millisecond, towards the past
    } cases[] = {
        { "a microsecond before the next second", 0.999999, reference.addMSecs(999) },
        { "half a microsecond before 2001", -0.0000005, reference.addMSecs(-1) },
        { "negative zero", -0.0, reference },
        { "microseconds in the distant future", 63113904000.123456,
            QDateTime(QDate(4001, 1, 1), QTime(0, 0, 0, 123), Qt::UTC) },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), reference },
    };
    for (const auto& c : cases) {
        const QVariant read = PropertyList::parse(singleObject("\x33" + bigEndianDouble(c.seconds)));
        EXPECT_EQ(read.toDateTime(), c.date) << c.label;
        const QVariant again = PropertyList::parse(PropertyList::serialize(read));
        const auto seconds = platform::PropertyListDate::referenceSeconds(again);
        ASSERT_TRUE(seconds) << c.label;
        EXPECT_TRUE(std::bit_cast<quint64>(*seconds) == std::bit_cast<quint64>(c.seconds)
            || (std::isnan(*seconds) && std::isnan(c.seconds)))
            << c.label;
    }
}

TEST(PropertyListTest, AFarYearInXMLIsPinnedAsInTheBinaryForm)
{
    // Year 2025025 reads in XML but lies beyond the binary form's range: both forms give the one pinned value.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                           "<date>2025025-11-02T08:15:00Z</date>\n</plist>\n";
    const QVariant read = PropertyList::parse(xml);
    ASSERT_TRUE(read.isValid());
    EXPECT_LT(read.toDateTime().date().year(), 2025025);
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        EXPECT_EQ(PropertyList::parse(PropertyList::serialize(read, format)).toDateTime(), read.toDateTime());
    }
}

TEST(PropertyListTest, IntegersKeepTheirSignAcrossWidths)
{
    const struct {
        const char* label;
        QByteArray object;
        QVariant expected;
    } cases[] = {
        { "one byte", QByteArray("\x10\xff", 2), QVariant::fromValue(qint64(255)) },
        { "four bytes", QByteArray("\x12\xff\xff\xff\xff", 5), QVariant::fromValue(qint64(4294967295)) },
        { "eight bytes", QByteArray("\x13\xff\xff\xff\xff\xff\xff\xff\xff", 9), QVariant::fromValue(qint64(-1)) },
        { "sixteen bytes", QByteArray("\x14", 1) + QByteArray(8, '\0') + QByteArray(8, '\xff'),
            QVariant::fromValue(std::numeric_limits<quint64>::max()) },
    };
    for (const auto& c : cases) {
        const QVariant read = PropertyList::parse(singleObject(c.object));
        EXPECT_EQ(read.metaType(), c.expected.metaType()) << c.label;
        EXPECT_EQ(read, c.expected) << c.label;
        // And written back as it came.
        EXPECT_EQ(PropertyList::parse(PropertyList::serialize(read)), c.expected) << c.label;
    }
}

TEST(PropertyListTest, ModerateNestingStillReads)
{
    EXPECT_TRUE(PropertyList::parse(nestedBinary(100, 1)).isValid());
    EXPECT_TRUE(PropertyList::parse(nestedBinary(12, 2)).isValid());
}

TEST(PropertyListTest, XmlKeepsCarriageReturnsAndRefusesTextsItCannotCarry)
{
    // A carriage return read bare comes back as a line feed; written as a reference it survives.
    const QVariantMap lines { { QStringLiteral("a\rb"), QStringLiteral("one\r\ntwo\rthree\tfour") } };
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(lines, PropertyList::Format::Xml)), lines);

    // Characters XML has no way to write: the XML form is refused rather than written unreadable; the binary
    // form keeps them.
    const QString unwritable[] = { QStringLiteral("Bundle\x16Name"), QString(QChar(0xFFFE)), QString(QChar(0xD800)),
        QStringLiteral("tail") + QChar(0xDC00) };
    for (const QString& text : unwritable) {
        for (const QVariant& tree : { QVariant(text), QVariant(QVariantMap { { text, 1 } }),
                 QVariant(QVariantList { QVariantMap { { "k", text } } }) }) {
            EXPECT_TRUE(PropertyList::serialize(tree, PropertyList::Format::Xml).isEmpty())
                << text.toUtf8().toHex().constData();
            EXPECT_EQ(PropertyList::parse(PropertyList::serialize(tree)), PropertyList::normalize(tree));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Info.plist");
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "CFBundleName", "Atlas" } }, PropertyList::Format::Xml));
    EXPECT_FALSE(
        PropertyList::write(path, QVariantMap { { "CFBundleName", unwritable[0] } }, PropertyList::Format::Xml));
    EXPECT_EQ(PropertyList::read(path).toMap().value("CFBundleName"), QStringLiteral("Atlas"));
    // A pair of surrogates is one character, written as it is.
    const QVariant emoji(QStringLiteral("🙂"));
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(emoji, PropertyList::Format::Xml)), emoji);
}

TEST(PropertyListWriteTest, ReplacesTheFileAtomicallyAndPrivately)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Library/Preferences/x.plist");
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "a", 1 } }));
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "a", 2 } }, PropertyList::Format::Xml));

    EXPECT_EQ(PropertyList::read(path).toMap().value("a").toLongLong(), 2);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(
        QDir(dir.filePath("Library/Preferences")).entryList(QDir::Files | QDir::Hidden), QStringList { "x.plist" });
}

TEST(PropertyListWriteTest, RefusesValuesThatAreNotPropertyLists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.plist");
    EXPECT_FALSE(PropertyList::write(path, QVariant()));
    EXPECT_FALSE(PropertyList::write(path, QVariantMap { { "p", QVariant::fromValue(QPointF(1, 2)) } }));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

namespace {

// A UID of every width the binary form has reads back as the same UID, alone and inside a dictionary.
TEST(PropertyListTest, UIDsOfEveryWidthSurviveTheBinaryForm)
{
    using platform::PropertyList;
    using platform::PropertyListUID;
    for (const quint64 uid : { quint64(0), quint64(7), quint64(300), quint64(70000), quint64(262697733527826),
             std::numeric_limits<quint64>::max() }) {
        const QVariant value = QVariantMap { { QStringLiteral("config"), QVariant::fromValue(PropertyListUID(uid)) },
            { QStringLiteral("Count"), qint64(3) } };
        const QVariant read = PropertyList::parse(PropertyList::serialize(value, PropertyList::Format::Binary));
        const QVariant back = read.toMap().value(QStringLiteral("config"));
        ASSERT_EQ(back.metaType(), QMetaType::fromType<PropertyListUID>()) << uid;
        EXPECT_EQ(back.value<PropertyListUID>().value(), uid);
    }
}

} // namespace
