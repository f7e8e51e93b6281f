#include "PZKit/Views/PZHud.h"

#include "PZKit/Views/KitResourceBundle.h"
#include "PZKit/Views/PZHudContentView.h"
#include "PZKit/Views/PZHudProgressView.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/CIFilter.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/ProgressIndicator.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/VisualEffectView.h"
#include "Platform/Foundation/RunLoop.h"

#include <limits>

namespace pz {

namespace {

// The overlay's reference to the HUD it shows.
const int overlayHudKey = 0;

constexpr int hudLevel = platform::WindowLevel::popUpMenu;
constexpr double textWidth = 260;

bool delayIsSet(std::optional<double> delay)
{
    return delay && *delay >= 0;
}

} // namespace

// Setup ------------------------------------------------------------------------------------------------------

PZHud::PZHud()
    : PZHudWindow(QRectF(), platform::WindowStyle::titled | platform::WindowStyle::fullSizeContentView,
        platform::Window::BackingStoreType::Buffered, true)
    , hudView_(new PZHudContentView())
    , textLabel_(makeTextLabel())
{
    setBackgroundColor(platform::Color::clearColor());
    setLevel(hudLevel);
    setReleasedWhenClosed(false);
    setTitlebarAppearsTransparent(true);
    if (platform::View* content = contentView())
        content->addSubview(hudView_);
    hudView_->addSubview(textLabel_);
}

PZHud::Ref PZHud::make()
{
    // Deleted on a later turn, or with the application object: the last reference may go while one of its own
    // calls runs.
    Ref hud(new PZHud(), [](PZHud* window) { platform::RetiredObjects::withApplication().retire(window); });
    if (PZHudConfig::shared().movable) {
        std::weak_ptr<PZHud> weak = hud;
        hud->monitor_ = platform::EventMonitor::addLocalMonitorForEvents(platform::EventMasks::leftMouseDragged,
            [weak](const platform::Event& event) -> std::optional<platform::Event> {
                return moveHostWindow(weak, event);
            });
    }
    return hud;
}

PZHud::~PZHud()
{
    if (monitor_)
        platform::EventMonitor::removeMonitor(monitor_);
}

platform::TextField* PZHud::makeTextLabel()
{
    auto* label = platform::TextField::wrappingLabelWithString(QString());
    const std::optional<platform::Font>& font = PZHudConfig::shared().textFont;
    label->setFont(font && !font->isNull() ? *font : platform::Font::systemFont(16));
    label->setPreferredMaxLayoutWidth(256);
    label->setMaximumNumberOfLines(100);
    label->setTextColor(platform::Color::whiteColor());
    label->setAlignment(platform::TextAlignment::Center);
    return label;
}

// Style ------------------------------------------------------------------------------------------------------

void PZHud::setStyle(PZHudStyle style)
{
    style_ = style;
    applyStyle();
}

void PZHud::applyStyle()
{
    if (style_ == PZHudStyle::automatic)
        style_ = resolvedStyle(style_);
    hudView_->setStyle(style_);
    const bool dark = style_ == PZHudStyle::dark;
    hudView_->visualEffectView()->setAppearance(platform::Appearance::named(
        dark ? platform::AppearanceNames::vibrantDark : platform::AppearanceNames::vibrantLight));
    textLabel_->setTextColor(dark ? platform::Color::whiteColor() : platform::Color::blackColor());
}

// Showing ----------------------------------------------------------------------------------------------------

PZHud::Ref PZHud::showSuccess(
    const QString& text, platform::Window* window, std::optional<double> delay, Completion completion)
{
    return show(
        makeStatusImageView(successTag, PZHudConfig::shared().style), text, window, delay, std::move(completion));
}

PZHud::Ref PZHud::showError(
    const QString& text, platform::Window* window, std::optional<double> delay, Completion completion)
{
    return show(makeStatusImageView(errorTag, PZHudConfig::shared().style), text, window, delay, std::move(completion));
}

PZHud::Ref PZHud::showText(
    const QString& text, platform::Window* window, std::optional<double> delay, Completion completion)
{
    return show(nullptr, text, window, delay, std::move(completion));
}

PZHud::Ref PZHud::showLoading(const QString& text, platform::Window* window)
{
    auto* spinner = new platform::ProgressIndicator(QRectF(0, 0, 40, 40));
    spinner->setStyle(platform::ProgressIndicatorStyle::Spinning);
    if (auto filter = spinnerTintFilter(PZHudConfig::shared().style))
        spinner->setContentFilters({ filter });
    spinner->startAnimation();
    return show(spinner, text, window, -1.0, {});
}

PZHud::Ref PZHud::showProgress(const std::optional<QString>& text, platform::Window* window, float progress)
{
    PZHudProgressView* view = makeProgressView(resolvedStyle(PZHudConfig::shared().style), progress);
    return show(view, text.value_or(view->progressText()), window, -1.0, {});
}

PZHud::Ref PZHud::showCustomView(platform::View* view, const QString& text, platform::Window* window,
    std::optional<double> delay, Completion completion)
{
    return show(view, text, window, delay, std::move(completion));
}

PZHud::Ref PZHud::show(platform::View* view, const QString& text, platform::Window* window, std::optional<double> delay,
    Completion completion)
{
    platform::Window* host = window ? window : platform::Application::shared().keyWindow();
    if (!host) {
        // Nothing shows it: a view made or handed over for it, and in no other view, goes.
        if (view && !view->superview())
            platform::RetiredObjects::takenOutWithApplication().retire(view);
        return make();
    }

    auto* overlay = new platform::Window();
    overlay->setBackgroundColor(platform::Color::white(0, 0.001));
    overlay->setLevel(hudLevel);
    overlay->setStyleMask(platform::WindowStyle::borderless);
    overlay->setFrame(host->frame(), true);
    overlay->setMovable(false);
    overlay->setReleasedWhenClosed(false);
    // A host that goes takes its overlay (and the HUD it shows) with it.
    QObject::connect(
        host, &QObject::destroyed, overlay, [overlay] { platform::RetiredObjects::withApplication().retire(overlay); });
    host->addChildWindow(overlay, platform::Window::OrderingMode::Above);

    Ref hud = make();
    hud->setStyle(PZHudConfig::shared().style);
    overlay->attachments().set(&overlayHudKey, hud);
    overlay->addChildWindow(hud.get(), platform::Window::OrderingMode::Above);

    hud->textLabel_->setStringValue(text);
    if (completion)
        hud->completionHandler_ = std::move(completion);
    if (view) {
        hud->customView_ = view;
        hud->hudView_->addSubview(view);
    }
    hud->layoutContent();
    hud->scheduleHide(delay);
    return hud;
}

// Hiding -----------------------------------------------------------------------------------------------------

void PZHud::hide(const Ref& hud)
{
    if (hud)
        hud->hideNow();
}

void PZHud::hideAll(platform::Window* window)
{
    platform::Window* root = window ? window : platform::Application::shared().keyWindow();
    if (root)
        hideAll(root, 0);
}

void PZHud::hideAll(platform::Window* window, int depth)
{
    // Taken once: hiding changes the lists.
    const QList<platform::Window*> children = window->childWindows();
    QList<QPointer<platform::Window>> guarded(children.begin(), children.end());
    for (const QPointer<platform::Window>& child : guarded) {
        if (!child)
            continue;
        if (auto* hud = qobject_cast<PZHud*>(child.data()))
            hud->hideNow();
        else
            hideAll(child.data(), depth + 1);
    }
}

void PZHud::hide(std::optional<double> delay, Completion completion)
{
    completionHandler_ = std::move(completion);
    if (delayIsSet(delay))
        scheduleHide(delay);
    else
        hideNow();
}

void PZHud::scheduleHide(std::optional<double> delay)
{
    if (!delayIsSet(delay))
        return;
    // The pending hide keeps the HUD until it runs.
    Ref self = shared_from_this();
    platform::RunLoop::main().after(*delay, [self] { self->hideNow(); });
}

void PZHud::hideNow()
{
    // Kept alive until the end of this call, whoever drops their reference meanwhile.
    Ref self = shared_from_this();
    if (platform::Window* overlay = parentWindow()) {
        if (platform::Window* host = overlay->parentWindow())
            host->removeChildWindow(overlay);
        overlay->removeChildWindow(this);
        overlay->close();
        close();
        // The overlay goes, and with it its reference to this HUD.
        overlay->attachments().remove(&overlayHudKey);
        platform::RetiredObjects::withApplication().retire(overlay);
    } else {
        close();
    }
    if (completionHandler_) {
        // A copy: the handler may replace itself.
        const Completion handler = completionHandler_;
        handler();
    }
}

// Changing ---------------------------------------------------------------------------------------------------

void PZHud::updateText(const QString& text)
{
    textLabel_->setStringValue(text);
    layoutContent();
}

void PZHud::replaceCustomView(platform::View* view)
{
    // Out of its superview, a view belongs to whoever holds it: here nobody.
    retiredViews_.retireFromSuperview(customView_.data());
    customView_ = view;
    if (view)
        hudView_->addSubview(view);
}

void PZHud::changeToText(const QString& text, std::optional<double> delay, Completion completion)
{
    changeContent(nullptr, text, delay, std::move(completion));
}

void PZHud::changeToSuccess(const QString& text, std::optional<double> delay, Completion completion)
{
    changeContent(makeStatusImageView(successTag, style_), text, delay, std::move(completion));
}

void PZHud::changeToError(const QString& text, std::optional<double> delay, Completion completion)
{
    changeContent(makeStatusImageView(errorTag, style_), text, delay, std::move(completion));
}

void PZHud::changeContent(platform::View* view, const QString& text, std::optional<double> delay, Completion completion)
{
    replaceCustomView(view);
    textLabel_->setStringValue(text);
    completionHandler_ = std::move(completion);
    layoutContent();
    scheduleHide(delay);
}

void PZHud::changeToProgress(const std::optional<QString>& text, float progress)
{
    if (auto* view = qobject_cast<PZHudProgressView*>(customView_.data())) {
        view->setProgress(progress);
        view->refreshProgress();
    } else {
        replaceCustomView(makeProgressView(resolvedStyle(style_), progress));
    }
    setProgressLabel(text);
    layoutContent();
}

void PZHud::setProgressLabel(const std::optional<QString>& text)
{
    auto* view = qobject_cast<PZHudProgressView*>(customView_.data());
    textLabel_->setStringValue(text ? *text : (view ? view->progressText() : QString()));
}

// Layout -----------------------------------------------------------------------------------------------------

void PZHud::layoutContent()
{
    const QString text = textLabel_->stringValue();
    if (!text.isEmpty())
        textLabel_->setFrameSize(textLabel_->sizeThatFits(QSizeF(textWidth, std::numeric_limits<double>::infinity())));
    else
        textLabel_->setFrameSize(QSizeF(0, 0));
    const double lw = textLabel_->frame().width();
    const double lh = textLabel_->frame().height();

    platform::Window* overlay = parentWindow();
    if (!overlay)
        return;

    double width = 0;
    double height = 0;
    if (platform::View* custom = customView_.data()) {
        const double cw = custom->frame().width();
        const double ch = custom->frame().height();
        height = (lh > 0 ? lh + 20 : 0) + ch + 40;
        width = std::max(std::max(lw, cw) + 40, height);
        custom->setFrameOrigin(QPointF((width - cw) * 0.5, 20));
        textLabel_->setFrameOrigin(QPointF((width - lw) * 0.5, ch + 40));
    } else {
        height = lh + 40;
        width = std::max(lw + 40, height);
        textLabel_->setFrameOrigin(QPointF(20, 20));
    }
    hudView_->setFrameSize(QSizeF(width, height));
    const QRectF area = overlay->frame();
    setFrame(QRectF(area.x() + (area.width() - width) * 0.5, area.y() + (area.height() - height) * 0.5, width, height),
        true);
    hudView_->setFrameOrigin(QPointF(0, 0));
}

// Dragging ---------------------------------------------------------------------------------------------------

platform::Event PZHud::moveHostWindow(const std::weak_ptr<PZHud>& weak, const platform::Event& event)
{
    const Ref hud = weak.lock();
    if (!hud)
        return event;
    platform::Window* overlay = hud->parentWindow();
    if (!event.window || (event.window != overlay && event.window != hud.get()))
        return event;
    platform::Window* host = overlay ? overlay->parentWindow() : nullptr;
    if (!host)
        return event;
    if (host->isMovable()) {
        const QPointF origin = host->frame().topLeft();
        host->setFrameOrigin(QPointF(origin.x() + event.deltaX, origin.y() - event.deltaY));
    }
    return event;
}

// Images -----------------------------------------------------------------------------------------------------

platform::ImageView* PZHud::makeStatusImageView(int tag, PZHudStyle style)
{
    auto* view = new platform::ImageView(QRectF(0, 0, 40, 40));
    view->setTag(tag);
    updateStatusImage(view, style);
    return view;
}

PZHudProgressView* PZHud::makeProgressView(PZHudStyle style, float progress)
{
    auto* view = new PZHudProgressView(QRectF(0, 0, 40, 40));
    view->setStyle(style);
    view->setNeedsDisplay(true);
    view->setProgress(progress);
    view->refreshProgress();
    return view;
}

void PZHud::updateStatusImage(platform::ImageView* imageView, PZHudStyle style)
{
    if (!imageView)
        return;
    const bool dark = resolvedStyle(style) == PZHudStyle::dark;
    QString name;
    if (imageView->tag() == successTag)
        name = dark ? QStringLiteral("success_white@2x.png") : QStringLiteral("success_black@2x.png");
    else if (imageView->tag() == errorTag)
        name = dark ? QStringLiteral("error_white@2x.png") : QStringLiteral("error_black@2x.png");
    else
        return;
    imageView->setImage(hudImage(name));
}

std::shared_ptr<platform::CIFilter> PZHud::spinnerTintFilter(PZHudStyle style)
{
    const QColor colour = resolvedStyle(style) == PZHudStyle::light ? QColor(Qt::black) : QColor(Qt::white);
    auto filter = platform::CIFilter::filterWithName(QStringLiteral("CIColorClamp"));
    if (!filter)
        return nullptr;
    filter->setDefaults();
    const double r = colour.redF();
    const double g = colour.greenF();
    const double b = colour.blueF();
    filter->setValue(QVariant::fromValue(platform::CIVector(r, g, b, 0)), QStringLiteral("inputMinComponents"));
    filter->setValue(QVariant::fromValue(platform::CIVector(r, g, b, 1)), QStringLiteral("inputMaxComponents"));
    return filter;
}

platform::Image PZHud::hudImage(const QString& fileName)
{
    return KitResourceBundle::image(QStringLiteral("PZHud"), fileName);
}

} // namespace pz
