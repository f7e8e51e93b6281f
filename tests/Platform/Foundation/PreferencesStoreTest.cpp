// A settings file that exists but cannot be read is never written over; one the format allows is read as the
// platform's readers read it. Each row writes through UserDefaults and reads the file back from disk.

#include "Platform/Foundation/PreferencesStore.h"
#include "Platform/Foundation/HostileInputs.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using platform::PropertyList;
using platform::SystemLog;
using platform::UserDefaults;

namespace {

QByteArray xmlDictionary(const QByteArray& entries, const QByteArray& doctype = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
        + "<plist version=\"1.0\"><dict><key>keep</key><string>precious</string>" + entries + "</dict></plist>\n";
}

// A binary dictionary { keep = "precious"; tree = a list of `entries` references to one text }.
QByteArray dictionaryWithSharedList(quint64 entries)
{
    std::vector<QByteArray> objects { hostile::arrayOf({ 1, 2, 3, 4 }, 4), hostile::marker(0x5, 4) + "keep",
        hostile::marker(0x5, 4) + "tree", hostile::marker(0x5, 8) + "precious",
        hostile::arrayOf(std::vector<quint64>(entries, 5), 4), hostile::marker(0x5, 1) + "s" };
    objects[0][0] = char(0xD2);
    return hostile::binaryFromObjects(objects, 4);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SettingsCase {
    const char* label;
    std::function<QByteArray()> file;
    // Readable: "keep" reads and stays beside the new key. Refused: the file is left byte for byte.
    bool readable;
};

class PreferencesStoreFileTest : public ::testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override
    {
        UserDefaults::resetAll();
        SystemLog::setCapture([this](const SystemLog::Entry& entry) { logs.push_back(entry.message); });
    }
    void TearDown() override
    {
        UserDefaults::resetAll();
        SystemLog::setCapture({});
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }

    QString path;
    std::vector<QString> logs;
};

TEST_P(PreferencesStoreFileTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const SettingsCase& c = GetParam();
    const QString suiteName = QStringLiteral("test.suite.unreadable.") + QString::fromLatin1(c.label);
    auto suite = UserDefaults::suite(suiteName);
    ASSERT_TRUE(suite);
    path = suite->filePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray before = c.file();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(before), before.size());
    }

    suite->setObject(QStringLiteral("new"), QStringLiteral("added"));
    EXPECT_EQ(suite->stringForKey("added"), "new");
    if (c.readable) {
        EXPECT_EQ(suite->stringForKey("keep"), "precious");
        EXPECT_TRUE(suite->synchronize());
        const QVariantMap onDisk = PropertyList::read(path).toMap();
        EXPECT_EQ(onDisk.value("keep"), "precious");
        EXPECT_EQ(onDisk.value("added"), "new");
        EXPECT_TRUE(logs.empty());
        return;
    }
    EXPECT_FALSE(suite->objectForKey("keep").isValid());
    EXPECT_FALSE(suite->synchronize());
    EXPECT_FALSE(suite->synchronize());
    suite->setInteger(2, "again");
    EXPECT_FALSE(suite->synchronize());
    EXPECT_EQ(readBytes(path), before);
    // Logged once, however often it is tried.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs.front().contains(path));
    UserDefaults::setPersistentDomain({ { "whole", 1 } }, suiteName);
    EXPECT_EQ(readBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Files, PreferencesStoreFileTest,
    ::testing::Values(
        SettingsCase { "OverflowingReal", [] { return xmlDictionary("<key>r</key><real>1e400</real>"); }, true },
        SettingsCase { "UnderflowingReal", [] { return xmlDictionary("<key>r</key><real>1e-400</real>"); }, true },
        SettingsCase { "StandardDocumentType",
            [] {
                return xmlDictionary({},
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
            },
            true },
        SettingsCase { "SmallSharedTree", [] { return dictionaryWithSharedList(1000); }, true },
        SettingsCase { "IntegerBelowRange",
            [] { return xmlDictionary("<key>i</key><integer>-9223372036854775809</integer>"); }, false },
        SettingsCase {
            "YearZero", [] { return xmlDictionary("<key>d</key><date>0000-01-01T00:00:00Z</date>"); }, false },
        SettingsCase { "DeclaredEntity",
            [] {
                return xmlDictionary(
                    "<key>e</key><string>&e;&e;</string>", "<!DOCTYPE plist [<!ENTITY e \"xxxx\">]>\n");
            },
            false },
        SettingsCase { "CrowdedAttributes",
            [] { return "<plist version=\"1.0\">" + hostile::crowdedElement("dict", 20000, "</dict></plist>"); },
            false },
        // 150 k nodes: read elsewhere, too many for a settings file.
        SettingsCase { "SharedTreeOverTheSettingsLimit", [] { return dictionaryWithSharedList(150'000); }, false },
        SettingsCase { "SharedString", [] { return hostile::sharedString(16 << 10, 16384); }, false },
        SettingsCase { "NotADictionary", [] { return QByteArray("<plist version=\"1.0\"><array/></plist>"); }, false },
        SettingsCase { "OverTheSizeCap",
            [] { return xmlDictionary({}) + QByteArray(PropertyList::maximumFileSize, ' '); }, false }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.label); });

struct TooLargeCase {
    const char* label;
    std::function<QVariant()> value;
};

class PreferencesStoreTooLargeTest : public PreferencesStoreFileTest { };

// A domain the store's own reader would refuse is never written: the file keeps what it held, the change waits.
TEST_F(PreferencesStoreTooLargeTest, ADomainPastTheReadersLimitsIsNotWritten)
{
    const TooLargeCase cases[] = {
        { "ListPastTheNodeLimit",
            [] {
                QVariantList list;
                for (qint64 i = 0; i < 100'001; ++i) {
                    list.append(i);
                }
                return QVariant(list);
            } },
        { "DataPastTheSizeCap", [] { return QVariant(QByteArray(17 << 20, 'x')); } },
    };
    for (const TooLargeCase& c : cases) {
        SCOPED_TRACE(c.label);
        logs.clear();
        UserDefaults::resetAll();
        const QString suiteName = QStringLiteral("test.suite.tooLarge.") + QString::fromLatin1(c.label);
        auto suite = UserDefaults::suite(suiteName);
        ASSERT_TRUE(suite);
        path = suite->filePath();
        suite->setObject(QStringLiteral("precious"), QStringLiteral("keep"));
        ASSERT_TRUE(suite->synchronize());
        const QByteArray before = readBytes(path);

        const QVariant large = c.value();
        suite->setObject(large, QStringLiteral("large"));
        EXPECT_FALSE(suite->synchronize());
        EXPECT_EQ(suite->objectForKey("large"), large);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_TRUE(logs.front().contains(path));
        EXPECT_EQ(readBytes(path), before);

        // A fresh store reads the domain from disk, whole, and writes to it again.
        UserDefaults::resetAll();
        auto fresh = UserDefaults::suite(suiteName);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->stringForKey("keep"), "precious");
        EXPECT_FALSE(fresh->objectForKey("large").isValid());
        fresh->setInteger(1, "after");
        EXPECT_TRUE(fresh->synchronize());
        EXPECT_EQ(PropertyList::read(path, platform::PreferencesStore::maximumNodes).toMap().value("after"), 1);
        UserDefaults::setPersistentDomain({ { "whole", large } }, suiteName);
        EXPECT_EQ(PropertyList::read(path, platform::PreferencesStore::maximumNodes).toMap().value("keep"), "precious");
        QFile::remove(path);
    }
}

TEST(PreferencesStoreTest, TheSettingsLimitIsFarBelowTheReadersOwn)
{
    static_assert(platform::PreferencesStore::maximumNodes * 20 <= PropertyList::maximumNodes);
    EXPECT_TRUE(PropertyList::parse(dictionaryWithSharedList(150'000)).isValid());
    EXPECT_FALSE(
        PropertyList::parse(dictionaryWithSharedList(150'000), platform::PreferencesStore::maximumNodes).isValid());
}

} // namespace

// What stands at the path is no regular file and cannot be read, even when stat calls it empty: no write goes over
// it, and it is still there, of the same kind, afterwards.
TEST(PreferencesStoreSpecialFileTest, WhatIsNoRegularFileIsNeverWrittenOver)
{
    const struct {
        const char* label;
        std::function<bool(const QByteArray&)> make;
        mode_t kind;
    } cases[] = {
        { "Directory", [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0; }, S_IFDIR },
        { "Fifo", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600) == 0; }, S_IFIFO },
        { "LinkToDevZero", [](const QByteArray& p) { return ::symlink("/dev/zero", p.constData()) == 0; }, S_IFLNK },
        { "LinkToDevNull", [](const QByteArray& p) { return ::symlink("/dev/null", p.constData()) == 0; }, S_IFLNK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UserDefaults::resetAll();
        auto suite = UserDefaults::suite(QStringLiteral("test.suite.special.") + QString::fromLatin1(c.label));
        ASSERT_TRUE(suite);
        const QString path = suite->filePath();
        const QByteArray native = QFile::encodeName(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(c.make(native));
        suite->setObject(QStringLiteral("new"), QStringLiteral("added"));
        EXPECT_FALSE(suite->synchronize());
        struct stat after { };
        EXPECT_EQ(::lstat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, c.kind);
        UserDefaults::resetAll();
        if (c.kind == S_IFDIR) {
            ::rmdir(native.constData());
        } else {
            ::unlink(native.constData());
        }
    }
}
