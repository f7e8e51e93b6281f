#pragma once

// A scroll view (NSScrollView): a clip view over a document view, inset by the content insets, with a border
// and background of its own. Scrollers are overlay scrollers and are not drawn.

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/EdgeInsets.h"

namespace platform {

inline const QString scrollViewWillStartLiveScrollNotification
    = QStringLiteral("NSScrollViewWillStartLiveScrollNotification");
inline const QString scrollViewDidLiveScrollNotification = QStringLiteral("NSScrollViewDidLiveScrollNotification");
inline const QString scrollViewDidEndLiveScrollNotification
    = QStringLiteral("NSScrollViewDidEndLiveScrollNotification");

enum class BorderType : int { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };
enum class ScrollerStyle : int { Legacy = 0, Overlay = 1 };

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const QRectF& frame = {});

    // Made with the scroll view; replacing it keeps the document view.
    ClipView* contentView() const { return clip_; }
    void setContentView(ClipView* clipView);
    View* documentView() const { return clip_ ? clip_->documentView() : nullptr; }
    void setDocumentView(View* view);
    QSizeF contentSize() const;
    QRectF documentVisibleRect() const { return clip_ ? clip_->documentVisibleRect() : QRectF(); }

    bool hasVerticalScroller() const { return hasVertical_; }
    void setHasVerticalScroller(bool has) { hasVertical_ = has; }
    bool hasHorizontalScroller() const { return hasHorizontal_; }
    void setHasHorizontalScroller(bool has) { hasHorizontal_ = has; }
    bool autohidesScrollers() const { return autohides_; }
    void setAutohidesScrollers(bool hides) { autohides_ = hides; }
    ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(ScrollerStyle style) { scrollerStyle_ = style; }
    BorderType borderType() const { return borderType_; }
    void setBorderType(BorderType type);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    EdgeInsets contentInsets() const { return contentInsets_; }
    void setContentInsets(const EdgeInsets& insets);
    bool automaticallyAdjustsContentInsets() const { return automaticallyAdjusts_; }
    void setAutomaticallyAdjustsContentInsets(bool adjusts) { automaticallyAdjusts_ = adjusts; }

    // Places the clip view inside the border and insets.
    void tile();
    void layout() override;
    void setFrameSize(const QSizeF& size) override;
    void scrollWheel(const Event& event) override;

protected:
    void draw(const QRectF& dirtyRect) override;

private:
    QPointer<ClipView> clip_;
    // A replaced clip view goes on a later turn, or with the scroll view.
    RetiredObjects retired_ { RetiredObjects::viewRule() };
    bool hasVertical_ = false;
    bool hasHorizontal_ = false;
    bool autohides_ = false;
    ScrollerStyle scrollerStyle_ = ScrollerStyle::Overlay;
    BorderType borderType_ = BorderType::NoBorder;
    bool drawsBackground_ = true;
    Color backgroundColor_ = Color::controlBackgroundColor();
    EdgeInsets contentInsets_;
    bool automaticallyAdjusts_ = true;
};

} // namespace platform
