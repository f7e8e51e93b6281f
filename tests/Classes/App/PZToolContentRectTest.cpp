/*
 * Checks PZTool::dockContentRect, which boxes the nearly opaque pixels of a Dock window image in
 * points relative to the given bounds. Helpers build a left-painted band, a uniform fill and a
 * sparse grid of opaque samples. The parameterised cases wrap each image in a WindowImage with
 * 1024-byte rows. The raw tests pass bytes with their own stride. The expected rects fit one rule:
 * the box starts one point before the bounds' origin and ends at (last opaque sample + step) /
 * scale. For the worked example, (160 + 4) / 2 = 82 across and (36 + 4) / 2 = 20 down.
 */
#include "App/PZTool.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

// Prints rects as origin and size, so failed comparisons show readable values.
static void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// An image of the given size, transparent, with the columns [0, opaqueColumns) painted in the colour.
QImage band(int width, int height, int opaqueColumns, QRgb colour = qRgba(40, 40, 40, 255))
{
    // ARGB32 filled transparent, so only the painted columns can count as content.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < opaqueColumns; ++x)
            image.setPixel(x, y, colour);
    return image;
}

QImage uniform(QRgb colour)
{
    QImage image(400, 40, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// 1000 samples (250 columns x 4 rows at step 4) of which the first `opaque` in row 0 are opaque.
QImage sparse(int opaque)
{
    // 1000 px over 500 pt gives scale 2 and a step of 4. Opaque samples sit only in row 0, at x =
    // 0, 4, 8, and so on.
    QImage image(1000, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < opaque; ++i)
        image.setPixel(i * 4, 0, qRgba(0, 0, 0, 255));
    return image;
}

struct ContentCase {
    const char* name;
    std::function<QImage()> image;
    QRectF bounds;
    QRectF expected;
};

// Only the name is printed, since the image factory cannot be shown.
void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

class PZToolContentRectTest : public ::testing::TestWithParam<ContentCase> { };

TEST_P(PZToolContentRectTest, BoxesTheNearlyOpaqueSamples)
{
    const ContentCase& c = GetParam();
    // Rows padded well past their pixels, as the window server may deliver them.
    EXPECT_EQ(PZTool::dockContentRect(platform::WindowImage::fromImage(c.image(), 1024), c.bounds), c.expected);
}

// A default QRectF, expected whenever there is no content to measure.
const QRectF zero;

INSTANTIATE_TEST_SUITE_P(DockImages, PZToolContentRectTest,
    ::testing::Values(
        // 400 px for 200 pt: s = 2, samples every 4 px; opaque samples in columns 0..160, rows 0..36.
        ContentCase {
            "WorkedExample", [] { return band(400, 40, 164); }, QRectF(10, 800, 200, 20), QRectF(9, 799, 83, 21) },
        ContentCase { "OpacityThresholdCounts", [] { return band(400, 40, 164, qRgba(9, 9, 9, 0xA9)); },
            QRectF(0, 0, 200, 20), QRectF(-1, -1, 83, 21) },
        ContentCase { "BelowThresholdIsNoContent", [] { return band(400, 40, 164, qRgba(9, 9, 9, 0xA8)); },
            QRectF(0, 0, 200, 20), zero },
        ContentCase { "MoreThanNinetyNinePercentClear", [] { return sparse(9); }, QRectF(0, 0, 500, 8), zero },
        ContentCase { "NinetyNinePercentClearIsMeasured", [] { return sparse(10); }, QRectF(0, 0, 500, 8),
            QRectF(-1, -1, 21, 3) },
        ContentCase {
            "UniformBelowFullOpacity", [] { return uniform(qRgba(20, 20, 20, 250)); }, QRectF(0, 0, 200, 20), zero },
        ContentCase { "UniformAtFullOpacity", [] { return uniform(qRgba(20, 20, 20, 255)); }, QRectF(0, 0, 200, 20),
            QRectF(-1, -1, 201, 21) },
        ContentCase { "BoundsUnderOnePoint", [] { return band(400, 40, 164); }, QRectF(0, 0, 0.5, 20), zero },
        ContentCase { "BoundsWithoutHeight", [] { return band(400, 40, 164); }, QRectF(0, 0, 200, 0), zero },
        ContentCase { "ImageNarrowerThanBounds", [] { return band(100, 40, 50); }, QRectF(0, 0, 200, 20), zero },
        // Widths that no integer holds never reach the conversion.
        ContentCase { "InfiniteBoundsWidth", [] { return band(400, 40, 164); },
            QRectF(0, 0, std::numeric_limits<double>::infinity(), 20), zero },
        ContentCase { "HugeBoundsWidth", [] { return band(400, 40, 164); }, QRectF(0, 0, 1e300, 20), zero },
        ContentCase { "NaNBoundsWidth", [] { return band(400, 40, 164); },
            QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 20), zero },
        ContentCase { "NoImage", [] { return QImage(); }, QRectF(0, 0, 200, 20), zero }),
    [](const auto& info) { return std::string(info.param.name); });

// Raw window-server data: rows padded by 16 bytes, and data too short for its size.
TEST(PZToolContentRectRawTest, FollowsThePaddedRowStride)
{
    // Each row is 1616 bytes, 16 past its 1600 pixel bytes. The opaque pixels are copied in host
    // byte order.
    const int width = 400, height = 40, rowBytes = width * 4 + 16;
    QByteArray data(rowBytes * height, '\0');
    const quint32 opaque = 0xFF202020u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 164; ++x)
            std::memcpy(data.data() + y * rowBytes + x * 4, &opaque, 4);
    // The same 164 opaque columns as the band case, so the same box results once the stride is
    // honoured.
    EXPECT_EQ(PZTool::dockContentRect(width, height, data, QRectF(0, 0, 200, 20)), QRectF(-1, -1, 83, 21));
}

TEST(PZToolContentRectRawTest, DataShorterThanTheImageGivesNothing)
{
    // One pixel's worth of bytes short, and then no bytes at all: both give an empty rect instead
    // of reading past the data.
    const QByteArray data(400 * 40 * 4 - 4, '\xFF');
    EXPECT_EQ(PZTool::dockContentRect(400, 40, data, QRectF(0, 0, 200, 20)), QRectF());
    EXPECT_EQ(PZTool::dockContentRect(400, 40, QByteArray(), QRectF(0, 0, 200, 20)), QRectF());
}

} // namespace
