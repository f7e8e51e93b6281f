#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Bundle;
using platform::PropertyList;
using platform::UserDefaults;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// A small application bundle on disk with two localisations, a nested resource bundle and a framework.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.filePath("Demo.app");
        const QString contents = root + "/Contents";
        PropertyList::write(contents + "/Info.plist",
            QVariantMap { { "CFBundleIdentifier", "cn.example.Demo" }, { "CFBundleName", "Demo" },
                { "CFBundleDisplayName", "Demo Display" }, { "CFBundleExecutable", "Demo" },
                { "CFBundleDevelopmentRegion", "en" } },
            PropertyList::Format::Xml);
        writeFile(contents + "/MacOS/Demo", "#!/bin/sh\n");
        const QString resources = contents + "/Resources";
        writeFile(resources + "/en.lproj/Localizable.strings",
            "/* greeting */\n\"hello\" = \"Hello\";\n\"only.en\" = \"English only\";\n");
        writeFile(resources + "/zh-Hans.lproj/Localizable.strings",
            utf16("\"hello\" = \"你好\"; // informal\n", QStringConverter::Utf16LE));
        writeFile(resources + "/zh-Hans.lproj/InfoPlist.strings", "CFBundleDisplayName = \"演示\";");
        writeFile(resources + "/zh-Hans.lproj/flag.png", "zh");
        writeFile(resources + "/image.png", "png");
        writeFile(resources + "/PZPermissionManager.bundle/Contents/Resources/Accessbility@2x.png", "img");
        writeFile(contents + "/Frameworks/PZCategory.framework/Resources/PZHud.bundle/success@2x.png", "img");
        bundle = Bundle::atPath(root);
        ASSERT_TRUE(bundle);
    }
    void TearDown() override
    {
        UserDefaults::standard().removeObjectForKey("AppleLanguages");
        UserDefaults::removePersistentDomainForName(UserDefaults::globalDomainName);
    }
    static void prefer(const QStringList& languages)
    {
        UserDefaults::standard().setObject(languages, "AppleLanguages");
    }

    QTemporaryDir dir;
    QString root;
    std::shared_ptr<Bundle> bundle;
};

TEST_F(BundleTest, MainBundleIsFoundAroundTheExecutable)
{
    const auto found = Bundle::forExecutable(root + "/Contents/MacOS/Demo");
    EXPECT_EQ(found->bundlePath(), root);
    EXPECT_EQ(found->bundleIdentifier(), "cn.example.Demo");
    EXPECT_EQ(found->executablePath(), root + "/Contents/MacOS/Demo");
    EXPECT_EQ(found->bundleURL(), QUrl::fromLocalFile(root + "/"));

    const auto loose = Bundle::forExecutable(dir.filePath("bin/tool"));
    EXPECT_EQ(loose->bundlePath(), dir.filePath("bin"));
    EXPECT_EQ(loose->bundleIdentifier(), std::nullopt);
    EXPECT_TRUE(loose->infoDictionary().isEmpty());

    EXPECT_EQ(Bundle::atPath(dir.filePath("missing")), nullptr);
    EXPECT_EQ(bundle->executablePath(), root + "/Contents/MacOS/Demo");
}

// An Info.plist in UTF-16, as editors and older tools write it: with a byte-order mark or without one.
TEST(BundleInfoTest, UTF16InfoPlistsGiveTheirIdentifier)
{
    const QString list = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>CFBundleIdentifier</key><string>cn.example.Wideé</string></dict></plist>\n";
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        bool bom;
    } cases[] = {
        { "little-endian with a mark", QStringConverter::Utf16LE, true },
        { "big-endian with a mark", QStringConverter::Utf16BE, true },
        { "big-endian without a mark", QStringConverter::Utf16BE, false },
        { "little-endian without a mark", QStringConverter::Utf16LE, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QStringEncoder encoder(c.encoding, c.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        writeFile(dir.filePath("Wide.app/Contents/Info.plist"), encoder.encode(list));
        const auto wide = Bundle::atPath(dir.filePath("Wide.app"));
        ASSERT_TRUE(wide);
        EXPECT_EQ(wide->bundleIdentifier(), QString("cn.example.Wideé"));
    }
}

TEST_F(BundleTest, TheToolBundleOfTheBuildNamesTheStandardDomain)
{
    const auto saved = Bundle::main();
    Bundle::setMain(Bundle::forExecutable(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock"));
    EXPECT_EQ(Bundle::main()->bundleIdentifier(), "cn.zerbast71.Velmo.DockPreview");
    EXPECT_EQ(Bundle::main()->localizedInfoDictionary().value("CFBundleDisplayName"), "Velmo Dock");
    EXPECT_EQ(UserDefaults::standard().domainName(), "cn.zerbast71.Velmo.DockPreview");
    EXPECT_EQ(UserDefaults::suite("cn.zerbast71.Velmo.DockPreview"), nullptr);
    Bundle::setMain(saved);
    EXPECT_EQ(UserDefaults::standard().domainName(), "PlatformTests");
}

TEST_F(BundleTest, ResourcesIncludingNestedBundlesAndFrameworks)
{
    EXPECT_EQ(bundle->pathForResource("image", "png"), root + "/Contents/Resources/image.png");
    EXPECT_EQ(bundle->pathForResource("image.png", ""), root + "/Contents/Resources/image.png");
    EXPECT_EQ(bundle->pathForResource("missing", "png"), std::nullopt);
    EXPECT_EQ(bundle->pathForResource("..", "", "../.."), std::nullopt);

    const auto nested = bundle->URLForResource("PZPermissionManager", "bundle");
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->toString().endsWith("/Resources/PZPermissionManager.bundle/"));
    const auto resourceBundle = Bundle::atURL(*nested);
    EXPECT_TRUE(QFile::exists(resourceBundle->resourcePath() + "/Accessbility@2x.png"));

    const auto frameworks = bundle->URLForResource("Frameworks", "");
    ASSERT_TRUE(frameworks);
    const auto kit = Bundle::atURL(frameworks->resolved(QUrl("PZCategory.framework")));
    ASSERT_TRUE(kit);
    const auto hud = kit->URLForResource("PZHud", "bundle");
    ASSERT_TRUE(hud);
    EXPECT_TRUE(QFile::exists(Bundle::atURL(*hud)->bundlePath() + "/success@2x.png"));
}

TEST_F(BundleTest, PreferredLocalizationsFollowTheLanguageSettings)
{
    EXPECT_EQ(bundle->localizations(), (QStringList { "en", "zh-Hans" }));
    prefer({ "zh-Hans-CN", "en" });
    EXPECT_EQ(bundle->preferredLocalizations(), (QStringList { "zh-Hans", "en" }));
    EXPECT_EQ(bundle->pathForResource("flag", "png"), root + "/Contents/Resources/zh-Hans.lproj/flag.png");

    UserDefaults::standard().removeObjectForKey("AppleLanguages");
    UserDefaults::setPersistentDomain(
        { { "AppleLanguages", QStringList { "fr", "en_US" } } }, UserDefaults::globalDomainName);
    EXPECT_EQ(bundle->preferredLocalizations().value(0), "en");

    EXPECT_EQ(Bundle::preferredLocalizationsFromArray({ "en", "zh_CN", "Base" }, { "ZH-cn" }), QStringList { "zh_CN" });
    EXPECT_TRUE(Bundle::preferredLocalizationsFromArray({ "en" }, { "de" }).isEmpty());
}

TEST_F(BundleTest, LocalizedStringsAndTheFallbackRule)
{
    prefer({ "zh-Hans" });
    EXPECT_EQ(bundle->localizedString("hello"), "你好");
    EXPECT_EQ(bundle->localizedString("only.en"), "English only");
    EXPECT_EQ(bundle->localizedString("absent", "Default"), "Default");
    EXPECT_EQ(bundle->localizedString("absent"), "absent");
    EXPECT_EQ(bundle->localizedString("hello", {}, "NoSuchTable"), "hello");

    prefer({ "en" });
    EXPECT_EQ(bundle->localizedString("hello"), "Hello");
}

TEST_F(BundleTest, LocalizedInfoDictionaryOverlaysInfoPlistStrings)
{
    prefer({ "zh-Hans" });
    EXPECT_EQ(bundle->infoDictionary().value("CFBundleDisplayName"), "Demo Display");
    EXPECT_EQ(bundle->localizedInfoDictionary().value("CFBundleDisplayName"), "演示");
    EXPECT_EQ(bundle->localizedInfoDictionary().value("CFBundleName"), "Demo");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleDisplayName"), "演示");
}

struct TableCase {
    const char* label;
    QByteArray bytes;
    QMap<QString, QString> expected;
};

class StringsTableTest : public ::testing::TestWithParam<TableCase> { };

TEST_P(StringsTableTest, Parses)
{
    EXPECT_EQ(Bundle::parseStringsTable(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, StringsTableTest,
    ::testing::Values(TableCase { "Utf8", "\"a\" = \"b\";\n\"c\"=\"d\";", { { "a", "b" }, { "c", "d" } } },
        TableCase { "Utf8Bom", "\xEF\xBB\xBF\"a\" = \"\xC3\xA9\";", { { "a", QString::fromUtf8("é") } } },
        TableCase { "Utf16Le", utf16("\"a\" = \"中\";", QStringConverter::Utf16LE), { { "a", "中" } } },
        TableCase { "Utf16Be", utf16("\"a\" = \"中\";", QStringConverter::Utf16BE), { { "a", "中" } } },
        TableCase { "Comments", "// line \"x\" = \"y\";\n/* block\n \"z\" = \"w\"; */ \"a\" = \"b\"; // tail",
            { { "a", "b" } } },
        TableCase { "Escapes", R"("k" = "line\nnext \"q\" back\\slash tab\t \U4E2D\u6587 \101";)",
            { { "k", QString::fromUtf8("line\nnext \"q\" back\\slash tab\t 中文 A") } } },
        TableCase { "UnquotedAndKeyOnly", "Title = \"T\"; \"Same\"; single = 'quoted';",
            { { "Title", "T" }, { "Same", "Same" }, { "single", "quoted" } } },
        TableCase {
            "CompiledPlist", PropertyList::serialize(QVariantMap { { "a", "b" }, { "n", 1 } }), { { "a", "b" } } },
        TableCase { "CompiledXmlPlist",
            PropertyList::serialize(QVariantMap { { "a", "b" } }, PropertyList::Format::Xml), { { "a", "b" } } },
        // A compiled table in UTF-16: its first character is "<" only once decoded.
        TableCase { "CompiledXmlPlistInUtf16",
            utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict><key>a</key>"
                  "<string>b</string></dict></plist>",
                QStringConverter::Utf16LE),
            { { "a", "b" } } },
        // Tables that mention a plist element are still tables, whether in the text or in its UTF-16 bytes
        // (U+703C U+696C U+7473 are the bytes "<plist" in little-endian order).
        TableCase { "MentionsPlist", "\"Hint\" = \"Edit <plist> files\";", { { "Hint", "Edit <plist> files" } } },
        TableCase { "Utf16BytesSpellPlist", utf16("\"k\" = \"\u703C\u696C\u7473\";", QStringConverter::Utf16LE),
            { { "k", QString::fromUtf16(u"\u703C\u696C\u7473") } } },
        TableCase { "MissingSemicolon", "\"a\" = \"b\"", {} },
        TableCase { "UnterminatedComment", "\"a\" = \"b\"; /* open", {} },
        TableCase { "UnterminatedString", "\"a\" = \"b;", {} },
        TableCase { "InvalidUtf8", "\"a\" = \"\xC3\x28\";", {} }),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.label); });

} // namespace
