#pragma once

// The view that shows the visible part of a scroll view's document (NSClipView). Scrolling moves its bounds
// origin; it then posts the bounds-changed notification (object: the clip view) when asked to. Wheel events
// scroll it by their deltas: precise deltas as points, line steps as lines.

#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"

#include <QPointer>
#include <QString>

namespace platform {

inline const QString viewBoundsDidChangeNotification = QStringLiteral("NSViewBoundsDidChangeNotification");

class ClipView : public View {
    Q_OBJECT
public:
    // Points one wheel line step scrolls.
    static constexpr double lineScroll = 10.0;

    explicit ClipView(const QRectF& frame = {});

    View* documentView() const { return document_; }
    void setDocumentView(View* view);

    bool postsBoundsChangedNotifications() const { return postsBoundsChanged_; }
    void setPostsBoundsChangedNotifications(bool posts) { postsBoundsChanged_ = posts; }

    // Scrolling: both keep the bounds inside the document (constrainBoundsRect) and post the bounds-changed
    // notification when the origin moved.
    void setBoundsOrigin(const QPointF& origin) override;
    void setBounds(const QRectF& bounds);
    // Scrolls to a point, kept within the document.
    void scrollToPoint(const QPointF& point);
    // The proposed bounds moved so that they stay within the document (the origin at the document's start
    // when the document is smaller).
    QRectF constrainBoundsRect(const QRectF& proposed) const;

    // The document's frame, at least as large as the clip view.
    QRectF documentRect() const;
    // The part of the document shown, in the document's coordinates.
    QRectF documentVisibleRect() const;

    // Follows the document: a flipped document gives a flipped clip view.
    bool isFlipped() const override;

    void scrollWheel(const Event& event) override;
    void layout() override;
    // A new size lays the document out again (a collection view fills the clip view across).
    void setFrameSize(const QSizeF& size) override;

private:
    QPointer<View> document_;
    bool postsBoundsChanged_ = false;
    // A replaced document view goes on a later turn (or with the clip view) unless something took it in.
    RetiredObjects retired_ { RetiredObjects::viewRule() };
};

} // namespace platform
