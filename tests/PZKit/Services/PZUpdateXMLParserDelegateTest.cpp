/*
 * Tests PZUpdateXMLParserDelegate, which reads an update feed into an optional PZUpdateXMLModel.
 * The cases cover booleanValue's text rules, which elements fill which fields, how repeated parse
 * calls merge into one record, and how one failed parse empties the record for good. They also
 * check that any document type declaration and any feed past the parser's limits are refused, and
 * they drive the start, characters and end callbacks one by one. Fields match element names
 * case-sensitively wherever the element is nested. Each field takes the text gathered in its
 * element once, when the element ends.
 */
#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include "Platform/Foundation/HostileInputs.h"

#include <gtest/gtest.h>

using pz::PZUpdateXMLModel;
using pz::PZUpdateXMLParserDelegate;

namespace {

TEST(PZUpdateXMLParserDelegateTest, BooleanTexts)
{
    // Only text that parses as a 64-bit integer equal to zero, with an optional sign, or the exact
    // text "false" gives false; everything else is true, including empty, padded, differently
    // cased and overflowing text, so "-0" and "000" are false while "-7" and
    // "99999999999999999999" are true.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "true", true },
        { "false", false },
        { "", true },
        { "0", false },
        { "+0", false },
        { "-0", false },
        { "000", false },
        { "2", true },
        { "-7", true },
        { "False", true },
        { "TRUE", true },
        { "yes", true },
        { "no", true },
        { " 0", true },
        { "0 ", true },
        { "1.0", true },
        { "+", true },
        // Beyond 64 bits the text is no integer, and any other text is true.
        { "99999999999999999999", true },
        { "-9223372036854775808", true },
        { "9223372036854775807", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PZUpdateXMLParserDelegate::booleanValue(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(PZUpdateXMLParserDelegateTest, FieldsStandAnywhereAndOtherTextIsIgnored)
{
    PZUpdateXMLParserDelegate delegate;
    // Before any parse the current element is an empty string; after a parse it is unset.
    EXPECT_EQ(delegate.currentElement(), QString());
    // Loose text and text between fields are ignored. Name is found inside group, the amp entity
    // and CDATA are decoded, and lowercase miniversion matches no field.
    ASSERT_TRUE(delegate.parse(R"(<?xml version="1.0"?>
        <root>loose text<group><Name>Velmo</Name></group>
          <BundleId>a.b</BundleId>between<MiniVersion>1.&amp;2</MiniVersion>
          <miniversion>9</miniversion><ExpiredDate><![CDATA[2024-06-01]]></ExpiredDate>
          <ExpiredOSVersion>15<x/>.0</ExpiredOSVersion>
        </root>)"));
    PZUpdateXMLModel expected;
    expected.Name = "Velmo";
    expected.BundleId = "a.b";
    expected.MiniVersion = "1.&2";
    expected.ExpiredDate = "2024-06-01";
    // Text after a nested element belongs to no field element.
    expected.ExpiredOSVersion = "15";
    EXPECT_EQ(delegate.update(), expected);
    EXPECT_FALSE(delegate.currentElement().has_value());
}

TEST(PZUpdateXMLParserDelegateTest, ALaterFeedOverwritesOnlyWhatItSupplies)
{
    PZUpdateXMLParserDelegate delegate;
    // The second parse keeps BundleId, adds MiniVersion and turns ForceUpdateToTheLatest from true
    // ("1") to false.
    ASSERT_TRUE(delegate.parse("<a><BundleId>a.b</BundleId><ForceUpdateToTheLatest>1</ForceUpdateToTheLatest></a>"));
    ASSERT_TRUE(
        delegate.parse("<a><MiniVersion>2.0</MiniVersion><ForceUpdateToTheLatest>false</ForceUpdateToTheLatest></a>"));
    ASSERT_TRUE(delegate.update().has_value());
    EXPECT_EQ(delegate.update()->BundleId, "a.b");
    EXPECT_EQ(delegate.update()->MiniVersion, "2.0");
    EXPECT_EQ(delegate.update()->ForceUpdateToTheLatest, false);
}

TEST(PZUpdateXMLParserDelegateTest, AParseErrorDropsTheRecordForGood)
{
    PZUpdateXMLParserDelegate delegate;
    // Empty input, mismatched tags, non-XML text and an undefined entity each fail on a fresh
    // delegate and leave no record.
    for (const char* bad : { "", "<a><BundleId>x</a>", "{\"json\": true}", "<a>&undefined;</a>" }) {
        PZUpdateXMLParserDelegate fresh;
        EXPECT_FALSE(fresh.parse(bad)) << bad;
        EXPECT_FALSE(fresh.update().has_value()) << bad;
    }
    // An unclosed root fails, after which even a well-formed feed leaves update() empty.
    EXPECT_FALSE(delegate.parse("<a><BundleId>x</BundleId>"));
    EXPECT_TRUE(delegate.parse("<a><BundleId>y</BundleId></a>"));
    EXPECT_FALSE(delegate.update().has_value());
}

// A feed of the given size whose Name repeats an internal entity of 4,000 characters: expanded, the 64 KiB feed
// would give about 60 MB of text and the 1 MiB one about 1 GB.
QByteArray amplifyingFeed(qsizetype size)
{
    QByteArray feed = "<?xml version=\"1.0\"?><!DOCTYPE Update [<!ENTITY e \"" + QByteArray(4000, 'x')
        + "\">]><Update><BundleId>a.b</BundleId><Name>";
    const QByteArray tail = "</Name></Update>";
    // Each reference is 3 bytes and is added only while it and the tail still fit, so the feed
    // never exceeds the given size.
    while (feed.size() + 3 + tail.size() <= size) {
        feed += "&e;";
    }
    return feed + tail;
}

TEST(PZUpdateXMLParserDelegateTest, AnyDocumentTypeDeclarationIsAParseError)
{
    // Every document here carries a declaration: an entity-amplifying one, a bare one, one with an
    // external id, one defining a single entity and one declaring an element. All are refused
    // alike.
    const QByteArray documents[] = {
        amplifyingFeed(64 << 10),
        "<!DOCTYPE Update><Update><BundleId>a.b</BundleId></Update>",
        "<!DOCTYPE Update SYSTEM \"https://example.com/feed.dtd\"><Update><BundleId>a.b</BundleId></Update>",
        "<!DOCTYPE Update [<!ENTITY id \"a.b\">]><Update><BundleId>&id;</BundleId></Update>",
        "<!DOCTYPE Update [<!ELEMENT Update ANY>]><Update><BundleId>a.b</BundleId></Update>",
    };
    for (const QByteArray& document : documents) {
        PZUpdateXMLParserDelegate delegate;
        EXPECT_FALSE(delegate.parse(document)) << document.left(80).toStdString();
        EXPECT_FALSE(delegate.update().has_value()) << document.left(80).toStdString();
    }
    // The same feed without its declaration reads.
    PZUpdateXMLParserDelegate plain;
    EXPECT_TRUE(plain.parse("<Update><BundleId>a.b</BundleId></Update>"));
    EXPECT_EQ(plain.update()->BundleId, "a.b");
}

// Feeds a server could send, each within the 1 MiB the download takes: refused where they pass the parser's
// limits (attributes of one element, depth), read in one pass otherwise. Times are in bench/ReaderBudgetBench.
TEST(PZUpdateXMLParserDelegateTest, FeedsCostInProportionToTheirSize)
{
    // The same attribute feeds are refused in UTF-16, UTF-7 and EBCDIC, while their two-attribute
    // forms read, so the limits are tied to the attribute count, not to the encoding. An
    // undeclared prefix still reads, and an undeclared entity does not.
    const struct {
        const char* what;
        QByteArray feed;
        bool reads;
    } cases[] = {
        { "20,000 attributes", hostile::attributesFeed(20000), false },
        { "100,000 attributes in 1 MiB", hostile::attributesFeed(100000), false },
        { "attributes in UTF-16", hostile::utf16(hostile::attributesFeed(20000)), false },
        { "attributes in UTF-7", hostile::utf7({}, hostile::attributesFeed(20000)), false },
        { "attributes in EBCDIC", hostile::ebcdic(hostile::attributesFeed(20000)), false },
        { "two attributes in UTF-7", hostile::utf7({}, hostile::attributesFeed(2)), true },
        { "two attributes in EBCDIC", hostile::ebcdic(hostile::attributesFeed(2)), true },
        { "an entity declared in 1 MiB", amplifyingFeed(1 << 20), false },
        { "8,000 elements deep, each declaring 8 namespaces", hostile::nestedNamespacesFeed(8000, 8), false },
        { "500 elements deep", hostile::nestedNamespacesFeed(500, 2), true },
        { "500 elements deep, each declaring 8 namespaces", hostile::nestedNamespacesFeed(500, 8), true },
        { "an undeclared prefix", "<Update p:x=\"1\"><BundleId>a.b</BundleId></Update>", true },
        { "1 MiB of empty elements", hostile::smallElementsFeed("<a/>", 1 << 20), true },
        { "UTF-16 without a byte-order mark",
            hostile::utf16As("<Update><BundleId>a.b</BundleId></Update>", QStringEncoder::Utf16BE, false), true },
        { "an entity nobody declared", "<Update><BundleId>&e;</BundleId></Update>", false },
        { "two attributes", hostile::attributesFeed(2), true },
        { "1 MiB of text pieces", hostile::piecesFeed((1 << 20) / 8 - 16), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.feed.size(), 1 << 20);
        PZUpdateXMLParserDelegate delegate;
        EXPECT_EQ(delegate.parse(c.feed), c.reads);
        EXPECT_EQ(delegate.update().has_value(), c.reads);
    }
    PZUpdateXMLParserDelegate pieces;
    // The pieces are joined into a single Name of 1,000 characters.
    ASSERT_TRUE(pieces.parse(hostile::piecesFeed(1000)));
    EXPECT_EQ(pieces.update()->Name, QString(1000, u'n'));
}

// A field takes its text once, when its element ends (or another begins), not at every piece.
TEST(PZUpdateXMLParserDelegateTest, AFieldTakesItsTextWhenItsElementEnds)
{
    PZUpdateXMLParserDelegate delegate;
    // The callbacks are driven directly, with no parse call.
    delegate.parserDidStartElement("MiniVersion");
    delegate.parserFoundCharacters("1.");
    delegate.parserFoundCharacters("5");
    EXPECT_FALSE(delegate.update()->MiniVersion.has_value());
    delegate.parserDidEndElement("MiniVersion");
    EXPECT_EQ(delegate.update()->MiniVersion, "1.5");

    delegate.parserDidStartElement("ForceUpdateToTheLatest");
    // The pieces are joined before booleanValue sees them, so "fal" and "se" give false.
    delegate.parserFoundCharacters("fal");
    delegate.parserFoundCharacters("se");
    delegate.parserDidEndElement("ForceUpdateToTheLatest");
    EXPECT_EQ(delegate.update()->ForceUpdateToTheLatest, false);

    // Text before a nested element belongs to the outer one; an element without text leaves its field alone.
    ASSERT_TRUE(delegate.parse("<Update><BundleId>a.b<x/>c</BundleId><Name></Name></Update>"));
    // The "c" after the nested element is dropped, as with ExpiredOSVersion above.
    EXPECT_EQ(delegate.update()->BundleId, "a.b");
    EXPECT_FALSE(delegate.update()->Name.has_value());
}

} // namespace
