/*
 * Keeps a tree of layers whose setters store model values and call changed(), which climbs to the
 * root layer's view and asks it to redraw. Parents own their sublayers and their mask through
 * shared pointers, while each child points back with a raw pointer that is cleared whenever the
 * link is broken. render walks the tree back to front: background, own contents, the caller's
 * contents, sublayers, then the border, clipped by a soft mask when the clip is curved or by a Qt
 * clip path otherwise. Animations are listed under keys; stepAnimations, driven with the shared
 * AnimationClock's time, marks entries started or finished and rebuilds presentation_. Drawing
 * reads presentation_ over the model values.
 */
#include "Platform/AppKit/Layer.h"

#include "Platform/AppKit/Animation.h"
#include "Platform/AppKit/AnimationClock.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/ShapeLayer.h"
#include "Platform/AppKit/SoftClip.h"
#include "Platform/AppKit/View.h"
#include "Platform/Foundation/RunLoop.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace platform {

Layer::Layer() = default;

// Sublayers held elsewhere can outlive this layer, so their back pointers are cleared here to keep
// them from pointing at a destroyed parent.
Layer::~Layer()
{
    for (const auto& sublayer : sublayers_) {
        sublayer->superlayer_ = nullptr;
    }
}

// Only the root of a tree has view_ set, so a change anywhere reaches that view; a tree in no view
// drops the notice.
void Layer::changed()
{
    if (View* owner = view()) {
        owner->layerDidChange();
    }
}

void Layer::setFrame(const QRectF& frame)
{
    // Setting the same frame again causes no redraw.
    if (frame_ == frame) {
        return;
    }
    frame_ = frame;
    changed();
}

// Only the size is taken, because bounds always start at zero: frame (10, 20, 30, 40) with bounds
// (5, 5, 100, 50) becomes (10, 20, 100, 50).
void Layer::setBounds(const QRectF& bounds)
{
    setFrame(QRectF(frame_.topLeft(), bounds.size()));
}

void Layer::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    changed();
}

void Layer::setBorderColor(const QColor& color)
{
    borderColor_ = color;
    changed();
}

void Layer::setBorderWidth(double width)
{
    borderWidth_ = width;
    changed();
}

void Layer::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    changed();
}

void Layer::setMaskedCorners(unsigned corners)
{
    // Bits outside the four corners are dropped: 0x13 keeps only 0x3.
    maskedCorners_ = corners & CornerMask::all;
    changed();
}

void Layer::setMasksToBounds(bool on)
{
    masksToBounds_ = on;
    changed();
}

// The new mask is stored before it is taken from its old place, so that reference keeps it alive;
// a layer is thus never both a sublayer and a mask.
void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (mask_) {
        mask_->superlayer_ = nullptr;
    }
    mask_ = std::move(mask);
    if (mask_) {
        mask_->removeFromSuperlayer();
        mask_->superlayer_ = this;
    }
    changed();
}

void Layer::setOpacity(double opacity)
{
    opacity_ = opacity;
    changed();
}

void Layer::setHidden(bool hidden)
{
    hidden_ = hidden;
    changed();
}

void Layer::setTranslation(const QPointF& translation)
{
    translation_ = translation;
    changed();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    insertSublayer(std::move(layer), int(sublayers_.size()));
}

// Null and self are ignored. The layer leaves its old parent first, so reinserting it under the
// same parent moves it, and the index then counts positions after that removal. Out-of-range
// indices are clamped: with two sublayers, -3 becomes 0 and 99 becomes 2.
void Layer::insertSublayer(std::shared_ptr<Layer> layer, int index)
{
    if (!layer || layer.get() == this) {
        return;
    }
    layer->removeFromSuperlayer();
    index = qBound(0, index, int(sublayers_.size()));
    sublayers_.insert(index, layer);
    layer->superlayer_ = this;
    changed();
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = superlayer_;
    if (!parent) {
        return;
    }
    // Cleared before the parent is touched, because the reset below can destroy this layer.
    superlayer_ = nullptr;
    if (parent->mask_.get() == this) {
        parent->mask_.reset(); // may release this layer; touch nothing after
        parent->changed();
        return;
    }
    for (int i = 0; i < parent->sublayers_.size(); ++i) {
        if (parent->sublayers_[i].get() == this) {
            // keep holds the layer until parent->changed() has run; it is released on return if
            // nothing else holds it.
            auto keep = parent->sublayers_.takeAt(i);
            parent->changed();
            return;
        }
    }
}

View* Layer::view() const
{
    const Layer* layer = this;
    while (layer->superlayer_) {
        layer = layer->superlayer_;
    }
    // QPointer yields null once the view is destroyed.
    return layer->view_.data();
}

void Layer::setNeedsDisplay()
{
    changed();
}

QVariant Layer::valueForKeyPath(const QString& keyPath) const
{
    if (keyPath == QLatin1String("opacity"))
        return opacity_;
    if (keyPath == QLatin1String("transform.translation.x"))
        return translation_.x();
    if (keyPath == QLatin1String("transform.translation.y"))
        return translation_.y();
    if (keyPath == QLatin1String("cornerRadius"))
        return cornerRadius_;
    if (keyPath == QLatin1String("borderWidth"))
        return borderWidth_;
    return {};
}

bool Layer::setValueForKeyPath(const QString& keyPath, const QVariant& value)
{
    // Any value that does not convert to a number is rejected before the path is checked, so even
    // a known path returns false. A translation path sets one axis and keeps the other.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        return false;
    }
    if (keyPath == QLatin1String("opacity"))
        setOpacity(number);
    else if (keyPath == QLatin1String("transform.translation.x"))
        setTranslation(QPointF(number, translation_.y()));
    else if (keyPath == QLatin1String("transform.translation.y"))
        setTranslation(QPointF(translation_.x(), number));
    else if (keyPath == QLatin1String("cornerRadius"))
        setCornerRadius(number);
    else if (keyPath == QLatin1String("borderWidth"))
        setBorderWidth(number);
    else
        return false;
    return true;
}

QVariant Layer::presentationValue(const QString& keyPath) const
{
    auto it = presentation_.find(keyPath);
    // An entry put there by an animation or by setPresentationValue wins; otherwise the model
    // value is shown.
    return it != presentation_.end() ? it->second : valueForKeyPath(keyPath);
}

void Layer::setPresentationValue(const QString& keyPath, const QVariant& value)
{
    presentation_[keyPath] = value;
    changed();
}

void Layer::clearPresentationValue(const QString& keyPath)
{
    // A redraw is asked for only when something was actually removed.
    if (presentation_.erase(keyPath) != 0) {
        changed();
    }
}

double Layer::shownOpacity() const
{
    return presentationValue(QStringLiteral("opacity")).toDouble();
}

QPointF Layer::shownTranslation() const
{
    return QPointF(presentationValue(QStringLiteral("transform.translation.x")).toDouble(),
        presentationValue(QStringLiteral("transform.translation.y")).toDouble());
}

QPainterPath Layer::roundedBoundsPath() const
{
    const QRectF r = bounds();
    QPainterPath path;
    // The radius is limited to half the shorter side: radius 30 on a 40 × 20 layer becomes 10.
    // Zero or less gives a plain rectangle.
    const double radius = std::min({ cornerRadius_, r.width() / 2, r.height() / 2 });
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    auto rounded = [this](unsigned corner) { return (maskedCorners_ & corner) != 0; };
    const double d = radius * 2;
    // Corners named by their place in layer coordinates, whatever way y points on screen.
    path.moveTo(r.left() + (rounded(CornerMask::minXMinY) ? radius : 0), r.top());
    // Qt arc angles run counter-clockwise from three o'clock and a negative sweep goes clockwise,
    // so 90 to 0 turns the top-right corner, and the outline is traced clockwise corner by corner.
    if (rounded(CornerMask::maxXMinY)) {
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        path.lineTo(r.right(), r.top());
    }
    if (rounded(CornerMask::maxXMaxY)) {
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.right(), r.bottom());
    }
    if (rounded(CornerMask::minXMaxY)) {
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.left(), r.bottom());
    }
    if (rounded(CornerMask::minXMinY)) {
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.lineTo(r.left(), r.top());
    }
    path.closeSubpath();
    return path;
}

QPainterPath Layer::clipPath() const
{
    QPainterPath clip;
    bool clipped = false;
    if (masksToBounds_) {
        clip = roundedBoundsPath();
        clipped = true;
    }
    if (mask_) {
        QPainterPath shape;
        // Only the mask's frame origin places its shape in this layer's coordinates.
        if (auto* shapeMask = dynamic_cast<const ShapeLayer*>(mask_.get())) {
            shape = shapeMask->path().translated(mask_->frame().topLeft());
        } else {
            shape = mask_->roundedBoundsPath().translated(mask_->frame().topLeft());
        }
        // With both bounds masking and a mask, only their overlap is kept.
        clip = clipped ? clip.intersected(shape) : shape;
        clipped = true;
    }
    return clipped ? clip : QPainterPath();
}

void Layer::render(QPainter& painter, const std::function<void(QPainter&)>& contents, bool ownClip) const
{
    if (hidden_) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The root draws at the painter's origin in the view's coordinates. Only a layer with a
    // superlayer is moved by its frame origin plus its shown translation and has its shown opacity
    // multiplied in.
    if (superlayer_) {
        painter.translate(frame_.topLeft() + shownTranslation());
        painter.setOpacity(painter.opacity() * shownOpacity());
    }
    // Under masksToBounds the clip rounds the drawing; rounding the fill and border again would soften their
    // edges twice.
    const QPainterPath outline = roundedBoundsPath();
    const auto paint = [&](QPainter& p) {
        if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0) {
            if (masksToBounds_) {
                p.fillRect(bounds(), backgroundColor_);
            } else {
                p.fillPath(outline, backgroundColor_);
            }
        }
        drawContents(p);
        if (contents) {
            p.save();
            contents(p);
            p.restore();
        }
        for (const auto& sublayer : sublayers_) {
            sublayer->render(p);
        }
        // Example: borderWidth 2 gives a stroke 4 wide centred on the outline. Intersecting it
        // with the outline keeps the inner 2; under masksToBounds the clip makes that cut.
        if (borderWidth_ > 0 && borderColor_.isValid()) {
            // The inner half of a stroke twice as wide: the border lies inside the outline.
            QPainterPathStroker stroker;
            stroker.setWidth(borderWidth_ * 2);
            const QPainterPath stroke = stroker.createStroke(outline);
            p.fillPath(masksToBounds_ ? stroke : stroke.intersected(outline), borderColor_);
        }
    };
    const QPainterPath clip = ownClip ? clipPath() : QPainterPath();
    // A mask or a rounded bounds mask counts as curved and takes the soft path below; square
    // bounds masks use a plain Qt clip.
    const bool curved = mask_ || (masksToBounds_ && cornerRadius_ > 0);
    if (ownClip && curved && !clip.isEmpty()) {
        // Qt clips to whole pixels; a curved outline masks the drawing with soft edges instead.
        GraphicsContext* outer = GraphicsContext::current();
        SoftClip::draw(painter, clip.boundingRect(), clip, 1.0, [&](QPainter& inner, const QRectF&) {
            // The outer context's flippedness is carried into a context over the inner painter for
            // the time of the drawing.
            std::optional<GraphicsContext> context;
            if (outer) {
                context.emplace(inner, outer->isFlipped());
            }
            paint(inner);
        });
    } else {
        // An empty clip with masksToBounds or a mask still applies, so a layer whose clip comes
        // out empty, such as one of zero size, draws nothing.
        if (ownClip && (!clip.isEmpty() || masksToBounds_ || mask_)) {
            painter.setClipPath(clip, Qt::IntersectClip);
        }
        paint(painter);
    }
    painter.restore();
}

} // namespace platform

// Animations -------------------------------------------------------------------------------------------------

namespace platform {

void Layer::addAnimation(std::shared_ptr<Animation> animation, const QString& key)
{
    if (!animation) {
        return;
    }
    // Unnamed animations get keys from a per-layer counter: the first is "animation-1". The layer
    // must be owned by a shared pointer, as make() gives, because shared_from_this is called
    // below.
    const QString name = key.isEmpty() ? QStringLiteral("animation-%1").arg(++animationSerial_) : key;
    for (int i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == name) {
            const RunningAnimation replaced = animations_.takeAt(i);
            stopAnimation(replaced, false);
            break;
        }
    }
    AnimationClock& clock = AnimationClock::shared();
    animation->prepare(*this);
    // The entry starts at the clock's present time, neither started nor finished. The immediate
    // step then fires animationDidStart and sets the shown values before this call returns.
    animations_.append({ name, animation, clock.now(), false, false });
    clock.addLayer(shared_from_this());
    stepAnimations(clock.now());
}

std::shared_ptr<Animation> Layer::animationForKey(const QString& key) const
{
    for (const auto& entry : animations_) {
        if (entry.key == key) {
            return entry.animation;
        }
    }
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& entry : animations_) {
        keys.append(entry.key);
    }
    return keys;
}

void Layer::stopAnimation(const RunningAnimation& entry, bool finished)
{
    // A removal arriving after completion stays silent. A completion itself is reported at once
    // with true.
    if (entry.finished && !finished) {
        return; // it has told its delegate already
    }
    if (finished) {
        if (AnimationDelegate* delegate = entry.animation->delegate()) {
            delegate->animationDidStop(*entry.animation, true);
        }
        return;
    }
    // A removed or replaced animation tells its delegate after the call that removed it has returned, as the
    // platform does once the transaction commits. The delegate is read then: one cleared meanwhile hears nothing.
    RunLoop::main().post([animation = entry.animation] {
        if (AnimationDelegate* delegate = animation->delegate()) {
            delegate->animationDidStop(*animation, false);
        }
    });
}

void Layer::removeAnimation(const QString& key)
{
    for (int i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == key) {
            // The entry is taken out before the presentation is rebuilt, so the shown value falls
            // back to the model or to the remaining animations. An unknown key does nothing.
            const RunningAnimation removed = animations_.takeAt(i);
            refreshPresentation(AnimationClock::shared().now());
            stopAnimation(removed, false);
            return;
        }
    }
}

void Layer::removeAllAnimations()
{
    // The list is emptied first, so delegates run against a layer with no animations.
    const QList<RunningAnimation> removed = std::exchange(animations_, {});
    refreshPresentation(AnimationClock::shared().now());
    for (const auto& entry : removed) {
        stopAnimation(entry, false);
    }
}

namespace {
double progressOf(const Animation& animation, double elapsed)
{
    const double length = animation.duration();
    // A duration of zero or less counts as done: with duration 2, elapsed 0.5 gives 0.25 and
    // elapsed 3 gives 1.
    return length > 0 ? qBound(0.0, elapsed / length, 1.0) : 1.0;
}
} // namespace

// Values are rebuilt from scratch from every listed animation in order. A finished animation that
// is still listed contributes its end value only under Forwards or Both fill.
void Layer::refreshPresentation(double now)
{
    std::map<QString, QVariant> values;
    for (const auto& entry : animations_) {
        const Animation& animation = *entry.animation;
        if (entry.finished && animation.fillMode() != FillMode::Forwards && animation.fillMode() != FillMode::Both) {
            continue; // kept but no longer shown
        }
        const double linear = entry.finished ? 1.0 : progressOf(animation, now - entry.start);
        animation.evaluate(animation.timingFunction().valueAt(linear), values);
    }
    // An unchanged result causes no redraw.
    if (values == presentation_) {
        return;
    }
    presentation_ = std::move(values);
    changed();
}

bool Layer::stepAnimations(double now)
{
    // self keeps the layer alive while delegates, which may drop the last outside reference, are
    // called.
    auto self = shared_from_this();
    QList<std::shared_ptr<Animation>> starting;
    QList<RunningAnimation> finishing;
    bool running = false;
    for (auto& entry : animations_) {
        if (!entry.started) {
            entry.started = true;
            starting.append(entry.animation);
        }
        if (entry.finished) {
            continue;
        }
        // The 1e-9 slack keeps rounding in the clock's time from leaving an animation one step
        // short; a zero-length animation finishes on the step addAnimation runs.
        if (now - entry.start >= entry.animation->duration() - 1e-9) {
            entry.finished = true;
            finishing.append(entry);
        } else {
            running = true;
        }
    }
    // Completed animations that are removed on completion go now; the rest stay listed.
    for (int i = animations_.size() - 1; i >= 0; --i) {
        if (animations_[i].finished && animations_[i].animation->isRemovedOnCompletion()) {
            animations_.removeAt(i);
        }
    }
    // State, removals and shown values are settled before any delegate runs. The delegates work
    // from the copied lists, so they may add or remove animations without disturbing these loops.
    refreshPresentation(now);
    for (const auto& animation : starting) {
        if (AnimationDelegate* delegate = animation->delegate()) {
            delegate->animationDidStart(*animation);
        }
    }
    for (const auto& entry : finishing) {
        stopAnimation(entry, true);
    }
    return running;
}

} // namespace platform
