// Writes the seeds that the project's own code makes: binary property lists (preference files, compiled
// string tables, bookmark records, archived and stored shortcuts, scripts' results) and UTF-16 string tables. Usage:
// VelmoFuzzSeeds <fuzz/corpus folder>.

#include "PZKit/Services/PZShortcut.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Platform/Foundation/HostileInputs.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QVariantList>
#include <QVariantMap>

#include <cstdio>

using platform::PropertyList;

namespace {

QString root;

void write(const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString folder = root + u'/' + target;
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Shapes a hostile peer writes, at the sizes that once crashed or stalled a reader.
void writeHostileSeeds()
{
    const QString lists = QStringLiteral("PropertyListFuzzer");
    write(lists, QStringLiteral("hostile-shared-string-32KB.plist"), hostile::sharedString(16 << 10, 16384));
    write(lists, QStringLiteral("hostile-shared-string-82KB.plist"), hostile::sharedString(40 << 10, 40000));
    write(lists, QStringLiteral("hostile-one-offset-16384-entries.plist"),
        hostile::sameOffsetEverywhere(16 << 10, 16384));
    write(lists, QStringLiteral("hostile-overlapping-objects.plist"), hostile::overlappingData(2000, 4096));
    write(lists, QStringLiteral("hostile-node-bomb-2M.plist"), hostile::nestedArrays(21, 2));
    write(lists, QStringLiteral("hostile-node-bomb-131k.plist"), hostile::nestedArrays(17, 2));
    write(lists, QStringLiteral("hostile-cycle.plist"), hostile::cycle(3));
    write(lists, QStringLiteral("hostile-deep-512.plist"), hostile::nestedArrays(513, 1));
    write(lists, QStringLiteral("hostile-huge-count.plist"), hostile::hugeDeclaredCount());
    write(lists, QStringLiteral("hostile-offset-into-table.plist"), hostile::offsetIntoTable());
    // The XML shapes at a few KiB: the shape is what the fuzzer mutates, and a seed of a megabyte makes every
    // mutant that large (libFuzzer takes its longest seed as the longest input).
    write(lists, QStringLiteral("hostile-entity-64KiB.xml.plist"), hostile::entityXml(4000, 64 << 10));
    write(lists, QStringLiteral("hostile-attributes-2000.xml.plist"), hostile::attributesXml(2000));
    write(lists, QStringLiteral("hostile-namespaces.xml.plist"), hostile::nestedNamespacesXml(40, 8, 16 << 10));
    write(lists, QStringLiteral("hostile-true-elements.xml.plist"), hostile::smallElementsXml("<true/>", 4 << 10));
    write(lists, QStringLiteral("hostile-utf16be-no-mark.xml.plist"),
        hostile::utf16As(
            "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>a.b</string></dict></plist>",
            QStringEncoder::Utf16BE, false));
    write(lists, QStringLiteral("hostile-utf7-attributes.xml.plist"),
        hostile::utf7("<plist version=\"1.0\">", hostile::crowdedElement("array", 20, "</array></plist>")));
    write(lists, QStringLiteral("hostile-latin1.xml.plist"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>");
    write(lists, QStringLiteral("hostile-undeclared-entity.xml.plist"),
        "<!DOCTYPE plist SYSTEM \"p.dtd\"><plist><string>&e;</string></plist>");
    write(lists, QStringLiteral("hostile-undeclared-prefix.xml.plist"),
        "<plist p:x=\"1\"><dict><key>k</key><p:string>x</p:string></dict></plist>");
    write(QStringLiteral("ConfigFuzzer"), QStringLiteral("hostile-shared-string.plist"),
        hostile::sharedString(16 << 10, 16384));
    write(
        QStringLiteral("ConfigFuzzer"), QStringLiteral("hostile-entity.xml.plist"), hostile::entityXml(4000, 64 << 10));
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("hostile-shared-string-82KB.plist"),
        hostile::sharedString(40 << 10, 40000));
    // The shortcut target reads its first two bytes as the form and the layout.
    write(QStringLiteral("ShortcutFuzzer"), QStringLiteral("hostile-shared-string-70KB"),
        QByteArray("\x00\x00", 2) + hostile::sharedString(35 << 10, 35000));
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("hostile-namespaces.xml.plist"),
        hostile::nestedNamespacesXml(40, 8, 16 << 10));
    const QString feeds = QStringLiteral("UpdateFeedFuzzer");
    write(feeds, QStringLiteral("hostile-attributes-2000.xml"), hostile::attributesFeed(2000));
    write(feeds, QStringLiteral("hostile-pieces-16KiB.xml"), hostile::piecesFeed((16 << 10) / 8 - 16));
    write(feeds, QStringLiteral("hostile-namespaces.xml"), hostile::nestedNamespacesFeed(40, 8));
    write(feeds, QStringLiteral("hostile-empty-elements.xml"), hostile::smallElementsFeed("<a/>", 4 << 10));
    write(feeds, QStringLiteral("hostile-utf16le-no-mark.xml"),
        hostile::utf16As("<Update><BundleId>a.b</BundleId><Name>n</Name></Update>", QStringEncoder::Utf16LE, false));
    write(feeds, QStringLiteral("hostile-utf7-attributes.xml"), hostile::utf7({}, hostile::attributesFeed(20)));
    write(feeds, QStringLiteral("hostile-ebcdic.xml"), hostile::ebcdic(hostile::attributesFeed(2)));
    write(feeds, QStringLiteral("hostile-undeclared-prefix.xml"),
        "<Update p:x=\"1\"><p:BundleId>a.b</p:BundleId><BundleId>a.b</BundleId></Update>");
}

QVariantMap infoDictionary()
{
    return {
        { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.atlas") },
        { QStringLiteral("CFBundleName"), QStringLiteral("Atlas") },
        { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1.3") },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("213") },
        { QStringLiteral("LSUIElement"), true },
        { QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("11.0") },
        { QStringLiteral("CFBundleDocumentTypes"),
            QVariantList { QVariantMap { { QStringLiteral("CFBundleTypeExtensions"),
                                             QVariantList { QStringLiteral("atlas"), QStringLiteral("map") } },
                { QStringLiteral("CFBundleTypeRole"), QStringLiteral("Editor") } } } },
    };
}

QVariantMap preferences()
{
    return {
        { QStringLiteral("config"),
            QVariantMap {
                { QStringLiteral("autoBoot"), true },
                { QStringLiteral("showStatusItem"), false },
                { QStringLiteral("windowSizeScale"), 1.25 },
                { QStringLiteral("windowDisplayMode"), qint64(1) },
                { QStringLiteral("languageType"), qint64(2) },
            } },
        { QStringLiteral("NSWindow Frame Preferences"), QStringLiteral("120 80 900 600 0 0 1440 875 ") },
        { QStringLiteral("PZUpdateSkipVersion"), QStringLiteral("2.0") },
        { QStringLiteral("LastLaunch"), QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC) },
        { QStringLiteral("Token"), QByteArray::fromHex("00ff10e2a7") },
        { QStringLiteral("Counts"), QVariantList { qint64(-1), qint64(70000), quint64(18446744073709551615ull), 0.5 } },
    };
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QByteArray bookmarkRecord(const QString& path, bool scoped)
{
    // The record a bookmark seals (see URLBookmarks), made by this run's fuzzer process.
    return PropertyList::serialize(QVariantMap {
        { QStringLiteral("version"), qint64(1) },
        { QStringLiteral("bundleIdentifier"), QStringLiteral("URLBookmarksFuzzer") },
        { QStringLiteral("path"), path },
        { QStringLiteral("device"), qint64(64769) },
        { QStringLiteral("inode"), qint64(1311) },
        { QStringLiteral("securityScope"), scoped },
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);

    write(QStringLiteral("PropertyListFuzzer"), QStringLiteral("Info.binary.plist"),
        PropertyList::serialize(infoDictionary()));
    write(QStringLiteral("PropertyListFuzzer"), QStringLiteral("preferences.binary.plist"),
        PropertyList::serialize(preferences()));
    write(QStringLiteral("PropertyListFuzzer"), QStringLiteral("preferences.xml.plist"),
        PropertyList::serialize(preferences(), PropertyList::Format::Xml));

    write(QStringLiteral("ConfigFuzzer"), QStringLiteral("group.binary.plist"), PropertyList::serialize(preferences()));
    write(QStringLiteral("ConfigFuzzer"), QStringLiteral("group.xml.plist"),
        PropertyList::serialize(preferences(), PropertyList::Format::Xml));
    write(QStringLiteral("ConfigFuzzer"), QStringLiteral("texts.binary.plist"),
        PropertyList::serialize(QVariantMap { { QStringLiteral("config"),
            QVariantMap { { QStringLiteral("autoBoot"), QStringLiteral("YES") },
                { QStringLiteral("windowSizeScale"), QStringLiteral("1.5") },
                { QStringLiteral("windowDisplayMode"), QStringLiteral("9223372036854775807") },
                { QStringLiteral("languageType"), 3.0 } } } }));

    const QString table = QStringLiteral("/* The preview's buttons. */\n"
                                         "\"Close\" = \"Schlie\u00DFen\";\n"
                                         "\"Minimize\" = \"Im Dock ablegen\";\n"
                                         "// Shown when nothing can be captured.\n"
                                         "\"No Preview\" = \"Keine Vorschau \\U2014 \\\"%@\\\"\\n\";\n"
                                         "Quit = Beenden;\n");
    write(QStringLiteral("StringsTableFuzzer"), QStringLiteral("Localizable.utf16le.strings"),
        utf16(table, QStringConverter::Utf16LE));
    write(QStringLiteral("StringsTableFuzzer"), QStringLiteral("Localizable.utf16be.strings"),
        utf16(table, QStringConverter::Utf16BE));
    write(QStringLiteral("StringsTableFuzzer"), QStringLiteral("InfoPlist.compiled.strings"),
        PropertyList::serialize(QVariantMap { { QStringLiteral("CFBundleDisplayName"), QStringLiteral("Atlas") },
            { QStringLiteral("NSHumanReadableCopyright"), QStringLiteral("\u00A9 2026 Example") } }));

    write(QStringLiteral("URLBookmarksFuzzer"), QStringLiteral("sealed-scoped"),
        QByteArray(1, '\x01') + bookmarkRecord(QStringLiteral("/tmp/Document.txt"), true));
    write(QStringLiteral("URLBookmarksFuzzer"), QStringLiteral("sealed"),
        QByteArray(1, '\x00') + bookmarkRecord(QStringLiteral("/tmp"), false));
    write(QStringLiteral("URLBookmarksFuzzer"), QStringLiteral("unsealed"),
        QByteArray(1, '\x02') + bookmarkRecord(QStringLiteral("/tmp"), true) + QByteArray(32, '\x5a'));

    write(QStringLiteral("URLBookmarksFuzzer"), QStringLiteral("sealed-outside"),
        QByteArray(1, '\x01') + bookmarkRecord(QStringLiteral("/etc/hostname"), true));

    // A script's results: a record of every kind a script prints, a list, a bare text.
    const QVariantMap result {
        { QStringLiteral("name"), QStringLiteral("Atlas") },
        { QStringLiteral("count"), qint64(3) },
        { QStringLiteral("large"), qint64(1) << 40 },
        { QStringLiteral("scale"), 1.5 },
        { QStringLiteral("visible"), true },
        { QStringLiteral("opened"), QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC) },
        { QStringLiteral("data"), QByteArray("\x00\x01\xfe", 3) },
        { QStringLiteral("windows"),
            QVariantList { QStringLiteral("Map"), QVariantMap { { QStringLiteral("id"), qint64(7) } } } },
    };
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("record.binary.plist"), PropertyList::serialize(result));
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("record.xml.plist"),
        PropertyList::serialize(result, PropertyList::Format::Xml));
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("list.binary.plist"),
        PropertyList::serialize(QVariantList { qint64(-1), QString(), QVariantList {} }));
    write(QStringLiteral("ScriptResultFuzzer"), QStringLiteral("text.xml.plist"),
        PropertyList::serialize(QStringLiteral("Velmo Dock"), PropertyList::Format::Xml));

    // Shortcut seeds: the form (0 archive, 1 dictionary), the layout, then the stored bytes.
    const pz::PZShortcut commandShiftP(35, 0x120000);
    const pz::PZShortcut optionF5(96, 0xC80000);
    write(QStringLiteral("ShortcutFuzzer"), QStringLiteral("archive-command-shift-p"),
        QByteArray("\x00\x00", 2) + pz::PZShortcut::archivedData(commandShiftP));
    write(QStringLiteral("ShortcutFuzzer"), QStringLiteral("archive-option-f5-de"),
        QByteArray("\x00\x01", 2) + pz::PZShortcut::archivedData(optionF5));
    write(QStringLiteral("ShortcutFuzzer"), QStringLiteral("dictionary-binary"),
        QByteArray("\x01\x02", 2) + PropertyList::serialize(optionF5.dictionaryValue()));
    write(QStringLiteral("ShortcutFuzzer"), QStringLiteral("dictionary-xml"),
        QByteArray("\x01\x00", 2)
            + PropertyList::serialize(commandShiftP.dictionaryValue(), PropertyList::Format::Xml));

    writeHostileSeeds();
    return 0;
}
