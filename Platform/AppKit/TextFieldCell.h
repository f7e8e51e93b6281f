#pragma once

// The cell that measures, draws and edits a text field's text (NSTextFieldCell). Subclasses may move the drawing
// rectangle, the size the text needs and where the field editor opens. Text is always plain.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/LineBreakMode.h"
#include "Platform/AppKit/PlainTextLayout.h"
#include "Platform/AppKit/TextAlignment.h"
#include "Platform/Desktop/Event.h"

#include <QRectF>
#include <QString>

class QLineEdit;
class QObject;
class QPainter;

namespace platform {

class View;

// Hit-test results (NSCell.HitResult bits).
namespace CellHit {
constexpr unsigned none = 0;
constexpr unsigned contentArea = 1;
constexpr unsigned editableTextArea = 2;
constexpr unsigned trackableArea = 4;
} // namespace CellHit

class TextFieldCell {
public:
    TextFieldCell() = default;
    explicit TextFieldCell(const QString& text)
        : stringValue_(text)
    {
    }
    virtual ~TextFieldCell() = default;

    const QString& stringValue() const { return stringValue_; }
    void setStringValue(const QString& text) { stringValue_ = text; }
    const QString& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const QString& text) { placeholder_ = text; }
    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font.isNull() ? Font::systemFont(Font::systemFontSize()) : font; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled) { bezeled_ = bezeled; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }
    // One line that scrolls sideways while edited. A cell that does not scroll wraps when its line-break
    // mode wraps (word or character wrapping, the default).
    bool isScrollable() const { return scrollable_; }
    void setScrollable(bool scrollable) { scrollable_ = scrollable; }
    bool wraps() const
    {
        return !scrollable_
            && (lineBreakMode_ == LineBreakMode::ByWordWrapping || lineBreakMode_ == LineBreakMode::ByCharWrapping);
    }
    // Word wrapping (and no scrolling), or clipping.
    void setWraps(bool wraps);
    bool truncatesLastVisibleLine() const { return truncatesLastVisibleLine_; }
    void setTruncatesLastVisibleLine(bool truncates) { truncatesLastVisibleLine_ = truncates; }
    // 0: no limit.
    int maximumNumberOfLines() const { return maximumNumberOfLines_; }
    void setMaximumNumberOfLines(int lines) { maximumNumberOfLines_ = std::max(0, lines); }

    // Where the text is drawn inside a frame: the frame less the bezel or border and the text padding.
    virtual QRectF drawingRectForBounds(const QRectF& bounds) const;
    // The size the text needs within the bounds' width (when it wraps), padding and border included.
    virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;
    // The size the text needs without a width limit.
    QSizeF cellSize() const;

    // Draws background, border and text in the frame (top-left origin, y down).
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, View* controlView);
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, View* controlView);

    // Opens the field editor over `frame` (the control's coordinates) and selects a range of the text.
    virtual void selectWithFrame(
        const QRectF& frame, View* controlView, QLineEdit* editor, QObject* delegate, int start, int length);
    // Opens the field editor over `frame` for an editing click.
    virtual void editWithFrame(
        const QRectF& frame, View* controlView, QLineEdit* editor, QObject* delegate, const Event& event);
    virtual void endEditing(QLineEdit* editor);

    // What a click at the event's location lies on within the frame.
    virtual unsigned hitTestForEvent(const Event& event, const QRectF& frame, View* controlView);

    // Copies text, font, text colour, alignment and editability from another cell: a replaced cell keeps what
    // the field shows, but its own bezel, border and background.
    void takeContentFrom(const TextFieldCell& other);

protected:
    // How the text is laid out within a width.
    PlainTextLayout::Options layoutOptions(double width) const;
    double horizontalPadding() const;
    double verticalPadding() const;
    // Places the editor over the frame with the cell's font and text.
    void placeEditor(const QRectF& frame, View* controlView, QLineEdit* editor);

private:
    QString stringValue_;
    QString placeholder_;
    Font font_ = Font::systemFont(Font::systemFontSize());
    Color textColor_ = Color::controlTextColor();
    Color backgroundColor_ = Color::controlBackgroundColor();
    bool drawsBackground_ = false;
    TextAlignment alignment_ = TextAlignment::Natural;
    LineBreakMode lineBreakMode_ = LineBreakMode::ByWordWrapping;
    bool editable_ = false;
    bool selectable_ = false;
    bool bezeled_ = false;
    bool bordered_ = false;
    bool scrollable_ = false;
    bool truncatesLastVisibleLine_ = false;
    int maximumNumberOfLines_ = 0;
};

} // namespace platform
