#include "PZKit/Foundation/PZLog.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SystemLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QSize>

#include <gtest/gtest.h>

#include <vector>

using platform::SystemLog;
using pz::__PZLogStyle;

namespace {

class PZLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedVersion = platform::ProcessInfo::shared().operatingSystemVersion();
        SystemLog::setCapture([this](const SystemLog::Entry& entry) { entries.push_back(entry); });
        pz::setLogEnabled(true);
        pz::setLogDetail(false);
    }
    void TearDown() override
    {
        SystemLog::setCapture({});
        pz::setLogEnabled(false);
        pz::setLogDetail(false);
        platform::ProcessInfo::shared().setOperatingSystemVersion(savedVersion);
    }

    QString only() const
    {
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? QString() : entries.front().message;
    }

    platform::OperatingSystemVersion savedVersion;
    std::vector<SystemLog::Entry> entries;
};

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

TEST_F(PZLogTest, StylePrefixes)
{
    const struct {
        __PZLogStyle style;
        QString expected;
    } cases[] = {
        { __PZLogStyle::defaultStyle(), "hi" },
        { __PZLogStyle::success(), "✅ hi" },
        { __PZLogStyle::failure(), "❌ hi" },
        { __PZLogStyle::warning(), "⚠️ hi" },
        { __PZLogStyle::flag(), "🚩 hi" },
        { __PZLogStyle::number(0), QString::fromUtf8("0\uFE0F\u20E3 hi") },
        { __PZLogStyle::number(7), QString::fromUtf8("7\uFE0F\u20E3 hi") },
        { __PZLogStyle::number(10), "🔟 hi" },
        { __PZLogStyle::number(11), "🔢 hi" },
        { __PZLogStyle::number(-1), "🔢 hi" },
        { __PZLogStyle::emoji("🐱"), "🐱 hi" },
        { __PZLogStyle::emoji(""), "hi" },
    };
    for (const auto& c : cases) {
        entries.clear();
        pz::PZLog({ "hi" }, c.style, "/src/a.cpp", "f()", 1);
        EXPECT_EQ(only(), c.expected);
    }
}

TEST_F(PZLogTest, ItemsAndTheirForms)
{
    QVariantMap nested { { "b", true }, { "n", 3 }, { "l", QVariantList { "x", false } }, { "", "anon" } };
    const struct {
        QVariantList items;
        QString expected;
    } cases[] = {
        { { "plain text" }, "plain text" },
        { { "a", "b" }, "a👈\nb👈" },
        { { 1, 2.5, 3.0 }, "1👈\n2.5👈\n3.0👈" },
        { { QVariantMap { { "k", "v" } } }, "{\n\t\"k\": \"v\"\n}" },
        { { QVariantMap {} }, "{\n}" },
        { { nested }, "{\n\t: \"anon\",\n\t\"b\": true,\n\t\"l\": [\n\t\tx,\n\t\tfalse\n\t],\n\t\"n\": 3\n}" },
        { { QVariantList { "x", true, QVariantMap { { "k", 1 } }, QVariantList {} } },
            "[\n\tx,\n\ttrue,\n\t{\n\t\t\"k\": 1\n\t},\n\t[\n\t]\n]" },
        { { QVariantMap { { "d", bytes("[1]") } } }, "{\n\t\"d\": DATA:【 [ 1 ] 】\n}" },
        { { bytes("[\"x\", \"y\"]") }, "DATA:【 [ x, y ] 】" },
        { { bytes("{\"a\": 1, \"b\": [true]}") }, "DATA:【 { \"a\": 1, \"b\": [ true ] } 】" },
        { { bytes("héllo, not json") }, "DATA:【 héllo, not json 】" },
        { { QByteArray("\xff\xfe\x01", 3) }, "3 bytes" },
        { { bytes("42") }, "DATA:【 42 】" },
        { { QVariant() }, "nil" },
    };
    for (const auto& c : cases) {
        entries.clear();
        pz::PZLog(c.items, {}, "/src/a.cpp", "f()", 1);
        EXPECT_EQ(only(), c.expected) << c.expected.toStdString();
    }
}

TEST_F(PZLogTest, TypedCollectionsAndOtherValues)
{
    const struct {
        const char* label;
        QVariant item;
        QString expected;
    } cases[] = {
        { "list of int", QVariant::fromValue(QList<int> { 1, 2 }), "[\n\t1,\n\t2\n]" },
        { "map of text", QVariant::fromValue(QMap<QString, QString> { { "k", "v" } }), "{\n\t\"k\": \"v\"\n}" },
        { "json array", QJsonArray { 1, "x", true }, "[\n\t1,\n\tx,\n\ttrue\n]" },
        { "json object", QJsonObject { { "a", QJsonArray { 2 } } }, "{\n\t\"a\": [\n\t\t2\n\t]\n}" },
        { "nested typed list", QVariantMap { { "l", QVariant::fromValue(QList<int> { 3 }) } },
            "{\n\t\"l\": [\n\t\t3\n\t]\n}" },
        { "point", QPointF(1.5, 2), "QPointF(1.5,2)" },
        { "size", QSize(3, 4), "QSize(3, 4)" },
        { "float", QVariant::fromValue(0.1f), "0.1" },
        { "whole float", QVariant::fromValue(2.0f), "2.0" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pz::PZLogFormat(c.item), c.expected) << c.label;
    }
}

TEST_F(PZLogTest, NestingIsLaidOutDownToLevel255)
{
    auto chain = [](int lists) {
        QVariant value = QVariantList { 1 };
        for (int i = 1; i < lists; ++i) {
            value = QVariantList { value };
        }
        return value;
    };
    // Lists at levels 0 to 255: all laid out.
    const QString full = pz::PZLogFormat(chain(256));
    EXPECT_TRUE(full.contains(QString(256, u'\t') + "1\n" + QString(255, u'\t') + "]"));
    // One level deeper: the list at level 256 prints its plain description.
    const QString deeper = pz::PZLogFormat(chain(258));
    EXPECT_TRUE(deeper.contains(QString(256, u'\t') + "[[1]]\n"));
    EXPECT_FALSE(deeper.contains(QString(256, u'\t') + "[\n"));
}

TEST_F(PZLogTest, SilentWhileDisabled)
{
    pz::setLogEnabled(false);
    pz::setLogDetail(true);
    pz::PZLog({ "a", QVariantMap { { "k", "v" } } }, __PZLogStyle::success(), "/src/a.cpp", "f()", 1);
    pz::PZLog({ "b" });
    EXPECT_TRUE(entries.empty());
}

TEST_F(PZLogTest, DetailNamesFunctionLineAndFile)
{
    pz::setLogDetail(true);
    pz::PZLog({ "a" }, __PZLogStyle::flag(), "/Users/me/src/Thing.swift", "run(%1)", 42);
    EXPECT_EQ(only(), "🚩 a\n[ run(%1) 第42行 ] in Thing.swift");

    entries.clear();
    const int line = __LINE__ + 1;
    pz::PZLog({ "b" });
    EXPECT_TRUE(only().startsWith("b\n[ "));
    EXPECT_TRUE(only().endsWith(QStringLiteral(" 第%1行 ] in PZLogTest.cpp").arg(line)));
}

TEST_F(PZLogTest, SinkFollowsTheSystemVersion)
{
    const struct {
        platform::OperatingSystemVersion version;
        SystemLog::Entry::Sink sink;
    } cases[] = {
        { { 14, 5, 0 }, SystemLog::Entry::Sink::NSLog },
        { { 25, 9, 9 }, SystemLog::Entry::Sink::NSLog },
        { { 26, 0, 0 }, SystemLog::Entry::Sink::Unified },
    };
    // The subsystem follows the main bundle, which a test process lacks: ApplicationInfoTest runs the kit
    // from bundles of its own.
    for (const auto& c : cases) {
        entries.clear();
        platform::ProcessInfo::shared().setOperatingSystemVersion(c.version);
        pz::PZLog({ "x" }, {}, "/a.cpp", "f", 1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].sink, c.sink);
        EXPECT_EQ(entries[0].message, "x");
        if (c.sink == SystemLog::Entry::Sink::Unified) {
            EXPECT_EQ(entries[0].category, "PZLog");
        }
    }
}

} // namespace
