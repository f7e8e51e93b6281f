#pragma once

// Measures and draws text as plain characters (never markup): wrapping at words or characters, a limit on
// lines, and clipping or head, tail or middle truncation of what does not fit. Used by the text cells.

#include "Platform/AppKit/LineBreakMode.h"
#include "Platform/AppKit/TextAlignment.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <limits>
#include <vector>

class QPainter;

namespace platform {

class PlainTextLayout {
public:
    struct Options {
        QFont font;
        bool wraps = false;
        LineBreakMode lineBreakMode = LineBreakMode::ByClipping;
        int maximumNumberOfLines = 0; // 0: no limit
        double width = std::numeric_limits<double>::max(); // the width lines may take when wrapping
    };

    // The lines shown, after wrapping and the line limit (a cut last line is not yet truncated).
    static std::vector<QString> lines(const QString& text, const Options& options, bool* cut = nullptr);
    // The size the text needs: the widest line and one line height per line (one line for empty text).
    static QSizeF size(const QString& text, const Options& options);
    // Draws the lines from the top of the rectangle, truncating per the line-break mode.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const Options& options,
        TextAlignment alignment, const QColor& color);
};

} // namespace platform
