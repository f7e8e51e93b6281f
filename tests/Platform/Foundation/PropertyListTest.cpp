#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QPointF>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

class PropertyListFormatTest : public ::testing::TestWithParam<PropertyList::Format> {};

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

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormatTest,
                         ::testing::Values(PropertyList::Format::Xml, PropertyList::Format::Binary));

struct HostileCase {
    const char* label;
    std::function<void(const QString& path)> make;
};

class PropertyListHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PropertyListHostileTest, GivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.plist");
    GetParam().make(path);
    EXPECT_FALSE(PropertyList::read(path).isValid());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PropertyListHostileTest,
    ::testing::Values(
        HostileCase { "Missing", [](const QString&) {} },
        HostileCase { "Fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); } },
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
        HostileCase { "BrokenXml", [](const QString& p) { writeBytes(p, "<?xml version=\"1.0\"?><plist><dict><key>"); } },
        HostileCase { "Unreadable",
                      [](const QString& p) {
                          writeBytes(p, PropertyList::serialize(QVariantMap { { "k", "v" } }));
                          ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
                          if (::geteuid() == 0) {
                              ::unlink(QFile::encodeName(p).constData()); // root reads anything
                          }
                      } }),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

TEST(PropertyListWriteTest, ReplacesTheFileAtomicallyAndPrivately)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Library/Preferences/x.plist");
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "a", 1 } }));
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "a", 2 } }, PropertyList::Format::Xml));

    EXPECT_EQ(PropertyList::read(path).toMap().value("a").toLongLong(), 2);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.filePath("Library/Preferences")).entryList(QDir::Files | QDir::Hidden),
              QStringList { "x.plist" });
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
