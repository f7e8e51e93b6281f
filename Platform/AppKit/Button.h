#pragma once

// A button (NSButton): push buttons with a rounded bezel (an accent bezel when given a bezel colour),
// check boxes, and image buttons whose template images are tinted where drawn. Clicking a check box or
// toggle flips its state before the action is sent.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Control.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/Image.h"

namespace platform {

enum class ButtonType : int {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

enum class BezelStyle : int {
    Rounded = 1,
    RegularSquare = 2,
    Disclosure = 5,
    ShadowlessSquare = 6,
    Circular = 7,
    TexturedSquare = 8,
    HelpButton = 9,
    SmallSquare = 10,
    TexturedRounded = 11,
    RoundRect = 12,
    Recessed = 13,
    RoundedDisclosure = 14,
    Inline = 15,
};

enum class ImagePosition : int {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
    ImageBelow = 4,
    ImageAbove = 5,
    ImageOverlaps = 6,
    ImageLeading = 7,
    ImageTrailing = 8,
};

// Control states (NSControl.StateValue).
namespace ControlState {
constexpr int mixed = -1;
constexpr int off = 0;
constexpr int on = 1;
} // namespace ControlState

class Button : public Control {
    Q_OBJECT
public:
    explicit Button(const QRectF& frame = {});

    // A push button with a rounded bezel, sized to fit its title.
    static Button* withTitle(const QString& title, QObject* target, const QByteArray& action);
    // A check box, sized to fit.
    static Button* checkbox(const QString& title, QObject* target, const QByteArray& action);
    // A bordered button showing only the image.
    static Button* withImage(const Image& image, QObject* target, const QByteArray& action);

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const { return bezel_; }
    void setBezelStyle(BezelStyle style);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    // The title's colour (an attributed title's foreground); null for the appearance's own.
    const Color& titleColor() const { return titleColor_; }
    void setTitleColor(const Color& color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    int state() const { return state_; }
    void setState(int state);
    bool allowsMixedState() const { return allowsMixed_; }
    void setAllowsMixedState(bool allows) { allowsMixed_ = allows; }
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition position);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    // The bezel's fill (the accent bezel of default push buttons); null for the plain bezel.
    const Color& bezelColor() const { return bezelColor_; }
    void setBezelColor(const Color& color);
    // The colour template images and symbols are tinted with; null for the label colour.
    const Color& contentTintColor() const { return contentTint_; }
    void setContentTintColor(const Color& color);
    // The platform's tool tip, shown as plain text whatever characters it holds.
    QString toolTipText() const { return toolTipText_; }
    void setToolTipText(const QString& text);

    QSizeF intrinsicContentSize() const override;
    bool isFlipped() const override { return true; }

    // As a click by the user: flips the state when the type toggles, then sends the action.
    void performClickNow() { performClick(); }

protected:
    bool tracksMouse() const override { return true; }
    void performClick() override;
    void draw(const QRectF& dirtyRect) override;

private:
    bool isCheckbox() const { return type_ == ButtonType::Switch || type_ == ButtonType::Radio; }
    bool togglesState() const;
    QColor resolvedTitleColor(bool onAccent) const;
    void drawPushBezel(QPainter& painter, const QRectF& rect, bool accent);
    void drawCheckbox(QPainter& painter, const QRectF& rect);
    void drawContent(QPainter& painter, const QRectF& rect, bool onAccent);

    ButtonType type_ = ButtonType::MomentaryPushIn;
    BezelStyle bezel_ = BezelStyle::Rounded;
    QString title_ = QStringLiteral("Button");
    Color titleColor_;
    Font font_ = Font::systemFont(Font::systemFontSize());
    int state_ = ControlState::off;
    bool allowsMixed_ = false;
    Image image_;
    ImagePosition imagePosition_ = ImagePosition::NoImage;
    bool bordered_ = true;
    Color bezelColor_;
    Color contentTint_;
    QString toolTipText_;
};

} // namespace platform
