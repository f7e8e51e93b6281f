#pragma once

// A box (NSBox): a grouping frame with an optional title and a content view inset by its margins. The custom
// type draws the fill colour, border colour and width and corner radius given to it.

#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"

#include <QPointer>

namespace platform {

enum class BoxType : int { Primary = 0, Secondary = 1, Separator = 2, OldStyle = 3, Custom = 4 };

enum class TitlePosition : int {
    NoTitle = 0,
    AboveTop = 1,
    AtTop = 2,
    BelowTop = 3,
    AboveBottom = 4,
    AtBottom = 5,
    BelowBottom = 6,
};

class Box : public View {
    Q_OBJECT
public:
    explicit Box(const QRectF& frame = {});

    BoxType boxType() const { return boxType_; }
    void setBoxType(BoxType type);
    TitlePosition titlePosition() const { return titlePosition_; }
    void setTitlePosition(TitlePosition position);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const Font& titleFont() const { return titleFont_; }
    void setTitleFont(const Font& font);
    const Color& fillColor() const { return fillColor_; }
    void setFillColor(const Color& color);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent);

    // A plain view made with the box. Replacing it takes the old one out; the box deletes it on a later turn
    // (or when the box goes) unless something took it in meanwhile or a view controller owns it.
    View* contentView() const { return contentView_; }
    void setContentView(View* view);
    // Horizontal and vertical space between the box's border and its content view.
    QSizeF contentViewMargins() const { return margins_; }
    void setContentViewMargins(const QSizeF& margins);

    // The content view's frame for the current settings, in the box's coordinates.
    QRectF contentFrame() const;

    void layout() override;

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    bool showsTitle() const;
    double titleHeight() const;

    BoxType boxType_ = BoxType::Primary;
    TitlePosition titlePosition_ = TitlePosition::AtTop;
    QString title_ = QStringLiteral("Title");
    Font titleFont_ = Font::systemFont(Font::smallSystemFontSize());
    Color fillColor_ = Color::clearColor();
    Color borderColor_ = Color::blackColor().withAlphaComponent(0.42);
    double cornerRadius_ = 0;
    double borderWidth_ = 1;
    bool transparent_ = false;
    QPointer<View> contentView_;
    QSizeF margins_ { 5, 5 };
    RetiredObjects retired_ { RetiredObjects::viewRule() };
};

} // namespace platform
