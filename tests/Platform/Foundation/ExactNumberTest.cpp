// Whole numbers out of doubles, checked at the edges of the target type exactly and refused past them.

#include "Platform/Foundation/ExactNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::ExactNumber;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The minimum, -2^63, is exactly a double, while the maximum is not: doubles near it are 1024
// apart.
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

// Each case gives three expectations. truncated drops the fraction and refuses only values outside
// the type. whole also refuses any fraction. saturated clamps to the nearest edge and maps NaN to
// 0.
TEST(ExactNumberTest, Int64AtItsEdgesAndPastThem)
{
    const struct {
        const char* label;
        double value;
        std::optional<qint64> truncated;
        std::optional<qint64> whole;
        qint64 saturated;
    } cases[] = {
        { "Zero", 0.0, 0, 0, 0 },
        { "NegativeZero", -0.0, 0, 0, 0 },
        { "Fraction", 2.9, 2, std::nullopt, 2 },
        { "NegativeFraction", -2.9, -2, std::nullopt, -2 },
        // 9223372036854775807.0 is 2^63 as a double: one past the highest qint64.
        { "TwoToThe63", 9223372036854775807.0, std::nullopt, std::nullopt, int64Max },
        { "HighestDoubleBelow2To63", 9223372036854774784.0, 9223372036854774784, 9223372036854774784,
            9223372036854774784 },
        { "MinusTwoToThe63", -9223372036854775808.0, int64Min, int64Min, int64Min },
        { "NextDoubleBelowMinus2To63", -9223372036854777856.0, std::nullopt, std::nullopt, int64Min },
        { "Huge", 1e300, std::nullopt, std::nullopt, int64Max },
        { "NegativeHuge", -1e300, std::nullopt, std::nullopt, int64Min },
        { "Infinity", inf, std::nullopt, std::nullopt, int64Max },
        { "NegativeInfinity", -inf, std::nullopt, std::nullopt, int64Min },
        { "NaN", nan, std::nullopt, std::nullopt, 0 },
    };
    // SCOPED_TRACE names the case in any failure, since all cases share the same three checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ExactNumber::truncated<qint64>(c.value), c.truncated);
        EXPECT_EQ(ExactNumber::whole<qint64>(c.value), c.whole);
        EXPECT_EQ(ExactNumber::saturated<qint64>(c.value), c.saturated);
    }
}

TEST(ExactNumberTest, NarrowAndUnsignedTypesAndCallersBounds)
{
    // Both qint32 edges are exact doubles, so the value one past each edge can be tested directly.
    EXPECT_EQ(ExactNumber::whole<qint32>(2147483647.0), 2147483647);
    EXPECT_EQ(ExactNumber::whole<qint32>(2147483648.0), std::nullopt);
    EXPECT_EQ(ExactNumber::whole<qint32>(-2147483648.0), std::numeric_limits<qint32>::min());
    EXPECT_EQ(ExactNumber::whole<qint32>(-2147483649.0), std::nullopt);
    // 2147483647.9 still fits because the fraction is dropped before the range is checked.
    EXPECT_EQ(ExactNumber::truncated<qint32>(2147483647.9), 2147483647);
    // 2^64 does not fit; the highest double below it does.
    EXPECT_EQ(ExactNumber::whole<quint64>(18446744073709551616.0), std::nullopt);
    // 2^64 minus 2048, since doubles just below 2^64 are 2048 apart.
    EXPECT_EQ(ExactNumber::whole<quint64>(18446744073709549568.0), 18446744073709549568ull);
    EXPECT_EQ(ExactNumber::whole<quint64>(-1.0), std::nullopt);
    // -0.5 truncates to 0, which fits an unsigned type, while whole refuses -1.0 outright.
    EXPECT_EQ(ExactNumber::truncated<quint64>(-0.5), 0u);
    EXPECT_EQ(ExactNumber::saturated<quint64>(-5.0), 0u);
    EXPECT_EQ(ExactNumber::whole<quint16>(65535.0), 65535);
    EXPECT_EQ(ExactNumber::whole<quint16>(65536.0), std::nullopt);
    // A caller's own range, checked on the integer.
    EXPECT_EQ(ExactNumber::truncated<qint64>(10.5, 0, 10), 10);
    EXPECT_EQ(ExactNumber::truncated<qint64>(11.0, 0, 10), std::nullopt);
    EXPECT_EQ(ExactNumber::whole<qint64>(-1.0, 0, 10), std::nullopt);
}

} // namespace
