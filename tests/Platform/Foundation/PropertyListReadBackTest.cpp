// The writer counts as the reader counts: what serialize gives under a node limit reads back under that limit,
// and what the reader would refuse is never produced, in either form.

#include "Platform/Foundation/PropertyList.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

using platform::PropertyList;

namespace {

TEST(PropertyListReadBackTest, TheWritersLimitIsTheReadersLimit)
{
    // 1 dictionary + 2 keys + a list of 2 + a dictionary of 1 entry (key and value): 9 nodes.
    const QVariantMap tree { { "a", QVariantList { 1, 2 } }, { "b", QVariantMap { { "c", true } } } };
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        SCOPED_TRACE(format == PropertyList::Format::Xml ? "xml" : "binary");
        const QByteArray atLimit = PropertyList::serialize(tree, format, 9);
        ASSERT_FALSE(atLimit.isEmpty());
        EXPECT_EQ(PropertyList::parse(atLimit, 9), tree);
        EXPECT_FALSE(PropertyList::parse(atLimit, 8).isValid());
        EXPECT_TRUE(PropertyList::serialize(tree, format, 8).isEmpty());
    }
}

TEST(PropertyListReadBackTest, NothingPastTheReadersSizeIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.plist");
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "keep", "precious" } }));
    const struct {
        const char* label;
        QVariant value;
        PropertyList::Format format;
    } cases[] = {
        { "BinaryData", QByteArray(PropertyList::maximumFileSize, 'x'), PropertyList::Format::Binary },
        // Base64 makes 12 MiB of data 16 MiB of text.
        { "XmlData", QByteArray(12 << 20, 'x'), PropertyList::Format::Xml },
        { "BinaryText", QString(PropertyList::maximumFileSize / 2, QChar(0x4E2D)), PropertyList::Format::Binary },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(PropertyList::serialize(c.value, c.format).isEmpty());
        EXPECT_FALSE(PropertyList::write(path, QVariantMap { { "large", c.value } }, c.format));
        EXPECT_EQ(PropertyList::read(path).toMap(), (QVariantMap { { "keep", "precious" } }));
    }
    // Just within the cap, it is written and read back.
    const QByteArray fits(PropertyList::maximumFileSize - 256, 'y');
    ASSERT_TRUE(PropertyList::write(path, QVariantMap { { "d", fits } }));
    EXPECT_EQ(PropertyList::read(path).toMap().value("d").toByteArray(), fits);
}

} // namespace
