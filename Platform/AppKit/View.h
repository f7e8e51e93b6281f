#pragma once

// The base of every view (NSView), on QWidget. A view's frame is in its superview's coordinates, with the
// origin at the bottom left unless the superview is flipped; the frame is mapped onto Qt geometry here and
// nowhere else. Views draw through QPainter in their own coordinates, may be layer-backed, lay out in a pass,
// take part in the responder chain, track the pointer and hold per-object state for other layers.
// Ownership: a view belongs to its superview (QWidget parent); a view taken out of its superview belongs to
// the caller. Weak references are QPointer<View>.

#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/Layer.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/AppKit/TrackingArea.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class CIFilter;
class GestureRecognizer;
class ViewController;
class Window;

// NSView.AutoresizingMask
namespace Autoresizing {
constexpr unsigned notSizable = 0;
constexpr unsigned minXMargin = 1;
constexpr unsigned widthSizable = 2;
constexpr unsigned maxXMargin = 4;
constexpr unsigned minYMargin = 8;
constexpr unsigned heightSizable = 16;
constexpr unsigned maxYMargin = 32;
} // namespace Autoresizing

class View : public QWidget, public Responder {
    Q_OBJECT
public:
    // Points at which every view of the process runs the hooks registered for them, after its own work.
    enum class Hook { FrameSizeChanged, Layout, WillDraw, EffectiveAppearanceChanged };
    using HookFunction = std::function<void(View&)>;
    static int addHook(Hook point, HookFunction function);
    static void removeHook(int id);

    enum class Ordering { Below = -1, Above = 1 };

    explicit View(const QRectF& frame = {});
    ~View() override;

    QObject* responderObject() override { return this; }
    // The view's controller when it has one, else its superview, else its window.
    Responder* nextResponder() const override;

    // Geometry
    QRectF frame() const { return frame_; }
    virtual void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin);
    virtual void setFrameSize(const QSizeF& size);
    // Bounds: the frame's size, with an origin that shifts the subviews (scrolling).
    QRectF bounds() const { return QRectF(boundsOrigin_, frame_.size()); }
    virtual void setBoundsOrigin(const QPointF& origin);
    void setBounds(const QRectF& bounds);
    virtual bool isFlipped() const { return false; }
    // The part of the bounds not clipped away by the superviews.
    QRectF visibleRect() const;

    virtual int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Returns the first view of the subtree (this one included) with that tag.
    View* viewWithTag(int tag);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    virtual void resizeSubviewsWithOldSize(const QSizeF& oldSize);
    virtual void resizeWithOldSuperviewSize(const QSizeF& oldSize);

    // Hierarchy; subviews back to front.
    View* superview() const;
    QList<View*> subviews() const;
    void addSubview(View* view);
    void addSubview(View* view, Ordering place, View* relativeTo);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    Window* window() const;
    virtual void viewWillMoveToSuperview(View* superview) { }
    virtual void viewDidMoveToSuperview() { }
    virtual void viewDidMoveToWindow() { }
    // Tells the view and its subviews that their window changed (and refreshes their tracking areas).
    void windowDidChange();
    virtual void didAddSubview(View* subview) { }
    virtual void willRemoveSubview(View* subview) { }

    // Layout: a view that needs layout is laid out, top-down, before it is shown or captured, and on the
    // next turn of the main loop.
    bool needsLayout() const { return needsLayout_; }
    void setNeedsLayout(bool needs);
    virtual void layout() { }
    void layoutSubtreeIfNeeded();

    // Drawing
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay(bool needs = true);
    void setNeedsDisplayInRect(const QRectF& rect);
    // Draws now when shown.
    void display();
    virtual void viewWillDraw() { }
    // The view's own drawing into GraphicsContext::current(), in view coordinates.
    virtual void draw(const QRectF& dirtyRect) { }
    // A layer-backed view that wants it updates its layer here instead of drawing.
    virtual bool wantsUpdateLayer() const { return false; }
    virtual void updateLayer() { }
    // Runs the will-draw pass over the subtree.
    void prepareForDrawing();

    // Layers
    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wants);
    // The view's layer, null unless layer-backed (a layer made while backed stays until the view goes).
    Layer* layer() const { return layer_.get(); }
    std::shared_ptr<Layer> layerRef() const { return layer_; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool on) { clipsToBounds_ = on; }
    // Filters run in order over what the view itself draws (not its subviews) before it reaches the screen.
    QList<std::shared_ptr<CIFilter>> contentFilters() const { return contentFilters_; }
    void setContentFilters(const QList<std::shared_ptr<CIFilter>>& filters);

    // Capturing: a bitmap for a rectangle of the bounds at the window's scale, filled by cacheDisplay.
    QImage bitmapImageRepForCachingDisplay(const QRectF& rect) const;
    void cacheDisplay(const QRectF& rect, QImage& bitmap);
    // The view and its subviews as an image of the bounds' size.
    Image snapshot();
    // The same as pixels at `scale` (device pixels per point).
    QImage grabImage(double scale = 1.0);

    // The deepest visible view at a point of the superview's coordinates; null when outside.
    virtual View* hitTest(const QPointF& pointInSuperview);
    // Whether a click that makes the window key also reaches the view.
    virtual bool acceptsFirstMouse(const Event& event) { return false; }
    bool mouseInRect(const QPointF& point, const QRectF& rect) const { return rect.contains(point); }

    // Conversions; a null view means the window's base coordinates (origin at the window's bottom left).
    QPointF convertFrom(const QPointF& point, const View* view) const;
    QPointF convertTo(const QPointF& point, const View* view) const;
    QRectF convertFrom(const QRectF& rect, const View* view) const;
    QRectF convertTo(const QRectF& rect, const View* view) const;

    // Tracking areas
    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
    QList<std::shared_ptr<TrackingArea>> trackingAreas() const { return trackingAreas_; }
    virtual void updateTrackingAreas() { }

    // Gesture recognisers (owned by the view).
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    QList<GestureRecognizer*> gestureRecognizers() const;

    // Appearance: the view's own (null when it follows its ancestors) and the one it draws with.
    Appearance appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);
    Appearance effectiveAppearance() const;
    virtual void viewDidChangeEffectiveAppearance() { }
    // Runs the change callbacks over the subtree.
    void effectiveAppearanceDidChange();

    // Dragging destination types. A view that takes drops through an inner view may register them there.
    virtual void registerForDraggedTypes(const QStringList& types);
    void unregisterDraggedTypes() { draggedTypes_.clear(); }
    QStringList registeredDraggedTypes() const { return draggedTypes_; }

    // The controller whose view this is.
    ViewController* viewController() const;

    // Kept in step by the layer tree.
    void layerDidChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Maps frames onto Qt geometry, and the way back for points.
    QPointF toQt(const QPointF& point) const;
    QPointF fromQt(const QPointF& point) const;

private:
    friend class ViewController;
    void updateQtGeometry();
    void updateSubviewGeometry();
    // Opacity and the layer's curved clip, applied to the view with its subviews.
    void updateEffect();
    void runHooks(Hook point);
    void performLayout();
    void scheduleLayout();
    void attach(View* subview);
    double parentHeightForGeometry() const;
    bool parentIsFlipped() const;
    QPointF parentBoundsOrigin() const;
    void paintContents(QPainter& painter, const QRectF& dirtyRect);

    QRectF frame_;
    QPointF boundsOrigin_;
    int tag_ = -1;
    bool hidden_ = false;
    double alpha_ = 1.0;
    unsigned autoresizingMask_ = Autoresizing::notSizable;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool needsDisplay_ = false;
    bool wantsLayer_ = false;
    bool clipsToBounds_ = false;
    bool inLayout_ = false;
    std::shared_ptr<Layer> layer_;
    QList<std::shared_ptr<CIFilter>> contentFilters_;
    QList<QPointer<View>> subviews_;
    QList<std::shared_ptr<TrackingArea>> trackingAreas_;
    QList<QPointer<GestureRecognizer>> recognizers_;
    Appearance appearance_;
    QStringList draggedTypes_;
    QPointer<ViewController> controller_;
};

} // namespace platform
