#pragma once

// Comparing a picture drawn at a backing scale with the same drawing at one pixel per point: each block of
// scale x scale pixels is averaged into one, and the two are then compared quadrant by quadrant and pixel by pixel.

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace testsupport {

// One pixel per point, each the average of the `scale` x `scale` block it stands for (premultiplied channels).
inline QImage averagedToPoints(const QImage& picture, int scale)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage points(source.width() / scale, source.height() / scale, QImage::Format_ARGB32_Premultiplied);
    const int block = scale * scale;
    for (int y = 0; y < points.height(); ++y) {
        for (int x = 0; x < points.width(); ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < scale; ++dy) {
                const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y * scale + dy));
                for (int dx = 0; dx < scale; ++dx) {
                    const QRgb p = row[x * scale + dx];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            reinterpret_cast<QRgb*>(points.scanLine(y))[x] = qRgba(r / block, g / block, b / block, a / block);
        }
    }
    return points;
}

// How many pixels of each quadrant (top left, top right, bottom left, bottom right) carry ink.
inline std::array<int, 4> inkByQuadrant(const QImage& picture, int minimumAlpha = 40)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::array<int, 4> ink {};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) >= minimumAlpha)
                ++ink[(y >= image.height() / 2 ? 2 : 0) + (x >= image.width() / 2 ? 1 : 0)];
        }
    }
    return ink;
}

// Mean absolute difference over all channels of two pictures of one size, in 0...255; 255 when the sizes differ.
inline double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            total += std::abs(qAlpha(p[col]) - qAlpha(q[col])) + std::abs(qRed(p[col]) - qRed(q[col]))
                + std::abs(qGreen(p[col]) - qGreen(q[col])) + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return total / (4.0 * x.width() * x.height());
}

// How many pixels differ where both pictures lie (from their top left).
inline int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Titles in the scripts a font needs fallbacks for, and as many codepoints as `text` has of one that no font
// draws: what the missing-glyph boxes look like in its place.
inline const char* const scriptTitles[] = { "中文标题", "日本語のタイトル", "한국어제목", "📚🌴" };
inline QString missingGlyphs(const QString& text)
{
    return QString::fromUcs4(U"\U0010FFFD").repeated(text.toUcs4().size());
}

// Empty when a picture drawn at `scale` shows what the one drawn at 1x shows: the same size in points, ink in each
// quadrant within a tenth (and a few pixels) of the 1x count, and a small mean difference (text and soft edges
// fall on other pixels at another scale). Otherwise what differs, for the test's message.
inline std::string sameAtScale(const QImage& atOne, const QImage& atScale, int scale, double meanTolerance = 12)
{
    if (atScale.size() != atOne.size() * scale)
        return "sizes differ";
    const QImage points = averagedToPoints(atScale, scale);
    const auto one = inkByQuadrant(atOne);
    const auto scaled = inkByQuadrant(points);
    std::string why;
    for (int q = 0; q < 4; ++q) {
        if (std::abs(one[q] - scaled[q]) > one[q] / 10 + 4)
            why += "quadrant " + std::to_string(q) + ": " + std::to_string(one[q]) + " inked at 1x, "
                + std::to_string(scaled[q]) + " at scale; ";
    }
    const double mean = meanDifference(atOne, points);
    if (mean > meanTolerance)
        why += "mean difference " + std::to_string(mean);
    return why;
}

} // namespace testsupport
