#include "PZKit/Views/PZScrollLabel.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Foundation/ViewTracking.h"

#include "Platform/AppKit/BasicAnimation.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/StringDrawing.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace pz {

namespace {

const QString scrollKey = QStringLiteral("scroll");
const QString reverseKey = QStringLiteral("reverseScroll");
const QString translationX = QStringLiteral("transform.translation.x");
constexpr double pause = 0.5;
constexpr unsigned defaultSpeed = 40;

} // namespace

PZScrollLabel::PZScrollLabel(const QRectF& frame)
    : View(frame)
{
    setWantsLayer(true);
    if (platform::Layer* own = layer()) {
        own->addSublayer(textLayerRef());
        own->setMasksToBounds(true);
    }
}

PZScrollLabel::~PZScrollLabel()
{
    cancelPending();
    // The layer may outlive the label, and a removed animation tells its delegate later: none of the
    // animations it made may call back into it.
    for (const auto& made : made_) {
        if (const auto animation = made.lock())
            animation->setDelegate(nullptr);
    }
    if (textLayer_)
        textLayer_->removeAllAnimations();
}

std::shared_ptr<platform::TextLayer> PZScrollLabel::textLayerRef()
{
    if (!textLayer_) {
        textLayer_ = platform::TextLayer::make();
        textLayer_->setTruncationMode(platform::TextLayer::Truncation::Middle);
        textLayer_->setWrapped(false);
        textLayer_->setFont(platform::Font::systemFont(13));
        textLayer_->setFontSize(13);
        const auto screen = platform::Screen::main();
        textLayer_->setContentsScale(screen ? screen->backingScaleFactor() : 1.0);
    }
    return textLayer_;
}

platform::TextLayer& PZScrollLabel::textLayer()
{
    return *textLayerRef();
}

// Properties -------------------------------------------------------------------------------------------------

std::optional<QString> PZScrollLabel::text() const
{
    const QString string = textLayer_ ? textLayer_->string() : QString();
    if (string.isNull())
        return std::nullopt;
    return string;
}

void PZScrollLabel::setText(const std::optional<QString>& text)
{
    // An empty text stays a text: only none is "no text".
    textLayer().setString(text ? (text->isNull() ? QStringLiteral("") : *text) : QString());
    if (!text) {
        cancelPending();
        textSize_ = QSizeF();
        originFrame_ = QRectF();
        scrollOriginFrame_ = QRectF();
        canScroll_ = false;
        animationDuration_ = 0;
        textLayer().removeAllAnimations();
        setNeedsLayout(true);
        return;
    }
    measure();
    setNeedsLayout(true);
}

void PZScrollLabel::measure()
{
    const double largest = std::numeric_limits<double>::max();
    const QRectF rect = platform::StringDrawing::boundingRect(textLayer().string(), QSizeF(largest, largest),
        platform::StringDrawingOption::usesLineFragmentOrigin | platform::StringDrawingOption::usesFontLeading,
        textLayer().font());
    textSize_ = QSizeF(std::ceil(rect.width()), std::ceil(rect.height()));
}

platform::Font PZScrollLabel::font() const
{
    return textLayer_ ? textLayer_->font() : platform::Font();
}

void PZScrollLabel::setFont(const platform::Font& font)
{
    textLayer().setFont(font);
    textLayer().setFontSize(font.pointSize());
    setText(text());
}

std::optional<platform::Color> PZScrollLabel::textColor() const
{
    const QColor colour = textLayer_ ? textLayer_->foregroundColor() : QColor();
    if (!colour.isValid())
        return std::nullopt;
    return platform::Color(colour);
}

void PZScrollLabel::setTextColor(const std::optional<platform::Color>& color)
{
    textLayer().setForegroundColor(color && !color->isNull() ? color->cgColor() : QColor());
}

platform::LineBreakMode PZScrollLabel::lineBreakMode() const
{
    switch (textLayer_ ? textLayer_->truncationMode() : platform::TextLayer::Truncation::Middle) {
    case platform::TextLayer::Truncation::Start:
        return platform::LineBreakMode::ByTruncatingHead;
    case platform::TextLayer::Truncation::End:
        return platform::LineBreakMode::ByTruncatingTail;
    default:
        return platform::LineBreakMode::ByTruncatingMiddle;
    }
}

void PZScrollLabel::setLineBreakMode(platform::LineBreakMode mode)
{
    switch (mode) {
    case platform::LineBreakMode::ByTruncatingHead:
        textLayer().setTruncationMode(platform::TextLayer::Truncation::Start);
        break;
    case platform::LineBreakMode::ByTruncatingTail:
        textLayer().setTruncationMode(platform::TextLayer::Truncation::End);
        break;
    case platform::LineBreakMode::ByTruncatingMiddle:
        textLayer().setTruncationMode(platform::TextLayer::Truncation::Middle);
        break;
    default:
        break;
    }
}

void PZScrollLabel::setSpeed(unsigned speed)
{
    speed_ = speed == 0 ? defaultSpeed : speed;
    setNeedsLayout(true);
}

QSizeF PZScrollLabel::fitToText()
{
    setFrame(QRectF(frame().topLeft(), textSize_));
    setNeedsLayout(true);
    return textSize_;
}

// Layout and pointer -----------------------------------------------------------------------------------------

void PZScrollLabel::layout()
{
    View::layout();
    if (!text()) {
        textLayer().setFrame(QRectF());
        ViewTracking::removeAllTrackingAreas(*this);
        return;
    }
    const double w = bounds().width();
    const double h = bounds().height();
    const double y = (h - textSize_.height()) * 0.5;
    textLayer().setFrame(QRectF(0, y, w, textSize_.height()));
    scrollOriginFrame_ = QRectF(0, y, textSize_.width(), textSize_.height());
    originFrame_ = textLayer().frame();
    canScroll_ = textSize_.width() > w;
    animationDuration_ = (textSize_.width() - w) / double(speed_);
    ViewTracking::removeAllTrackingAreas(*this);
    ViewTracking::addBoundsTrackingArea(*this);
}

void PZScrollLabel::mouseEntered(const platform::Event& event)
{
    View::mouseEntered(event);
    if (!canScroll_ || !isScrollEnable_)
        return;
    // A pause of an earlier visit must not start a second cycle.
    cancelPending();
    textLayer().setFrame(scrollOriginFrame_);
    textLayer().removeAllAnimations();
    textLayer().addAnimation(makeScrollAnimation(), scrollKey);
}

void PZScrollLabel::mouseExited(const platform::Event& event)
{
    View::mouseExited(event);
    if (!canScroll_ || !isScrollEnable_)
        return;
    // Without this a pause running out after the leave would start the cycle again, for ever.
    cancelPending();
    textLayer().setFrame(originFrame_);
    textLayer().removeAllAnimations();
}

void PZScrollLabel::mouseDown(const platform::Event& event)
{
    View::mouseDown(event);
    if (clickHandler_)
        callStored(clickHandler_, *this);
}

// Animations -------------------------------------------------------------------------------------------------

std::shared_ptr<platform::BasicAnimation> PZScrollLabel::makeAnimation(double toValue)
{
    auto animation = platform::BasicAnimation::make(translationX);
    animation->setDuration(animationDuration_);
    animation->setToValue(toValue);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(platform::FillMode::Forwards);
    animation->setTimingFunction(platform::MediaTimingFunction(platform::MediaTimingFunction::Name::Linear));
    animation->setDelegate(this);
    std::erase_if(made_, [](const std::weak_ptr<platform::Animation>& made) { return made.expired(); });
    made_.push_back(animation);
    return animation;
}

std::shared_ptr<platform::BasicAnimation> PZScrollLabel::makeScrollAnimation()
{
    return makeAnimation(bounds().width() - textLayer().bounds().width());
}

std::shared_ptr<platform::BasicAnimation> PZScrollLabel::makeReverseAnimation()
{
    return makeAnimation(0);
}

void PZScrollLabel::animationDidStop(platform::Animation& animation, bool finished)
{
    handleAnimationStop(animation, finished);
}

void PZScrollLabel::handleAnimationStop(platform::Animation& animation, bool finished)
{
    if (!finished) {
        // Told after the removal: a scroll started since then (a second entry, as after a layout, which adds
        // the tracking area again) goes on.
        if (textLayer().animationForKey(scrollKey) || textLayer().animationForKey(reverseKey))
            return;
        textLayer().setFrame(originFrame_);
        textLayer().removeAllAnimations();
        return;
    }
    if (textLayer().animationForKey(scrollKey).get() == &animation) {
        // The finished forward scroll stays and holds the end position meanwhile.
        addLater(reverseKey, false);
    } else if (textLayer().animationForKey(reverseKey).get() == &animation) {
        textLayer().removeAllAnimations();
        addLater(scrollKey, true);
    }
}

void PZScrollLabel::addLater(const QString& key, bool forward)
{
    cancelPending();
    QPointer<PZScrollLabel> self(this);
    pending_ = Async::mainAfter(pause, [self, key, forward] {
        if (!self)
            return;
        self->pending_.reset();
        self->textLayer().addAnimation(forward ? self->makeScrollAnimation() : self->makeReverseAnimation(), key);
    });
}

void PZScrollLabel::cancelPending()
{
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
}

} // namespace pz
