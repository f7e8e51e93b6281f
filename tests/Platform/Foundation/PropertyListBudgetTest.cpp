// Every shape a peer can write costs the reader in proportion to the file: what a read keeps is counted here
// by construction (each distinct text and data buffer once), and a refusal is made before anything is built.
// The time each row takes is measured in bench/ReaderBudgetBench.

#include "Platform/Foundation/HostileInputs.h"
#include "Platform/Foundation/PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

using platform::PropertyList;

namespace {

// The bytes the tree holds in texts and data, each shared buffer once, and its values.
struct Retained {
    qint64 bytes = 0;
    qint64 values = 0;
};

void retain(const QVariant& value, std::set<const void*>& seen, Retained& out)
{
    ++out.values;
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (seen.insert(text.constData()).second) {
            out.bytes += text.size() * 2;
        }
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        if (seen.insert(data.constData()).second) {
            out.bytes += data.size();
        }
        break;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (seen.insert(list.constData()).second) {
            for (const QVariant& item : list) {
                retain(item, seen, out);
            }
        }
        break;
    }
    case QMetaType::QVariantMap:
        for (const QVariant& item : value.toMap()) {
            retain(item, seen, out);
        }
        break;
    default:
        break;
    }
}

Retained retained(const QVariant& value)
{
    std::set<const void*> seen;
    Retained out;
    retain(value, seen, out);
    return out;
}

const QByteArray plainList = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>a.b</string></dict></plist>";

struct BudgetCase {
    const char* label;
    std::function<QByteArray()> make;
    bool reads;
    // What a read may keep, as a multiple of the input's size.
    qint64 retainedPerInputByte;
};

class PropertyListBudgetTest : public ::testing::TestWithParam<BudgetCase> { };

TEST_P(PropertyListBudgetTest, CostsInProportionToTheInput)
{
    const BudgetCase& c = GetParam();
    const QByteArray input = c.make();
    const QVariant value = PropertyList::parse(input);
    EXPECT_EQ(value.isValid(), c.reads) << input.size() << " bytes";
    if (value.isValid()) {
        const Retained kept = retained(value);
        EXPECT_LE(kept.bytes, c.retainedPerInputByte * input.size()) << input.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PropertyListBudgetTest,
    ::testing::Values(
        // 32 KB standing for 268 M characters, and the 82 KB one that aborted the process.
        BudgetCase { "SharedString32KB", [] { return hostile::sharedString(16 << 10, 16384); }, false, 0 },
        BudgetCase { "SharedString82KB", [] { return hostile::sharedString(40 << 10, 40000); }, false, 0 },
        // Moderate sharing reads, each shared text decoded once.
        BudgetCase { "SharedStringFewTimes", [] { return hostile::sharedString(16 << 10, 64); }, true, 4 },
        // Sixteen thousand table entries pointing at one object: shared by where it lies, not by entry.
        BudgetCase { "OneOffsetManyEntries", [] { return hostile::sameOffsetEverywhere(16 << 10, 16384); }, false, 0 },
        BudgetCase { "OneOffsetFewEntries", [] { return hostile::sameOffsetEverywhere(16 << 10, 32); }, true, 4 },
        // Ten thousand distinct data objects nested in one another's bytes: 160 MB from 120 KB.
        BudgetCase { "OverlappingObjects", [] { return hostile::overlappingData(10000, 16 << 10); }, false, 0 },
        // A few hundred bytes of nested pairs standing for 2.1 M nodes (134 MB as a walk meets them); one for
        // 32 k nodes still reads, shared, in a few hundred bytes.
        BudgetCase { "NodeBomb", [] { return hostile::nestedArrays(21, 2); }, false, 0 },
        BudgetCase { "SmallNodeBomb", [] { return hostile::nestedArrays(15, 2); }, true, 1 },
        BudgetCase { "SelfContaining", [] { return hostile::cycle(1); }, false, 0 },
        BudgetCase { "LongCycle", [] { return hostile::cycle(400); }, false, 0 },
        BudgetCase { "HugeDeclaredCount", [] { return hostile::hugeDeclaredCount(); }, false, 0 },
        BudgetCase { "OffsetIntoItsTable", [] { return hostile::offsetIntoTable(); }, false, 0 },
        BudgetCase { "DeepestAllowed", [] { return hostile::nestedArrays(513, 1); }, true, 1 },
        BudgetCase { "OneLevelTooDeep", [] { return hostile::nestedArrays(514, 1); }, false, 0 },
        BudgetCase { "DeepestAllowedInXml", [] { return hostile::nestedArraysXml(513); }, true, 1 },
        BudgetCase { "OneLevelTooDeepInXml", [] { return hostile::nestedArraysXml(514); }, false, 0 },
        BudgetCase { "FarTooDeepInXml", [] { return hostile::nestedArraysXml(200000); }, false, 0 },
        // One 4,000-character entity referenced over 1 MiB: refused before any reference is expanded.
        BudgetCase { "DeclaredEntity", [] { return hostile::entityXml(4000, 1 << 20); }, false, 0 },
        BudgetCase { "EmptyInternalSubset",
            [] { return QByteArray("<!DOCTYPE plist []><plist version=\"1.0\"><true/></plist>"); }, false, 0 },
        BudgetCase { "ParameterEntity",
            [] {
                return QByteArray("<!DOCTYPE plist [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><plist><string>&e;</string>"
                                  "</plist>");
            },
            false, 0 },
        BudgetCase { "DeclarationOutsideADocumentType",
            [] { return QByteArray("<plist version=\"1.0\"><!ENTITY e \"x\"><string>x</string></plist>"); }, false, 0 },
        BudgetCase { "StandardDocumentType",
            [] {
                return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
                                  "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
                                  "version=\"1.0\"><string>a=b [c]</string></plist>");
            },
            true, 1 },
        // 20,000 attributes on one element (209 KB) took 2.8 s in the stream reader.
        BudgetCase { "TwentyThousandAttributes", [] { return hostile::attributesXml(20000); }, false, 0 },
        BudgetCase { "AttributesInUTF16", [] { return hostile::utf16(hostile::attributesXml(20000)); }, false, 0 },
        BudgetCase { "FewAttributes", [] { return hostile::attributesXml(3); }, true, 1 },
        // The plist element in plain bytes, the crowded one only in the characters of the declared encoding.
        BudgetCase { "AttributesInUTF7",
            [] {
                return hostile::utf7(
                    "<plist version=\"1.0\">", hostile::crowdedElement("array", 20000, "</array></plist>"));
            },
            false, 0 },
        BudgetCase { "FewAttributesInUTF7",
            [] {
                return hostile::utf7(
                    "<plist version=\"1.0\">", hostile::crowdedElement("array", 3, "</array></plist>"));
            },
            true, 1 },
        // Namespace declarations are attributes like any: no scope is searched, each element costs its bytes.
        BudgetCase { "NamespacesNestedDeep", [] { return hostile::nestedNamespacesXml(500, 8, 1 << 20); }, true, 1 },
        BudgetCase { "NineNamespaceDeclarations",
            [] { return "<plist" + hostile::namespaceDeclarations(9) + "><string>x</string></plist>"; }, false, 0 },
        // Without namespace processing a prefix is part of a name, declared or not.
        BudgetCase { "UndeclaredPrefixOnAnAttribute",
            [] { return QByteArray("<plist version=\"1.0\" p:x=\"1\"><string>x</string></plist>"); }, true, 1 },
        BudgetCase { "PrefixedElementName",
            [] { return QByteArray("<plist xmlns:p=\"u\"><p:string>x</p:string></plist>"); }, false, 0 },
        // An entity nobody declared, after a document type that names an external one it never loads.
        BudgetCase { "UndeclaredEntityAfterAnExternalDocumentType",
            [] {
                return QByteArray(
                    "<!DOCTYPE plist SYSTEM \"https://example.com/p.dtd\"><plist><string>&e;</string></plist>");
            },
            false, 0 },
        // Long runs of the smallest elements: a node each, within the node budget.
        BudgetCase { "SmallElementsOneMiB", [] { return hostile::smallElementsXml("<true/>", 1 << 20); }, true, 8 },
        // Predefined references are no expansion: a megabyte of them reads.
        BudgetCase { "ReferencesOneMiB",
            [] { return hostile::smallElementsXml("<string>a&amp;b&#65;</string>", 1 << 20); }, true, 8 },
        BudgetCase { "EmptyStringsOneMiB", [] { return hostile::smallElementsXml("<string/>", 1 << 20); }, true, 8 },
        // Declared encodings: those expat knows, those it is handed decoded, and those nobody knows.
        BudgetCase { "DeclaredLatin1",
            [] {
                return QByteArray(
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>");
            },
            true, 1 },
        BudgetCase { "UnknownDeclaredEncoding",
            [] {
                return QByteArray(
                    "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?><plist><string>x</string></plist>");
            },
            false, 0 },
        BudgetCase { "DeclaredUTF16InUTF8Bytes",
            [] { return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>x</string></plist>"); },
            false, 0 },
        BudgetCase { "NamespacesInUTF7",
            [] {
                return hostile::utf7(
                    "<plist version=\"1.0\">", "<array" + hostile::namespaceDeclarations(20000) + "></array></plist>");
            },
            false, 0 },
        // UTF-16 lists, with a byte-order mark or without one, are read as the platform reads them.
        BudgetCase { "UTF16WithAByteOrderMark",
            [] { return hostile::utf16As(plainList, QStringEncoder::Utf16LE, true); }, true, 1 },
        BudgetCase { "UTF16BigEndianWithAByteOrderMark",
            [] { return hostile::utf16As(plainList, QStringEncoder::Utf16BE, true); }, true, 1 },
        BudgetCase { "UTF16BigEndianWithoutAByteOrderMark",
            [] { return hostile::utf16As(plainList, QStringEncoder::Utf16BE, false); }, true, 1 },
        BudgetCase { "UTF16LittleEndianWithoutAByteOrderMark",
            [] { return hostile::utf16As(plainList, QStringEncoder::Utf16LE, false); }, true, 1 },
        BudgetCase { "EqualsSignsInsideAValue",
            [] { return "<plist version=\"" + QByteArray("=").repeated(1000) + "\"><string>x</string></plist>"; }, true,
            1 }),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.label); });

TEST(PropertyListBudgetTest, ALowerNodeLimitRefusesWhatTheDefaultReads)
{
    const QByteArray bomb = hostile::sharedString(8, 150'000, 4);
    EXPECT_TRUE(PropertyList::parse(bomb).isValid());
    EXPECT_FALSE(PropertyList::parse(bomb, 100'000).isValid());
    const QByteArray wide = PropertyList::serialize(QVariantList(200'000, 1), PropertyList::Format::Xml);
    EXPECT_TRUE(PropertyList::parse(wide).isValid());
    EXPECT_FALSE(PropertyList::parse(wide, 100'000).isValid());
    // Keys count as in the binary form: 60,000 entries are 120,001 nodes either way.
    QVariantMap entries;
    for (int i = 0; i < 60'000; ++i) {
        entries.insert(QString::number(i), true);
    }
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        const QByteArray written = PropertyList::serialize(entries, format);
        EXPECT_TRUE(PropertyList::parse(written, 120'001).isValid());
        EXPECT_FALSE(PropertyList::parse(written, 120'000).isValid());
    }
}

TEST(PropertyListBudgetTest, RealsPastTheRangeReadAsOtherReadersReadThem)
{
    const auto real = [](const char* text) {
        return PropertyList::parse(QByteArray("<plist version=\"1.0\"><real>") + text + "</real></plist>");
    };
    EXPECT_EQ(real("1e400").toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(real("-1E400").toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(real("1e-400").toDouble(), 0.0);
    EXPECT_TRUE(std::signbit(real("-1e-400").toDouble()));
    EXPECT_DOUBLE_EQ(real("4.9e-324").toDouble(), 4.9e-324);
    EXPECT_DOUBLE_EQ(real(" 2.5 ").toDouble(), 2.5);
    EXPECT_FALSE(real("0x1p3").isValid());
    EXPECT_FALSE(real("1e").isValid());
    EXPECT_FALSE(real("").isValid());
}

} // namespace
