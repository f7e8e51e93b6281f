#pragma once

// A view of plain text (NSTextView) as a scroll view's document: wraps at its width, grows down to fit its
// text, and draws its background when asked to. Editing is not offered; selecting copies nothing.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/TextAlignment.h"
#include "Platform/AppKit/View.h"

namespace platform {

class TextView : public View {
    Q_OBJECT
public:
    explicit TextView(const QRectF& frame = {});

    const QString& string() const { return text_; }
    void setString(const QString& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    // Space around the text (NSTextView.textContainerInset).
    QSizeF textContainerInset() const { return inset_; }
    void setTextContainerInset(const QSizeF& inset);

    // The height the text needs at a width, insets included.
    double heightForWidth(double width) const;
    // Grows or shrinks the height to the text at the current width (at least the clip view's height).
    void sizeToFitText();

    bool isFlipped() const override { return true; }
    void setFrameSize(const QSizeF& size) override;
    void layout() override { sizeToFitText(); }
    void viewDidMoveToSuperview() override { sizeToFitText(); }

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    QString text_;
    Font font_ = Font::systemFont(Font::systemFontSize());
    Color textColor_ = Color::textColor();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool drawsBackground_ = true;
    Color backgroundColor_ = Color::controlBackgroundColor();
    bool editable_ = true;
    bool selectable_ = true;
    QSizeF inset_;
    bool sizing_ = false;
};

} // namespace platform
