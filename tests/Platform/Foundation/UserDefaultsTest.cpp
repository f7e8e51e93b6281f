#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

using platform::PropertyList;
using platform::UserDefaults;

namespace {

// Each test works in suites of its own name, so that files left by one test never reach another.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::resetAll(); }
    void TearDown() override
    {
        UserDefaults::removePersistentDomainForName(UserDefaults::globalDomainName);
        UserDefaults::resetAll();
    }

    static QString suiteName()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("test.suite.") + QString::fromLatin1(info->name());
    }
};

struct Conversion {
    const char* label;
    QVariant stored;
    std::optional<QString> text;
    qint64 integer;
    double real;
    bool boolean;
};

class UserDefaultsConversionTest : public ::testing::TestWithParam<Conversion> { };

TEST_P(UserDefaultsConversionTest, ReadsAsThePlatformDoes)
{
    const Conversion& c = GetParam();
    EXPECT_EQ(UserDefaults::stringValue(c.stored), c.text);
    EXPECT_EQ(UserDefaults::integerValue(c.stored), c.integer);
    EXPECT_DOUBLE_EQ(UserDefaults::doubleValue(c.stored), c.real);
    EXPECT_EQ(UserDefaults::boolValue(c.stored), c.boolean);
}

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

INSTANTIATE_TEST_SUITE_P(Values, UserDefaultsConversionTest,
    ::testing::Values(Conversion { "Absent", QVariant(), std::nullopt, 0, 0.0, false },
        Conversion { "Integer", QVariant::fromValue(qint64(42)), "42", 42, 42.0, true },
        Conversion { "Real", 2.5, "2.5", 2, 2.5, true },
        Conversion { "NegativeRealTruncates", -2.9, "-2.9", -2, -2.9, true },
        Conversion { "True", true, "1", 1, 1.0, true }, Conversion { "False", false, "0", 0, 0.0, false },
        Conversion { "DigitsText", QString("42"), "42", 42, 42.0, true },
        Conversion { "LeadingNumberText", QString("  -12abc"), "  -12abc", -12, -12.0, true },
        Conversion { "ExponentText", QString("3.9e2x"), "3.9e2x", 3, 390.0, true },
        Conversion { "HexText", QString("0x1F"), "0x1F", 0, 0.0, false },
        Conversion { "SignAndZeros", QString("\t+0007"), "\t+0007", 7, 7.0, true },
        Conversion { "OnlyZeros", QString("000"), "000", 0, 0.0, false },
        Conversion { "HalfText", QString("-0.5"), "-0.5", 0, -0.5, false },
        Conversion { "Yes", QString("YES"), "YES", 0, 0.0, true },
        Conversion { "LowerTrue", QString("true"), "true", 0, 0.0, true },
        Conversion { "No", QString("no"), "no", 0, 0.0, false },
        Conversion { "FalseText", QString("False"), "False", 0, 0.0, false },
        Conversion { "EmptyText", QString(""), "", 0, 0.0, false },
        Conversion { "HugeText", QString("99999999999999999999"), "99999999999999999999", int64Max, 1e20, true },
        Conversion { "Data", QByteArray("1"), std::nullopt, 0, 0.0, false },
        Conversion { "List", QVariantList { 1 }, std::nullopt, 0, 0.0, false }),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.label); });

TEST_F(UserDefaultsTest, AbsentAndMismatchedKeysGiveNeutralAnswers)
{
    auto suite = UserDefaults::suite(suiteName());
    ASSERT_TRUE(suite);
    EXPECT_FALSE(suite->objectForKey("none").isValid());
    EXPECT_EQ(suite->stringForKey("none"), std::nullopt);
    EXPECT_EQ(suite->integerForKey("none"), 0);
    EXPECT_EQ(suite->floatForKey("none"), 0.0f);
    EXPECT_FALSE(suite->boolForKey("none"));
    EXPECT_EQ(suite->URLForKey("none"), std::nullopt);

    suite->setString("text", "k");
    EXPECT_EQ(suite->arrayForKey("k"), std::nullopt);
    EXPECT_EQ(suite->dictionaryForKey("k"), std::nullopt);
    EXPECT_EQ(suite->dataForKey("k"), std::nullopt);
    suite->setObject(QVariantList { "a", 1 }, "mixed");
    EXPECT_EQ(suite->stringArrayForKey("mixed"), std::nullopt);
    EXPECT_EQ(suite->arrayForKey("mixed")->size(), 2);
}

TEST_F(UserDefaultsTest, RefusesNamesThatAreNotOtherReverseDnsDomains)
{
    const QStringList refused { "", "NSGlobalDomain", "cn.example.Own", "../../etc/passwd", "a/b.c", "single",
        ".leading.dot", "trailing.", "a..b", "with space.x", "ümlaut.x" };
    auto saved = platform::Bundle::main();
    QTemporaryDir bundleDir;
    PropertyList::write(
        bundleDir.filePath("Contents/Info.plist"), QVariantMap { { "CFBundleIdentifier", "cn.example.Own" } });
    platform::Bundle::setMain(std::make_shared<platform::Bundle>(bundleDir.path()));
    for (const QString& name : refused) {
        EXPECT_EQ(UserDefaults::suite(name), nullptr) << name.toStdString();
    }
    EXPECT_NE(UserDefaults::suite("Q7M2RX5T9B.group.cn.zerbast71.Velmo"), nullptr);
    EXPECT_NE(UserDefaults::suite("a-b_c.D9"), nullptr);
    platform::Bundle::setMain(saved);
}

TEST_F(UserDefaultsTest, SuiteLivesInItsGroupContainerPrivately)
{
    auto suite = UserDefaults::suite(suiteName());
    suite->setInteger(7, "n");
    EXPECT_TRUE(suite->synchronize());

    const QString expected = platform::ProcessInfo::shared().homeDirectory() + "/Library/Group Containers/"
        + suiteName() + "/Library/Preferences/" + suiteName() + ".plist";
    EXPECT_EQ(suite->filePath(), expected);
    EXPECT_EQ(PropertyList::read(expected).toMap().value("n").toLongLong(), 7);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(UserDefaults::standard().domainName(), "PlatformTests");
    EXPECT_EQ(UserDefaults::standard().filePath(),
        platform::ProcessInfo::shared().homeDirectory() + "/Library/Preferences/PlatformTests.plist");
}

TEST_F(UserDefaultsTest, ObjectsOfOneDomainShareTheirValues)
{
    auto first = UserDefaults::suite(suiteName());
    auto second = UserDefaults::suite(suiteName());
    ASSERT_NE(first, second);
    first->setDouble(1.5, "scale");
    EXPECT_DOUBLE_EQ(second->doubleForKey("scale"), 1.5);
    second->setObject(QVariant(), "scale");
    EXPECT_FALSE(first->objectForKey("scale").isValid());
}

TEST_F(UserDefaultsTest, GlobalDomainIsSearchedAfterTheOwnDomain)
{
    UserDefaults::setPersistentDomain(
        { { "AppleInterfaceStyle", "Dark" }, { "shared", 1 } }, UserDefaults::globalDomainName);
    auto suite = UserDefaults::suite(suiteName());
    EXPECT_EQ(suite->stringForKey("AppleInterfaceStyle"), "Dark");
    EXPECT_EQ(UserDefaults::standard().stringForKey("AppleInterfaceStyle"), "Dark");
    suite->setInteger(2, "shared");
    EXPECT_EQ(suite->integerForKey("shared"), 2);
    EXPECT_EQ(suite->dictionaryRepresentation().value("AppleInterfaceStyle"), "Dark");

    EXPECT_EQ(UserDefaults::persistentDomainForName("NSGlobalDomain").value("shared").toLongLong(), 1);
    EXPECT_TRUE(UserDefaults::global().filePath().endsWith("/Library/Preferences/.GlobalPreferences.plist"));
    UserDefaults::global().setString("Light", "AppleInterfaceStyle");
    EXPECT_EQ(suite->stringForKey("AppleInterfaceStyle"), "Light");
}

TEST_F(UserDefaultsTest, FileChangedBehindItsBackIsReread)
{
    auto suite = UserDefaults::suite(suiteName());
    suite->setString("mine", "pending");
    EXPECT_EQ(suite->stringForKey("peer"), std::nullopt);

    ASSERT_TRUE(PropertyList::write(suite->filePath(), QVariantMap { { "peer", "theirs" } }));
    EXPECT_EQ(suite->stringForKey("peer"), "theirs");
    // A local change not yet written survives the reload and merges over the peer's file.
    EXPECT_EQ(suite->stringForKey("pending"), "mine");
    ASSERT_TRUE(suite->synchronize());
    const QVariantMap onDisk = PropertyList::read(suite->filePath()).toMap();
    EXPECT_EQ(onDisk.value("peer"), "theirs");
    EXPECT_EQ(onDisk.value("pending"), "mine");
}

TEST_F(UserDefaultsTest, AnotherProcessSynchronisedWriteIsReadAfterIt)
{
    auto suite = UserDefaults::suite(suiteName());
    EXPECT_EQ(suite->stringForKey("AppLanguage"), std::nullopt);

    QProcess peer;
    peer.start(QStringLiteral(VELMO_TEST_HELPER_DIR "/preferences-writer"), { suiteName(), "AppLanguage", "zh-Hans" });
    ASSERT_TRUE(peer.waitForFinished(10000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();

    EXPECT_EQ(suite->stringForKey("AppLanguage"), "zh-Hans");
}

// A change nobody synchronised reaches the disk as the process ends, merged over what a peer wrote meanwhile in
// XML (the real tool's last reading is checked in its own test).
TEST_F(UserDefaultsTest, AChangeLeftPendingIsWrittenAsTheProcessEnds)
{
    auto suite = UserDefaults::suite(suiteName());
    QProcess peer;
    peer.start(QStringLiteral(VELMO_TEST_HELPER_DIR "/preferences-writer"),
        { "--leave-pending", suiteName(), "AppLanguage", "zh-Hans" });
    ASSERT_TRUE(peer.waitForFinished(10000));
    ASSERT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(peer.readAllStandardError(), "");

    const QVariantMap onDisk = PropertyList::read(suite->filePath()).toMap();
    EXPECT_EQ(onDisk.value("AppLanguage"), "zh-Hans");
    EXPECT_EQ(onDisk.value("keep"), "precious");
    EXPECT_EQ(onDisk.value("scale"), 2.5);
}

TEST_F(UserDefaultsTest, URLsAreKeptAsThePlatformKeepsThem)
{
    auto suite = UserDefaults::suite(suiteName());
    const QString home = platform::ProcessInfo::shared().homeDirectory();
    suite->setURL(QUrl::fromLocalFile(home + "/Documents/a b.txt"), "file");
    EXPECT_EQ(suite->stringForKey("file"), "~/Documents/a b.txt");
    EXPECT_EQ(suite->URLForKey("file"), QUrl::fromLocalFile(home + "/Documents/a b.txt"));

    suite->setURL(QUrl("https://example.com/a?b=c"), "web");
    EXPECT_EQ(suite->URLForKey("web"), QUrl("https://example.com/a?b=c"));

    suite->setURL(QUrl(), "web");
    EXPECT_FALSE(suite->objectForKey("web").isValid());
}

TEST_F(UserDefaultsTest, ValuesReadBackInStoredTypes)
{
    auto suite = UserDefaults::suite(suiteName());
    suite->setObject(QStringList { "en", "zh-Hans" }, "AppleLanguages");
    suite->setObject(QVariantMap { { "windowSizeScale", 1.5 }, { "autoBoot", true } }, "config");
    suite->setObject(5, "int");
    ASSERT_TRUE(suite->synchronize());
    UserDefaults::resetAll();

    auto fresh = UserDefaults::suite(suiteName());
    EXPECT_EQ(fresh->stringArrayForKey("AppleLanguages"), (QStringList { "en", "zh-Hans" }));
    EXPECT_EQ(fresh->dictionaryForKey("config")->value("windowSizeScale").toDouble(), 1.5);
    EXPECT_EQ(fresh->objectForKey("int").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(suite->objectForKey("int").metaType().id(), QMetaType::LongLong);
}

} // namespace
