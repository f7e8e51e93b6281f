// A real number in an archive decoded as a 64-bit integer: its whole part exactly up to the edges of the type,
// 0 past them.

#include "Platform/Foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <limits>

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

TEST(KeyedUnarchiverNumberTest, ARealDecodesAsItsWholePartWithinTheRange)
{
    constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
    const struct {
        const char* label;
        double stored;
        qint64 decoded;
    } cases[] = {
        { "Fraction", -2.9, -2 },
        { "HighestDoubleBelow2To63", 9223372036854774784.0, 9223372036854774784 },
        { "MinusTwoToThe63", -9223372036854775808.0, int64Min },
        { "TwoToThe63", 9223372036854775807.0, 0 },
        { "Huge", 1e300, 0 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KeyedArchiver archiver({ "PZShortcut", "NSObject" });
        archiver.encodeObject(c.stored, "n");
        const auto unarchiver = KeyedUnarchiver::forRootOfClass(archiver.archivedData(), "PZShortcut");
        ASSERT_TRUE(unarchiver);
        EXPECT_EQ(unarchiver->decodeInt64ForKey("n"), c.decoded);
    }
}

} // namespace
