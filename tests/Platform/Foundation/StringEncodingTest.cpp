#include "Platform/Foundation/StringEncoding.h"

#include <gtest/gtest.h>

using platform::StringEncoding;

TEST(StringEncodingTest, StrictUTF8)
{
    const struct {
        QByteArray bytes;
        std::optional<QString> expected;
    } cases[] = {
        { "", QString() }, { "plain", QString("plain") }, { "\xe4\xb8\xad\xe6\x96\x87", QString::fromUtf8("中文") },
        { "\xef\xbb\xbf"
          "bom",
            QString("bom") },
        { QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3) }, { "\xff", std::nullopt },
        { "abc\xe4\xb8", std::nullopt }, // cut off at the end
        { "\xc0\xaf", std::nullopt }, // overlong
        { "\xed\xa0\x80", std::nullopt }, // a surrogate
        { "\xf4\x90\x80\x80", std::nullopt }, // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const auto decoded = StringEncoding::decodeUTF8(c.bytes);
        EXPECT_EQ(decoded, c.expected) << c.bytes.toHex().toStdString();
        if (decoded && c.bytes.isEmpty()) {
            EXPECT_TRUE(decoded->isEmpty());
        }
    }
}
