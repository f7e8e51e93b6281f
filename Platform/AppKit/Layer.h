#pragma once

// A layer (CALayer) as far as views use them: geometry, background, border, corner radius with masked corners,
// masking to bounds or to a mask layer's shape, opacity, a translation, and sublayers. Layers are drawn by the
// view they belong to, in that view's coordinates. Shared objects (std::shared_ptr); superlayers are weak.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class QPainter;

namespace platform {

class View;
class Animation;

// CACornerMask: corners by their place in the layer's own coordinates.
namespace CornerMask {
constexpr unsigned minXMinY = 1;
constexpr unsigned maxXMinY = 2;
constexpr unsigned minXMaxY = 4;
constexpr unsigned maxXMaxY = 8;
constexpr unsigned all = 15;
} // namespace CornerMask

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make() { return std::shared_ptr<Layer>(new Layer()); }
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry, in the superlayer's coordinates; bounds start at zero.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), frame_.size()); }
    void setBounds(const QRectF& bounds);

    // Colours; an invalid QColor is "none".
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool on);
    // A layer whose shape (a shape layer's path, else its frame) clips this one and what it holds.
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // transform.translation
    QPointF translation() const { return translation_; }
    void setTranslation(const QPointF& translation);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale) { contentsScale_ = scale; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Sublayers, back to front.
    QList<std::shared_ptr<Layer>> sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, int index);
    void removeFromSuperlayer();
    Layer* superlayer() const { return superlayer_; }
    // The view that draws this layer tree; null when the tree is in no view.
    View* view() const;

    // Asks the owning view to draw again.
    void setNeedsDisplay();

    // Values by key path for animation: "opacity", "transform.translation.x", "transform.translation.y",
    // "cornerRadius", "borderWidth"; an invalid QVariant for other paths.
    virtual QVariant valueForKeyPath(const QString& keyPath) const;
    virtual bool setValueForKeyPath(const QString& keyPath, const QVariant& value);
    // The value being shown: an animation's current value over the model value.
    QVariant presentationValue(const QString& keyPath) const;
    void setPresentationValue(const QString& keyPath, const QVariant& value);
    void clearPresentationValue(const QString& keyPath);

    // Animations under keys; adding under a key in use replaces that animation. Empty key: a fresh key.
    void addAnimation(std::shared_ptr<Animation> animation, const QString& key);
    std::shared_ptr<Animation> animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    void removeAnimation(const QString& key);
    void removeAllAnimations();

    // The outline that clips this layer's drawing in its own coordinates; empty when nothing clips.
    QPainterPath clipPath() const;
    // Rounded-rectangle outline of the bounds with the masked corners.
    QPainterPath roundedBoundsPath() const;

    // Steps the animations to `now` (the animation clock's time); true while any is still running.
    bool stepAnimations(double now);

    // Draws the layer tree: background, `contents` (the owning view's drawing, root only), sublayers, border.
    // Without `ownClip` the caller has clipped to this layer's clip path already.
    void render(QPainter& painter, const std::function<void(QPainter&)>& contents = {}, bool ownClip = true) const;

protected:
    Layer();
    // What the layer itself shows, between background and sublayers.
    virtual void drawContents(QPainter& painter) const { }
    double shownOpacity() const;
    QPointF shownTranslation() const;

private:
    friend class View;
    void changed();
    QRectF frame_;
    QColor backgroundColor_;
    QColor borderColor_ { Qt::black };
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = CornerMask::all;
    bool masksToBounds_ = false;
    std::shared_ptr<Layer> mask_;
    double opacity_ = 1.0;
    bool hidden_ = false;
    QPointF translation_;
    double contentsScale_ = 1.0;
    QString name_;
    QList<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    QPointer<View> view_; // set on a view's own layer
    std::map<QString, QVariant> presentation_;
    struct RunningAnimation {
        QString key;
        std::shared_ptr<Animation> animation;
        double start = 0;
        bool started = false;
        bool finished = false;
    };
    void stopAnimation(const RunningAnimation& entry, bool finished);
    void refreshPresentation(double now);
    QList<RunningAnimation> animations_;
    int animationSerial_ = 0;
};

} // namespace platform
