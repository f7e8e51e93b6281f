#pragma once

// A layer that shows a string (CATextLayer) as plain text: font and size, foreground colour, wrapping,
// truncation and alignment. Text comes out upright whichever way the owning view's y axis points.

#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/Layer.h"

#include <QString>

namespace platform {

class TextLayer : public Layer {
public:
    enum class Truncation { None, Start, End, Middle };
    enum class Alignment { Natural, Left, Right, Center, Justified };

    static std::shared_ptr<TextLayer> make() { return std::shared_ptr<TextLayer>(new TextLayer()); }

    QString string() const { return string_; }
    void setString(const QString& text);
    Font font() const { return font_; }
    void setFont(const Font& font);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    QColor foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const QColor& color);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool on);
    Truncation truncationMode() const { return truncation_; }
    void setTruncationMode(Truncation mode);
    Alignment alignmentMode() const { return alignment_; }
    void setAlignmentMode(Alignment mode);

    // The size the string needs on one line.
    QSizeF preferredSize() const;

protected:
    TextLayer() = default;
    void drawContents(QPainter& painter) const override;

private:
    QFont qtFont() const;
    QString string_;
    Font font_;
    double fontSize_ = 36.0;
    QColor foregroundColor_ { Qt::white };
    bool wrapped_ = false;
    Truncation truncation_ = Truncation::None;
    Alignment alignment_ = Alignment::Natural;
};

} // namespace platform
