#pragma once

// The platform's measurement of plain text in one font (NSString's boundingRect(with:options:attributes:)):
// with the line-fragment-origin option the text wraps at the width (at words, a word too long for a line at
// characters) and the rectangle starts at the top of the first line; without it the text is measured as one
// line around its baseline origin, the rectangle reaching down to the descender. The height never cuts the
// measure. Widths not above zero, not finite or beyond what Qt's layout handles measure without a limit.
// Sizes are in points, fractions kept. Safe from any thread.

#include "Platform/AppKit/Font.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace platform {

// NSString.DrawingOptions
using StringDrawingOptions = quint64;
namespace StringDrawingOption {
constexpr StringDrawingOptions usesLineFragmentOrigin = 0x1;
constexpr StringDrawingOptions usesFontLeading = 0x2;
constexpr StringDrawingOptions usesDeviceMetrics = 0x8;
constexpr StringDrawingOptions truncatesLastVisibleLine = 0x20;
} // namespace StringDrawingOption

class StringDrawing {
public:
    // Lines are ascender plus descender high; with usesFontLeading the font's leading joins each line.
    static QRectF boundingRect(const QString& text, const QSizeF& size, StringDrawingOptions options, const Font& font);

    // The widest line Qt lays out reliably; a wider limit is no limit for any text that fits in memory.
    static constexpr double largestLayoutWidth = 1.0e7;
};

} // namespace platform
