#pragma once

// A text field or label (NSTextField). The text is always plain characters, never markup. Measuring, drawing
// and placing the field editor belong to its cell, which a subclass may replace.

#include "Platform/AppKit/Control.h"
#include "Platform/AppKit/TextFieldCell.h"

#include <memory>

class QLineEdit;

namespace platform {

class TextField : public Control {
    Q_OBJECT
public:
    // An editable, bezeled field.
    explicit TextField(const QRectF& frame = {});
    ~TextField() override;

    // A one-line label: not editable or selectable, no bezel or background, clipped; sized to fit.
    static TextField* labelWithString(const QString& text);
    // A label whose text wraps at words; selectable; sized to fit.
    static TextField* wrappingLabelWithString(const QString& text);
    // An editable one-line field that scrolls its text; sized to fit.
    static TextField* textFieldWithString(const QString& text);

    TextFieldCell* cell() const { return cell_.get(); }
    // Replaces the cell; the new cell takes over the text and its look (not its scrolling or wrapping).
    void setCell(std::unique_ptr<TextFieldCell> cell);

    QString stringValue() const;
    void setStringValue(const QString& text);
    QString placeholderString() const { return cell_->placeholderString(); }
    void setPlaceholderString(const QString& text);
    Font font() const { return cell_->font(); }
    void setFont(const Font& font);
    Color textColor() const { return cell_->textColor(); }
    void setTextColor(const Color& color);
    Color backgroundColor() const { return cell_->backgroundColor(); }
    void setBackgroundColor(const Color& color);
    bool drawsBackground() const { return cell_->drawsBackground(); }
    void setDrawsBackground(bool draws);
    TextAlignment alignment() const { return cell_->alignment(); }
    void setAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return cell_->lineBreakMode(); }
    void setLineBreakMode(LineBreakMode mode);
    bool isEditable() const { return cell_->isEditable(); }
    void setEditable(bool editable);
    bool isSelectable() const { return cell_->isSelectable(); }
    void setSelectable(bool selectable);
    bool isBezeled() const { return cell_->isBezeled(); }
    void setBezeled(bool bezeled);
    bool isBordered() const { return cell_->isBordered(); }
    void setBordered(bool bordered);
    int maximumNumberOfLines() const { return cell_->maximumNumberOfLines(); }
    void setMaximumNumberOfLines(int lines);
    // The width at which wrapped text breaks for the fitting size; 0 for none.
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    // The size the text needs within `size` (its width limits wrapped text).
    QSizeF sizeThatFits(const QSizeF& size) const;
    QSizeF intrinsicContentSize() const override;
    QSizeF fittingSize() const override { return intrinsicContentSize(); }
    bool isFlipped() const override { return true; }

    // The field editor while editing; none otherwise.
    QLineEdit* currentEditor() const;
    // Opens the field editor with all text selected; false when the field is neither editable nor selectable.
    bool selectText();
    void endEditing();

    void mouseDown(const Event& event) override;
    bool acceptsFirstResponder() override { return isEnabled() && isSelectable(); }

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    QLineEdit* fieldEditor();
    void changed();

    std::unique_ptr<TextFieldCell> cell_;
    double preferredMaxLayoutWidth_ = 0;
    QLineEdit* editor_ = nullptr;
    bool editing_ = false;
};

} // namespace platform
