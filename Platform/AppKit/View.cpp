/*
 * Implements View on top of QWidget, with frames given in superview coordinates (y up unless the
 * superview is flipped) and turned into whole-pixel Qt geometry. The subview list sets the drawing
 * order and is mirrored in Qt's stacking; layout requests are gathered and run in one pass posted
 * to the main run loop, parents before their subviews. Painting goes through the optional layer,
 * any content filters and a graphics effect that applies opacity and a soft clip. Free helpers
 * convert points between views, between windows through the screen, and feed hit testing. A global
 * hook list lets code run on every view at frame-size changes, layout, drawing and appearance
 * changes.
 */
#include "Platform/AppKit/View.h"

#include "Platform/AppKit/CIFilter.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/GestureRecognizer.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/SoftClip.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/RunLoop.h"

#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>
#include <vector>

namespace platform {

namespace {
// The id is what addHook returns and what removeHook matches.
struct HookEntry {
    int id;
    View::Hook point;
    View::HookFunction function;
};
// Function-local statics, built on first use; one hook list serves all views.
std::vector<HookEntry>& hooks()
{
    static std::vector<HookEntry> entries;
    return entries;
}
// Counts paintEvents in progress; while it is above zero, setNeedsDisplay and layerDidChange do
// not call update().
int& paintDepth()
{
    static int depth = 0;
    return depth;
}
// Views that asked for layout since the last pass; QPointer so views deleted meanwhile are
// skipped.
QList<QPointer<View>>& pendingLayoutRoots()
{
    static QList<QPointer<View>> roots;
    return roots;
}
// Alive while a layout pass is waiting on the main loop (the loop may drop it, e.g. when tests reset it).
std::weak_ptr<int>& pendingLayoutPass()
{
    static std::weak_ptr<int> token;
    return token;
}
int rounded(double value)
{
    // std::lround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
    return int(std::lround(value));
}

// How a view and its subviews come onto what lies behind: at the view's opacity, through its layer's curved
// clip with soft edges (a widget mask would cut whole pixels).
class ViewEffect : public QGraphicsEffect {
public:
    explicit ViewEffect(QWidget* view)
        : QGraphicsEffect(view)
        , view_(view)
    {
    }
    bool clips() const { return !clip_.isEmpty(); }
    const QPainterPath& clip() const { return clip_; }
    double opacity() const { return opacity_; }
    void set(const QPainterPath& clip, double opacity)
    {
        // An unchanged clip and opacity cause no repaint.
        if (clip == clip_ && opacity == opacity_) {
            return;
        }
        clip_ = clip;
        opacity_ = opacity;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        // The view draws itself and its subviews into the buffer.
        const QRect all = view_->rect();
        SoftClip::draw(*painter, all, clip_, opacity_, [&](QPainter& inner, const QRectF& needed) {
            // Only what will show is drawn: a picture landing in one preview repaints that preview, not the panel.
            SoftClip::renderPart(*view_, inner, needed.toAlignedRect().intersected(all), QPoint());
        });
    }

private:
    QWidget* view_;
    QPainterPath clip_;
    double opacity_ = 1.0;
};
} // namespace

int View::addHook(Hook point, HookFunction function)
{
    // Ids start at 1 and only grow, so no id is handed out twice.
    static int nextId = 0;
    const int id = ++nextId;
    hooks().push_back({ id, point, std::move(function) });
    return id;
}

void View::removeHook(int id)
{
    auto& all = hooks();
    // An unknown id leaves the list as it is.
    all.erase(std::remove_if(all.begin(), all.end(), [id](const HookEntry& e) { return e.id == id; }), all.end());
}

void View::runHooks(Hook point)
{
    // Iterates a copy, so a hook may add or remove hooks while running; a hook removed mid-run
    // still runs from the copy. self catches a hook deleting the view.
    const std::vector<HookEntry> copy = hooks();
    QPointer<View> self(this);
    for (const HookEntry& entry : copy) {
        if (!self) {
            return;
        }
        if (entry.point == point && entry.function) {
            entry.function(*this);
        }
    }
}

View::View(const QRectF& frame)
    : QWidget(nullptr)
    , frame_(frame)
{
    // With no system background and a translucent one, what lies behind the widget shows through
    // wherever the view draws nothing.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);
    // Mouse tracking makes Qt deliver move events even with no button held.
    setMouseTracking(true);
    updateQtGeometry();
}

View::~View()
{
    // The areas' and layer's back-pointers to this view are cleared so they do not point to a
    // destroyed view.
    for (const auto& area : trackingAreas_) {
        area->view_ = nullptr;
    }
    if (layer_) {
        layer_->view_ = nullptr;
    }
}

Responder* View::nextResponder() const
{
    // Lookup order: an explicitly set next responder, then the view controller, then the
    // superview, then the window holding the view.
    if (Responder* explicitNext = Responder::nextResponder()) {
        return explicitNext;
    }
    if (controller_) {
        return controller_.data();
    }
    if (View* parent = superview()) {
        return parent;
    }
    return qobject_cast<Window*>(parentWidget());
}

// Geometry ---------------------------------------------------------------------------------------------------

View* View::superview() const
{
    return qobject_cast<View*>(parentWidget());
}

// The height against which an unflipped parent's y is turned into a Qt top: the superview's frame
// height, else the window's frame height, else the parent widget's height, else the view's own
// height.
double View::parentHeightForGeometry() const
{
    if (View* parent = superview()) {
        return parent->frame_.height();
    }
    if (auto* window = qobject_cast<Window*>(parentWidget())) {
        return window->frame().height();
    }
    return parentWidget() ? parentWidget()->height() : frame_.height();
}

bool View::parentIsFlipped() const
{
    View* parent = superview();
    return parent && parent->isFlipped();
}

QPointF View::parentBoundsOrigin() const
{
    View* parent = superview();
    return parent ? parent->boundsOrigin_ : QPointF();
}

void View::updateQtGeometry()
{
    // Without a parent widget only the size is applied; the origin has nowhere to go yet.
    if (!parentWidget()) {
        resize(std::max(0, rounded(frame_.width())), std::max(0, rounded(frame_.height())));
        return;
    }
    QPointF shift;
    // The layer's presented translation shifts the widget, so a translation animation moves it on
    // screen.
    if (layer_ && wantsLayer_) {
        shift = QPointF(layer_->presentationValue(QStringLiteral("transform.translation.x")).toDouble(),
            layer_->presentationValue(QStringLiteral("transform.translation.y")).toDouble());
    }
    const QPointF origin = parentBoundsOrigin();
    const double x = frame_.x() - origin.x() + shift.x();
    const double y = frame_.y() - origin.y() + shift.y();
    const double w = std::max(0.0, frame_.width());
    const double h = std::max(0.0, frame_.height());
    // Edges are rounded, not origin and size, so neighbouring views meet on the same pixel: x 0.4
    // and width 1.2 give left 0, right 2 (1.6 rounds up), width 2.
    const int left = rounded(x);
    const int right = rounded(x + w);
    int top;
    int bottom;
    if (parentIsFlipped()) {
        top = rounded(y);
        bottom = rounded(y + h);
    } else {
        // For example, parent height 100, y 10, h 20 give top 70 and bottom 90.
        const double height = parentHeightForGeometry();
        top = rounded(height - y - h);
        bottom = rounded(height - y);
    }
    setGeometry(QRect(left, top, right - left, bottom - top));
}

void View::updateSubviewGeometry()
{
    for (const auto& subview : subviews_) {
        if (subview) {
            subview->updateQtGeometry();
        }
    }
}

void View::setFrame(const QRectF& frame)
{
    const QSizeF oldSize = frame_.size();
    // The origin is stored first so setFrameSize places the widget at the new origin.
    frame_.moveTopLeft(frame.topLeft());
    if (frame.size() != oldSize) {
        setFrameSize(frame.size());
    } else {
        updateQtGeometry();
    }
}

void View::setFrameOrigin(const QPointF& origin)
{
    setFrame(QRectF(origin, frame_.size()));
}

void View::setFrameSize(const QSizeF& size)
{
    const QSizeF oldSize = frame_.size();
    frame_.setSize(size);
    updateQtGeometry();
    // The layer's frame follows the view's size with a zero origin.
    if (layer_) {
        layer_->frame_ = QRectF(QPointF(0, 0), size);
    }
    // With an equal size the geometry is still refreshed, but autoresizing, layout, tracking,
    // hooks and repaint are skipped.
    if (oldSize == size) {
        return;
    }
    if (autoresizesSubviews_) {
        resizeSubviewsWithOldSize(oldSize);
    }
    // Children keep their frames; in an unflipped view their Qt places move with the bottom edge.
    updateSubviewGeometry();
    // Layout is only flagged and scheduled here; it runs later on the main loop.
    needsLayout_ = true;
    scheduleLayout();
    updateTrackingAreas();
    runHooks(Hook::FrameSizeChanged);
    updateEffect();
    update();
}

void View::setBoundsOrigin(const QPointF& origin)
{
    if (origin == boundsOrigin_) {
        return;
    }
    boundsOrigin_ = origin;
    updateSubviewGeometry();
    update();
}

void View::setBounds(const QRectF& bounds)
{
    // The origin is applied first; the size only when it differs from the frame's.
    setBoundsOrigin(bounds.topLeft());
    if (bounds.size() != frame_.size()) {
        setFrameSize(bounds.size());
    }
}

QRectF View::visibleRect() const
{
    // Clipped by each ancestor's bounds, taken into this view's coordinates; when nothing is left,
    // a null rect is returned.
    QRectF visible = bounds();
    for (View* parent = superview(); parent; parent = parent->superview()) {
        const QRectF parentBounds = convertFrom(parent->bounds(), parent);
        visible = visible.intersected(parentBounds);
    }
    return visible.isValid() ? visible : QRectF();
}

void View::resizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    for (const auto& subview : subviews_) {
        if (subview) {
            subview->resizeWithOldSuperviewSize(oldSize);
        }
    }
}

namespace {
// Shares a change of the superview's length among the flexible parts (margin, length, margin) in proportion
// to their sizes, equally when they are all zero.
void distribute(
    double delta, double& origin, double& length, double parentOld, bool flexLow, bool flexLength, bool flexHigh)
{
    // No flexible part: origin and length stay as they are.
    if (!flexLow && !flexLength && !flexHigh) {
        return;
    }
    const double low = origin;
    // The far margin: room between the view's far edge and the superview's edge at the old size.
    const double high = parentOld - origin - length;
    double total = (flexLow ? low : 0) + (flexLength ? length : 0) + (flexHigh ? high : 0);
    const int count = int(flexLow) + int(flexLength) + int(flexHigh);
    auto share = [&](bool flexible, double size) {
        if (!flexible)
            return 0.0;
        // For example, delta 30 with a flexible low margin of 10 and length of 20 gives shares 10
        // and 20; with all flexible parts at zero, each gets delta / count. The far margin's share
        // is left to whatever the origin and length leave over.
        return total > 0 ? delta * size / total : delta / count;
    };
    const double lowShare = share(flexLow, low);
    const double lengthShare = share(flexLength, length);
    origin += lowShare;
    // Length is kept at zero or more when the superview shrinks.
    length = std::max(0.0, length + lengthShare);
}
} // namespace

void View::resizeWithOldSuperviewSize(const QSizeF& oldSize)
{
    View* parent = superview();
    // A notSizable mask keeps the frame untouched.
    if (!parent || autoresizingMask_ == Autoresizing::notSizable) {
        return;
    }
    const QSizeF newSize = parent->frame_.size();
    double x = frame_.x();
    double y = frame_.y();
    double w = frame_.width();
    double h = frame_.height();
    distribute(newSize.width() - oldSize.width(), x, w, oldSize.width(), autoresizingMask_ & Autoresizing::minXMargin,
        autoresizingMask_ & Autoresizing::widthSizable, autoresizingMask_ & Autoresizing::maxXMargin);
    distribute(newSize.height() - oldSize.height(), y, h, oldSize.height(),
        autoresizingMask_ & Autoresizing::minYMargin, autoresizingMask_ & Autoresizing::heightSizable,
        autoresizingMask_ & Autoresizing::maxYMargin);
    // setFrame runs the full size path only when the size really changed.
    setFrame(QRectF(x, y, w, h));
}

View* View::viewWithTag(int tag)
{
    // Depth first: the view itself, then each subview's tree in list order; the first match wins.
    if (this->tag() == tag) {
        return this;
    }
    for (const auto& subview : subviews_) {
        if (subview) {
            if (View* found = subview->viewWithTag(tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

void View::setHidden(bool hidden)
{
    if (hidden_ == hidden) {
        return;
    }
    hidden_ = hidden;
    // Without a parent widget only the flag is recorded; attach applies it once the view has a
    // superview.
    if (parentWidget()) {
        QWidget::setVisible(!hidden);
    }
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* view = this; view; view = view->superview()) {
        if (view->hidden_) {
            return true;
        }
    }
    return false;
}

void View::setAlphaValue(double alpha)
{
    // Clamped to 0…1, so 1.5 becomes 1.
    alpha_ = qBound(0.0, alpha, 1.0);
    updateEffect();
}

// Hierarchy --------------------------------------------------------------------------------------------------

QList<View*> View::subviews() const
{
    QList<View*> result;
    for (const auto& subview : subviews_) {
        // Entries whose widget Qt has moved under another parent are left out.
        if (subview && subview->parentWidget() == this) {
            result.append(subview.data());
        }
    }
    return result;
}

void View::attach(View* subview)
{
    // A view taken from another superview goes through that superview's full removal first.
    if (subview->superview() && subview->superview() != this) {
        subview->removeFromSuperview();
    }
    // Dropped from the list so re-adding to the same superview does not list it twice; addSubview
    // inserts it again.
    subviews_.removeAll(subview);
    subview->viewWillMoveToSuperview(this);
    if (subview->parentWidget() != this) {
        subview->setParent(this);
    }
    subview->updateQtGeometry();
    // Qt shows a child with its parent unless the child was hidden explicitly; a view hidden before it had a
    // superview was not (a widget without a parent is never shown here, it would become a top-level window).
    subview->QWidget::setVisible(!subview->hidden_);
}

void View::addSubview(View* view)
{
    addSubview(view, Ordering::Above, nullptr);
}

void View::addSubview(View* view, Ordering place, View* relativeTo)
{
    // Adding the view to itself or to one of its descendants would make a cycle, so it is ignored.
    if (!view || view == this || isDescendantOf(view)) {
        return;
    }
    // Window and appearance are read before attach so changes can be reported afterwards.
    Window* oldWindow = view->window();
    const Appearance oldAppearance = view->effectiveAppearance();
    attach(view);
    // A relativeTo not among the subviews places the view at the end for Above, at the start
    // otherwise.
    int index = relativeTo ? subviews_.indexOf(relativeTo) : -1;
    if (index < 0) {
        index = place == Ordering::Above ? int(subviews_.size()) : 0;
    } else if (place == Ordering::Above) {
        ++index;
    }
    subviews_.insert(index, view);
    // At the top of the list raising the new view is enough; anywhere else every subview is raised
    // in list order to rebuild Qt's stacking.
    if (index == subviews_.size() - 1) {
        view->raise();
    } else {
        for (const auto& subview : subviews_) {
            if (subview) {
                subview->raise();
            }
        }
    }
    view->viewDidMoveToSuperview();
    didAddSubview(view);
    if (view->window() != oldWindow) {
        view->windowDidChange();
    }
    view->setNeedsLayout(true);
    if (view->effectiveAppearance() != oldAppearance) {
        view->effectiveAppearanceDidChange();
    }
}

void View::removeFromSuperview()
{
    View* parent = superview();
    if (!parent) {
        return;
    }
    parent->willRemoveSubview(this);
    viewWillMoveToSuperview(nullptr);
    parent->subviews_.removeAll(this);
    const bool hadWindow = window() != nullptr;
    // Hidden before losing its parent, so the widget is not shown as a top-level window.
    QWidget::hide();
    setParent(nullptr);
    // With no superview the pointer can no longer be inside any of its areas.
    for (const auto& area : trackingAreas_) {
        area->inside_ = false;
    }
    viewDidMoveToSuperview();
    if (hadWindow) {
        // window() is already null here, so hadWindow tells whether the view left a window.
        windowDidChange();
    }
}

void View::windowDidChange()
{
    QPointer<View> self(this);
    viewDidMoveToWindow();
    if (!self) {
        return;
    }
    updateTrackingAreas();
    // A copy of the list, since the callbacks may add or remove subviews.
    for (const auto& subview : QList<QPointer<View>>(subviews_)) {
        if (subview) {
            subview->windowDidChange();
        }
    }
}

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->superview()) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

Window* View::window() const
{
    // Walks parent widgets rather than superviews, so a window is found past widgets that are not
    // views.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<Window*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

// Layout -----------------------------------------------------------------------------------------------------

void View::setNeedsLayout(bool needs)
{
    needsLayout_ = needs;
    if (needs) {
        scheduleLayout();
    }
}

void View::scheduleLayout()
{
    // Appended on every call; duplicates are merged in the pass by their root.
    pendingLayoutRoots().append(QPointer<View>(this));
    if (!pendingLayoutPass().expired()) {
        return;
    }
    auto token = std::make_shared<int>(0);
    pendingLayoutPass() = token;
    // The pass empties the queue first, so requests made during it go into a fresh pass, and lays
    // out each distinct root's whole tree once, with roots found when the pass runs.
    RunLoop::main().post([token] {
        pendingLayoutPass().reset();
        const QList<QPointer<View>> roots = std::exchange(pendingLayoutRoots(), {});
        QList<View*> done;
        for (const auto& pending : roots) {
            if (!pending) {
                continue;
            }
            View* root = pending.data();
            while (root->superview()) {
                root = root->superview();
            }
            if (!done.contains(root)) {
                done.append(root);
                QPointer<View> guard(root);
                root->layoutSubtreeIfNeeded();
            }
        }
    });
}

void View::performLayout()
{
    // Cleared before layout() so a layout that asks for layout again gets another pass.
    needsLayout_ = false;
    inLayout_ = true;
    QPointer<View> self(this);
    layout();
    if (!self) {
        return;
    }
    runHooks(Hook::Layout);
    if (!self) {
        return;
    }
    if (controller_) {
        controller_->viewDidLayout();
    }
    if (self) {
        inLayout_ = false;
    }
}

void View::layoutSubtreeIfNeeded()
{
    QPointer<View> self(this);
    // Parents before subviews, so frames set by a parent's layout are in place when its subviews
    // lay out.
    if (needsLayout_) {
        performLayout();
    }
    if (!self) {
        return;
    }
    for (const auto& subview : QList<QPointer<View>>(subviews_)) {
        if (subview) {
            subview->layoutSubtreeIfNeeded();
        }
    }
}

// Drawing ----------------------------------------------------------------------------------------------------

void View::setNeedsDisplay(bool needs)
{
    needsDisplay_ = needs;
    // During a paint the flag is only set; calling update() then would queue another repaint.
    if (needs && paintDepth() == 0) {
        update();
    }
}

void View::setNeedsDisplayInRect(const QRectF& rect)
{
    needsDisplay_ = true;
    if (paintDepth() == 0) {
        const QPointF a = toQt(rect.topLeft());
        const QPointF b = toQt(rect.bottomRight());
        // The rect is turned into widget coordinates and padded by a pixel on each side to cover
        // rounding and anti-aliased edges.
        update(QRectF(a, b).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void View::display()
{
    // Lays out and prepares, then paints at once with repaint() instead of waiting for the event
    // loop.
    layoutSubtreeIfNeeded();
    prepareForDrawing();
    if (isVisible()) {
        repaint();
    }
    needsDisplay_ = false;
}

void View::prepareForDrawing()
{
    QPointer<View> self(this);
    viewWillDraw();
    if (!self) {
        return;
    }
    runHooks(Hook::WillDraw);
    // updateLayer runs only for a layer-backed view that asks for it.
    if (self && wantsLayer_ && wantsUpdateLayer()) {
        updateLayer();
    }
    if (!self) {
        return;
    }
    for (const auto& subview : QList<QPointer<View>>(subviews_)) {
        if (subview && !subview->hidden_) {
            subview->prepareForDrawing();
        }
    }
}

QPointF View::toQt(const QPointF& point) const
{
    const double x = point.x() - boundsOrigin_.x();
    const double y = point.y() - boundsOrigin_.y();
    // For example, in an unflipped view 100 high with a zero bounds origin, (5, 30) becomes (5,
    // 70).
    return isFlipped() ? QPointF(x, y) : QPointF(x, frame_.height() - y);
}

QPointF View::fromQt(const QPointF& point) const
{
    const double y = isFlipped() ? point.y() : frame_.height() - point.y();
    return QPointF(point.x() + boundsOrigin_.x(), y + boundsOrigin_.y());
}

void View::paintEvent(QPaintEvent* event)
{
    // Raised for the whole paint and lowered on both ways out.
    ++paintDepth();
    QPointer<View> self(this);
    viewWillDraw();
    if (self) {
        runHooks(Hook::WillDraw);
    }
    if (self && wantsLayer_ && wantsUpdateLayer()) {
        updateLayer();
    }
    if (!self) {
        --paintDepth();
        return;
    }
    const QRect dirty = event->rect();
    // Qt's bottomRight is the last pixel inside, so 1 is added to reach the outer edge; normalized
    // because an unflipped view turns y around.
    const QRectF dirtyRect = QRectF(fromQt(dirty.topLeft()), fromQt(dirty.bottomRight() + QPoint(1, 1))).normalized();
    QPainter screen(this);
    if (contentFilters_.isEmpty()) {
        paintContents(screen, dirtyRect);
    } else {
        // The drawing goes through the filters at the pixels it lands on.
        const double scale = std::max(1.0, screen.deviceTransform().m11());
        QImage buffer((QSizeF(width(), height()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
        {
            QPainter painter(&buffer);
            painter.scale(scale, scale);
            paintContents(painter, dirtyRect);
        }
        for (const auto& filter : contentFilters_) {
            if (filter) {
                buffer = filter->apply(buffer);
            }
        }
        // Drawn back into the widget's rect, so a scaled buffer lands at widget size.
        screen.drawImage(QRectF(0, 0, width(), height()), buffer);
    }
    needsDisplay_ = false;
    --paintDepth();
}

void View::setContentFilters(const QList<std::shared_ptr<CIFilter>>& filters)
{
    contentFilters_ = filters;
    update();
}

void View::paintContents(QPainter& painter, const QRectF& dirtyRect)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Unflipped views get a y axis pointing up, so draw() works in the view's own coordinates.
    if (!isFlipped()) {
        painter.translate(0, frame_.height());
        painter.scale(1, -1);
    }
    painter.translate(-boundsOrigin_);
    {
        GraphicsContext context(painter, isFlipped());
        // A layer-backed view lets its layer render; the bounds shift is undone for the layer and
        // put back inside the callback for draw(). The last argument is false when the view's
        // effect already clips.
        if (layer_ && wantsLayer_) {
            painter.translate(boundsOrigin_);
            const bool drawsItself = !wantsUpdateLayer();
            const auto* effect = dynamic_cast<const ViewEffect*>(graphicsEffect());
            layer_->render(
                painter,
                [&](QPainter& p) {
                    p.translate(-boundsOrigin_);
                    if (drawsItself) {
                        draw(dirtyRect);
                    }
                },
                !(effect && effect->clips()));
        } else {
            draw(dirtyRect);
        }
    }
}

void View::layerDidChange()
{
    // Layer changes made during a paint are ignored here, so painting does not re-trigger itself.
    if (paintDepth() > 0) {
        return;
    }
    updateEffect();
    if (layer_ && wantsLayer_ && parentWidget()) {
        updateQtGeometry();
    }
    update();
}

void View::updateEffect()
{
    double opacity = alpha_;
    QPainterPath clip;
    if (layer_ && wantsLayer_) {
        opacity *= layer_->presentationValue(QStringLiteral("opacity")).toDouble();
        // A clip is built only for a masksToBounds layer with a corner radius, or for a layer with
        // a mask.
        const bool rounded = layer_->masksToBounds() && layer_->cornerRadius() > 0;
        if (rounded || layer_->mask()) {
            QTransform toWidget;
            // The layer's path is flipped into widget coordinates for an unflipped view.
            if (!isFlipped()) {
                toWidget.translate(0, frame_.height());
                toWidget.scale(1, -1);
            }
            clip = toWidget.map(layer_->clipPath());
        }
    }
    auto* effect = dynamic_cast<ViewEffect*>(graphicsEffect());
    // At full opacity and with no clip the effect is removed, so the view paints straight to
    // screen.
    if (opacity >= 1.0 && clip.isEmpty()) {
        if (effect) {
            setGraphicsEffect(nullptr);
        }
        return;
    }
    if (!effect) {
        effect = new ViewEffect(this);
        setGraphicsEffect(effect);
    }
    effect->set(clip, opacity);
}

void View::setWantsLayer(bool wants)
{
    wantsLayer_ = wants;
    // The layer is created once, sized to the bounds, and kept when wantsLayer is turned off.
    if (wants && !layer_) {
        layer_ = Layer::make();
        layer_->frame_ = QRectF(QPointF(0, 0), frame_.size());
        layer_->view_ = this;
    }
    layerDidChange();
}

// Capturing --------------------------------------------------------------------------------------------------

QImage View::bitmapImageRepForCachingDisplay(const QRectF& rect) const
{
    if (rect.isEmpty()) {
        return {};
    }
    Window* win = window();
    // Pixel size is the rect times the window's backing scale, 1 without a window: 100×50 at scale
    // 2 gives 200×100 pixels.
    const double scale = win ? win->backingScaleFactor() : 1.0;
    QImage image((rect.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void View::cacheDisplay(const QRectF& rect, QImage& bitmap)
{
    // A null bitmap or an empty rect leaves the bitmap as it was.
    if (bitmap.isNull() || rect.isEmpty()) {
        return;
    }
    layoutSubtreeIfNeeded();
    prepareForDrawing();
    bitmap.fill(Qt::transparent);
    // The scale goes in as the bitmap's pixel ratio (see OnScreenWindow::render), and the bitmap keeps its own.
    const double scale = bitmap.width() / rect.width();
    const qreal ownRatio = bitmap.devicePixelRatio();
    bitmap.setDevicePixelRatio(scale);
    const auto restoreRatio = qScopeGuard([&] { bitmap.setDevicePixelRatio(ownRatio); });
    QPainter painter(&bitmap);
    const QPointF a = toQt(rect.topLeft());
    const QPointF b = toQt(rect.bottomRight());
    // The requested rect in widget coordinates, which is what Qt renders from.
    const QRect source = QRectF(a, b).normalized().toAlignedRect();
    auto* effect = dynamic_cast<ViewEffect*>(graphicsEffect());
    if (!effect) {
        // With no effect, Qt renders the region and the children directly.
        render(&painter, QPoint(), QRegion(source), QWidget::DrawChildren);
        return;
    }
    // Inside a render of this view its own effect cannot draw it again; it is applied here instead.
    effect->setEnabled(false);
    // The effect's clip is moved so the source rect's corner sits at the bitmap's origin.
    SoftClip::draw(painter, QRectF(QPointF(0, 0), source.size()), effect->clip().translated(-source.topLeft()),
        effect->opacity(), [&](QPainter& inner, const QRectF& needed) {
            SoftClip::renderPart(*this, inner, needed.translated(source.topLeft()).toAlignedRect().intersected(source),
                -source.topLeft());
        });
    effect->setEnabled(true);
}

QImage View::grabImage(double scale)
{
    // Null when the scaled size is empty, and returned as it is.
    QImage image((frame_.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    cacheDisplay(bounds(), image);
    return image;
}

Image View::snapshot()
{
    QImage bitmap = bitmapImageRepForCachingDisplay(bounds());
    // bitmapImageRepForCachingDisplay gives a null bitmap for empty bounds.
    if (bitmap.isNull()) {
        return {};
    }
    cacheDisplay(bounds(), bitmap);
    Image image(frame_.size());
    image.addRepresentation(bitmap);
    return image;
}

// Hit testing and conversions --------------------------------------------------------------------------------

namespace {
// A point of the superview's coordinates in the view's own, and back.
QPointF intoView(const View& view, const QPointF& p)
{
    const QRectF frame = view.frame();
    const double h = frame.height();
    View* parent = view.superview();
    const double localX = p.x() - frame.x();
    // up is the distance above the frame's bottom edge, whichever way the superview points; a
    // flipped view turns it back into a distance from the top before the bounds origin is added.
    const double up = (parent && parent->isFlipped()) ? h - (p.y() - frame.y()) : p.y() - frame.y();
    const QPointF origin = view.bounds().topLeft();
    return QPointF(localX + origin.x(), (view.isFlipped() ? h - up : up) + origin.y());
}

QPointF outOfView(const View& view, const QPointF& p)
{
    const QRectF frame = view.frame();
    const double h = frame.height();
    const QPointF origin = view.bounds().topLeft();
    const double localX = p.x() - origin.x();
    const double up = view.isFlipped() ? h - (p.y() - origin.y()) : p.y() - origin.y();
    View* parent = view.superview();
    // The exact inverse of intoView, from the view's coordinates to the superview's.
    return QPointF(frame.x() + localX, (parent && parent->isFlipped()) ? frame.y() + h - up : frame.y() + up);
}

// The outermost view and the space its frame is in (the window's base coordinates for a window's views).
const View* rootOf(const View* view)
{
    while (view->superview()) {
        view = view->superview();
    }
    return view;
}

QPointF toBase(const View* view, QPointF p)
{
    // Applied from the view up through each ancestor, ending in the space the root's frame is in.
    for (; view; view = view->superview()) {
        p = outOfView(*view, p);
    }
    return p;
}

QPointF fromBase(const View* view, QPointF p)
{
    // Built root first, so the conversions run from the outermost view inward.
    QList<const View*> chain;
    for (const View* v = view; v; v = v->superview()) {
        chain.prepend(v);
    }
    for (const View* v : chain) {
        p = intoView(*v, p);
    }
    return p;
}
} // namespace

View* View::hitTest(const QPointF& pointInSuperview)
{
    // A hidden view hides its whole subtree from hit testing.
    if (hidden_) {
        return nullptr;
    }
    const QPointF local = intoView(*this, pointInSuperview);
    if (!bounds().contains(local)) {
        return nullptr;
    }
    const QList<View*> children = subviews();
    // Last subviews are frontmost, so they are tried first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (View* hit = (*it)->hitTest(local)) {
            return hit;
        }
    }
    return this;
}

QPointF View::convertTo(const QPointF& point, const View* view) const
{
    const QPointF base = toBase(this, point);
    if (!view) {
        return base;
    }
    // Views under the same root or in the same window share one base space.
    if (rootOf(view) == rootOf(this) || view->window() == window()) {
        return fromBase(view, base);
    }
    // Different windows: through the screen.
    Window* mine = window();
    Window* theirs = view->window();
    // A view with no window treats its base coordinates as screen coordinates.
    const QPointF screen = mine ? mine->convertPointToScreen(base) : base;
    return fromBase(view, theirs ? theirs->convertPointFromScreen(screen) : screen);
}

QPointF View::convertFrom(const QPointF& point, const View* view) const
{
    if (!view) {
        // A null view means the point is in base coordinates.
        return fromBase(this, point);
    }
    return view->convertTo(point, this);
}

QRectF View::convertTo(const QRectF& rect, const View* view) const
{
    // Both corners are converted and the rect normalized, since a flip between views swaps top and
    // bottom.
    return QRectF(convertTo(rect.topLeft(), view), convertTo(rect.bottomRight(), view)).normalized();
}

QRectF View::convertFrom(const QRectF& rect, const View* view) const
{
    return QRectF(convertFrom(rect.topLeft(), view), convertFrom(rect.bottomRight(), view)).normalized();
}

// Tracking, gestures, appearance -----------------------------------------------------------------------------

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    // Null or already-added areas are ignored.
    if (!area || trackingAreas_.contains(area)) {
        return;
    }
    area->view_ = this;
    trackingAreas_.append(area);
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    // The area's view is cleared only when it really belonged to this view.
    if (trackingAreas_.removeAll(area) > 0) {
        area->view_ = nullptr;
    }
}

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer || recognizers_.contains(recognizer)) {
        return;
    }
    // A recognizer serves one view: taken from another, it leaves that one's list.
    if (View* old = recognizer->view_.data()) {
        old->recognizers_.removeAll(recognizer);
    }
    // Parented to the view, so Qt destroys it together with the view.
    recognizer->setParent(this);
    recognizer->view_ = this;
    recognizers_.append(recognizer);
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    if (recognizers_.removeAll(recognizer) > 0) {
        recognizer->view_ = nullptr;
        // Given up, it may be removed from its own action, or taken in by a view before the next turn.
        recognizer->setParent(nullptr);
        RetiredObjects::takenOutWithApplication().retire(recognizer);
    }
}

QList<GestureRecognizer*> View::gestureRecognizers() const
{
    QList<GestureRecognizer*> result;
    for (const auto& recognizer : recognizers_) {
        if (recognizer) {
            result.append(recognizer.data());
        }
    }
    return result;
}

void View::setAppearance(const Appearance& appearance)
{
    // The old effective appearance is kept so a notification goes out only on a real change.
    const Appearance before = effectiveAppearance();
    appearance_ = appearance;
    if (effectiveAppearance() != before) {
        effectiveAppearanceDidChange();
    }
}

Appearance View::effectiveAppearance() const
{
    // Lookup order: own appearance, the superview's, the window's, then the application's.
    if (!appearance_.isNull()) {
        return appearance_;
    }
    if (View* parent = superview()) {
        return parent->effectiveAppearance();
    }
    if (Window* win = window()) {
        return win->effectiveAppearance();
    }
    return Application::shared().effectiveAppearance();
}

void View::effectiveAppearanceDidChange()
{
    QPointer<View> self(this);
    viewDidChangeEffectiveAppearance();
    if (!self) {
        return;
    }
    runHooks(Hook::EffectiveAppearanceChanged);
    if (!self) {
        return;
    }
    update();
    for (const auto& subview : QList<QPointer<View>>(subviews_)) {
        // Only subviews without their own appearance inherit the change, so only they are told,
        // each passing it down its own tree.
        if (subview && subview->appearance_.isNull()) {
            subview->effectiveAppearanceDidChange();
        }
    }
}

void View::registerForDraggedTypes(const QStringList& types)
{
    for (const QString& type : types) {
        // Types already registered are not added again; the order of first registration is kept.
        if (!draggedTypes_.contains(type)) {
            draggedTypes_.append(type);
        }
    }
}

ViewController* View::viewController() const
{
    return controller_.data();
}

} // namespace platform
