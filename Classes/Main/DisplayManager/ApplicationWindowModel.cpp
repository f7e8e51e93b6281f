#include "Main/DisplayManager/ApplicationWindowModel.h"

#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "Main/DisplayManager/ApplicationModel.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/NotificationClosures.h"
#include "PZKit/Foundation/PZLog.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCache>
#include <QHash>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

namespace {

const char* const kWindowNotifications[]
    = { platform::ax::WindowMoved, platform::ax::TitleChanged, platform::ax::WindowMiniaturized,
          platform::ax::WindowDeminiaturized, platform::ax::WindowResized, platform::ax::UIElementDestroyed };

void log(const char* function, int line, const QString& text)
{
    pz::PZLog({ text }, pz::__PZLogStyle {}, QStringLiteral(__FILE__), QString::fromLatin1(function), line);
}

QString errorText(platform::AXError error)
{
    return QString::number(platform::toInt(error));
}

platform::Image makeImage(const QImage& pixels, const QSizeF& points)
{
    platform::Image image(points);
    image.addRepresentation(pixels);
    return image;
}

// Completions of screenshots in flight, kept on the main thread so that nothing they hold is released by a
// worker; the worker only knows the ticket.
QHash<quint64, ApplicationWindowModel::ScreenshotCompletion>& pendingScreenshots()
{
    static QHash<quint64, ApplicationWindowModel::ScreenshotCompletion> pending;
    return pending;
}

void finishScreenshot(quint64 ticket, const std::optional<platform::Image>& image)
{
    auto completion = pendingScreenshots().take(ticket);
    if (completion)
        completion(image);
}

// Pictures back from the capture work wait here and are handed to their previews a few per turn of the main
// loop: the previews of one show come back together, and applying them all in one turn held the main thread
// (and the pointer's next moves) for several frames.
class Arrivals {
public:
    static constexpr int perTurn = 2;

    static Arrivals& shared()
    {
        static Arrivals arrivals;
        return arrivals;
    }
    // Any thread.
    void add(quint64 ticket, std::optional<QImage> pixels, const QSizeF& target)
    {
        std::unique_lock lock(mutex_);
        waiting_.push_back({ ticket, std::move(pixels), target });
        postLocked(lock);
    }

private:
    struct Arrival {
        quint64 ticket = 0;
        std::optional<QImage> pixels;
        QSizeF target;
    };
    // One turn is asked at a time. The token lives as long as the queued call does: a loop that drops its work
    // (as tests reset it) drops the call and lets the next arrival ask again, so no picture waits on a turn that
    // never comes.
    void postLocked(std::unique_lock<std::mutex>& lock)
    {
        if (!pass_.expired() || waiting_.empty())
            return;
        auto pass = std::make_shared<int>(0);
        pass_ = pass;
        lock.unlock();
        platform::RunLoop::main().post([pass] { shared().applySome(); });
    }
    // Main thread.
    void applySome()
    {
        for (int applied = 0; applied < perTurn; ++applied) {
            Arrival next;
            {
                std::lock_guard lock(mutex_);
                if (waiting_.empty())
                    break;
                next = std::move(waiting_.front());
                waiting_.pop_front();
            }
            finishScreenshot(next.ticket,
                next.pixels ? std::optional<platform::Image>(makeImage(*next.pixels, next.target)) : std::nullopt);
        }
        // The rest on the next turn, after the events that came meanwhile.
        std::unique_lock lock(mutex_);
        pass_.reset();
        postLocked(lock);
    }

    std::mutex mutex_;
    std::deque<Arrival> waiting_;
    std::weak_ptr<int> pass_;
};

// A QImage over the window server's pixels, without copying them; valid while `capture` lives.
QImage imageView(const platform::WindowImage& capture)
{
    return QImage(reinterpret_cast<const uchar*>(capture.data().constData()), capture.width(), capture.height(),
        capture.bytesPerRow(), QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::shared_ptr<ApplicationWindowModel> ApplicationWindowModel::create(
    const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element)
{
    return create(app, element, windowID(element));
}

std::shared_ptr<ApplicationWindowModel> ApplicationWindowModel::create(
    const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element, quint32 windowID)
{
    std::shared_ptr<ApplicationWindowModel> model(new ApplicationWindowModel(app, element, windowID));
    if (model->windowID_ != 0)
        model->addObserver();
    return model;
}

ApplicationWindowModel::ApplicationWindowModel(
    const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element, quint32 windowID)
    : app_(app)
    , elementWrapper_(element)
    , windowID_(windowID)
{
}

ApplicationWindowModel::~ApplicationWindowModel()
{
    log("deinit", __LINE__, QStringLiteral("window deinit ") + description());
    removeObserver();
}

quint32 ApplicationWindowModel::windowID(const platform::AXUIElement& element)
{
    quint32 id = 0;
    if (element.isNull() || platform::Accessibility::shared().getWindow(element, &id) != platform::AXError::Success)
        return 0;
    return id;
}

QString ApplicationWindowModel::description() const
{
    return QStringLiteral("<ApplicationWindowModel: 0x%1>").arg(quintptr(this), 0, 16);
}

QString ApplicationWindowModel::title() const
{
    const auto title = elementWrapper_.stringValue(platform::ax::Title);
    if (title && !title->isEmpty())
        return *title;
    if (auto app = app_.lock(); app && app->runningApp())
        return app->runningApp()->localizedName();
    return {};
}

std::optional<platform::AXUIElement> ApplicationWindowModel::menuItem(qint64 modifiers, const QString& cmdChar) const
{
    auto app = app_.lock();
    if (!app || !app->elementWrapper())
        return std::nullopt;
    return app->elementWrapper()->menuItem(modifiers, cmdChar);
}

bool ApplicationWindowModel::can(const QString& button, qint64 modifiers, const QString& cmdChar) const
{
    return elementWrapper_.hasValue(button) || menuItem(modifiers, cmdChar).has_value();
}

bool ApplicationWindowModel::canFullScreen() const
{
    return can(platform::ax::FullScreenButton, platform::ax::MenuItemModifierControl, QStringLiteral("F"));
}

bool ApplicationWindowModel::canClose() const
{
    return can(platform::ax::CloseButton, platform::ax::MenuItemModifierNone, QStringLiteral("W"));
}

platform::Image ApplicationWindowModel::icon() const
{
    QImage icon;
    auto app = app_.lock();
    if (app && app->runningApp())
        icon = app->runningApp()->icon();
    if (icon.isNull()) {
        qint64 pid = 0;
        if (element().isNull()
            || platform::Accessibility::shared().getPid(element(), &pid) != platform::AXError::Success)
            pid = 0;
        if (auto running = platform::Workspace::shared().runningApplicationWithProcessIdentifier(pid))
            icon = running->icon();
        if (icon.isNull())
            return platform::Image();
    }
    // The representation for a 128 x 128 rectangle, as the one representation of a 128 x 128 point image: a
    // larger icon is brought down to that size, so that no preview holds a full-size icon (4 MB at 1024 pixels).
    constexpr int side = 128;
    if (icon.width() > side || icon.height() > side)
        icon = scaledIcon(icon, side);
    return makeImage(icon, QSizeF(side, side));
}

QImage ApplicationWindowModel::scaledIcon(const QImage& icon, int side)
{
    // Every preview of an application shows its icon, and each show asks again: smooth scaling of a large icon
    // was most of the main thread's work per arrival, so the result is kept per icon for the next asks.
    static QCache<qint64, QImage> scaled(64);
    const qint64 key = icon.cacheKey();
    if (const QImage* kept = scaled.object(key))
        return *kept;
    const QImage result = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.insert(key, new QImage(result));
    return result;
}

void ApplicationWindowModel::screenshot(const QSizeF& size, ScreenshotCompletion completion)
{
    const auto screen = platform::Screen::main();
    screenshot(size, screen ? screen->backingScaleFactor() : 1.0, std::move(completion));
}

QSize ApplicationWindowModel::captureSize(
    const QSizeF& windowSize, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale)
{
    const double scale = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 1.0;
    if (!(windowSize.width() > 0) || !(windowSize.height() > 0) || !(targetSize.width() > 0)
        || !(targetSize.height() > 0))
        return {};
    // The part of the window the preview shows: its centre cut to the preview's ratio for fill, else all of it.
    QSizeF shown = windowSize;
    if (mode == WindowDisplayMode::fill) {
        const double ratio = targetSize.width() / targetSize.height();
        shown = windowSize.width() / windowSize.height() > ratio
            ? QSizeF(windowSize.height() * ratio, windowSize.height())
            : QSizeF(windowSize.width(), windowSize.width() / ratio);
    }
    // Enough pixels on both axes of what is shown, never more than the screen has.
    const double factor = std::min(
        scale, std::max(targetSize.width() * scale / shown.width(), targetSize.height() * scale / shown.height()));
    return QSize(std::max(1, int(std::ceil(windowSize.width() * factor - 1e-6))),
        std::max(1, int(std::ceil(windowSize.height() * factor - 1e-6))));
}

void ApplicationWindowModel::screenshot(const QSizeF& size, double backingScale, ScreenshotCompletion completion)
{
    const QSizeF windowSize = elementWrapper_.size();
    if (!(size.width() > 0) || !(size.height() > 0) || !(windowSize.width() > 0) || !(windowSize.height() > 0)) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto config = AppManager::shared().config();
    const WindowDisplayMode mode = windowDisplayModeOrDefault(config ? config->windowDisplayMode() : 0);
    const QSizeF target = screenshotSize(windowSize, size, mode);

    // Everything the worker needs is read here, on the main thread. The window-server id is the one read when
    // the model was made: an element keeps its window for life.
    const quint32 id = windowID_;
    const double scale = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 1.0;
    // The window server draws the picture at about the size shown, so no capture at the window's full size is
    // made: 900 x 600 points at 2x were 8.6 MB a window, for a preview of 0.4 MB.
    const QSize pixelSize = captureSize(windowSize, mode, target, scale);
    static quint64 nextTicket = 0;
    const quint64 ticket = ++nextTicket;
    pendingScreenshots().insert(ticket, std::move(completion));

    pz::Async::asyncGlobal(pz::QualityOfService::Default, [id, mode, target, scale, pixelSize, ticket] {
        const platform::WindowImage capture = platform::WindowServer::shared().createImageFromArray(
            QRectF(), { id }, platform::WindowImageOption::BoundsIgnoreFraming, pixelSize);
        if (capture.isNull()) {
            Arrivals::shared().add(ticket, std::nullopt, target);
            return;
        }
        Arrivals::shared().add(ticket, previewPixels(capture, mode, target, scale), target);
    });
}

void ApplicationWindowModel::operate(OperateButtonType type)
{
    switch (type) {
    case OperateButtonType::quit:
        terminateApp();
        break;
    case OperateButtonType::close:
        closeWindow();
        break;
    case OperateButtonType::minimize:
        toggle(platform::ax::Minimized);
        break;
    case OperateButtonType::fullScreen:
        toggle(platform::ax::FullScreen);
        break;
    case OperateButtonType::activate:
        activate();
        break;
    }
}

void ApplicationWindowModel::operateWithType(qint64 type)
{
    if (auto value = operateButtonType(type))
        operate(*value);
}

void ApplicationWindowModel::toggle(const QString& attribute)
{
    if (element().isNull())
        return;
    const bool current = elementWrapper_.boolValue(attribute);
    platform::Accessibility::shared().setAttributeValue(element(), attribute, !current);
}

void ApplicationWindowModel::terminateApp()
{
    auto app = app_.lock();
    if (!app || !app->runningApp())
        return;
    const platform::RunningApplicationRef running = app->runningApp();
    if (!running->isTerminated() && !running->terminate() && !running->forceTerminate())
        return;
    const auto url = running->bundleURL();
    if (!url)
        return;
    if (url->toString().startsWith(QStringLiteral("file:///private"))) {
        pz::postNotification(this, NotificationNames::quitIOSAppSuccess,
            QVariantMap { { QStringLiteral("app"), QVariant::fromValue(app) } });
    }
}

void ApplicationWindowModel::closeWindow()
{
    auto& accessibility = platform::Accessibility::shared();
    if (elementWrapper_.boolValue(platform::ax::FullScreen) && !element().isNull()) {
        accessibility.setAttributeValue(
            element(), platform::ax::FullScreen, !elementWrapper_.boolValue(platform::ax::FullScreen));
    }
    QVariant button;
    if (!element().isNull()
        && accessibility.copyAttributeValue(element(), platform::ax::CloseButton, &button) == platform::AXError::Success
        && button.canConvert<platform::AXUIElement>() && !button.value<platform::AXUIElement>().isNull()) {
        const platform::AXError result
            = accessibility.performAction(button.value<platform::AXUIElement>(), platform::ax::Press);
        if (result == platform::AXError::Success)
            log("closeWindow()", __LINE__, QStringLiteral("手动关闭窗口成功 ") + description());
        else
            log("closeWindow()", __LINE__,
                QStringLiteral("手动关闭窗口失败 ") + errorText(result) + QStringLiteral(" -> ") + description());
        return;
    }
    const auto item = menuItem(platform::ax::MenuItemModifierNone, QStringLiteral("W"));
    if (!item)
        return;
    activate();
    auto self = shared_from_this();
    const platform::AXUIElement menuItem = *item;
    pz::Async::mainAfter(0.2, [self, menuItem] {
        pz::Async::asyncMain([self, menuItem] {
            const platform::AXError result
                = platform::Accessibility::shared().performAction(menuItem, platform::ax::Press);
            if (result == platform::AXError::Success)
                log("closeWindow()", __LINE__,
                    QStringLiteral("手动关闭窗口成功 - close menu item ") + self->description());
            else
                log("closeWindow()", __LINE__,
                    QStringLiteral("手动关闭窗口失败 - close menu item ") + errorText(result) + QStringLiteral(" -> ")
                        + self->description());
        });
    });
}

void ApplicationWindowModel::activate()
{
    if (auto app = app_.lock(); app && app->runningApp())
        app->runningApp()->activate(platform::ApplicationActivationOption::ActivateIgnoringOtherApps);
    if (!element().isNull())
        platform::Accessibility::shared().performAction(element(), platform::ax::Raise);
}

void ApplicationWindowModel::addObserver()
{
    auto app = app_.lock();
    if (!app || !app->runningApp())
        return;
    auto& accessibility = platform::Accessibility::shared();
    if (accessibility.observerCreate(
            app->runningApp()->processIdentifier(), &ApplicationWindowModel::windowObserverCallback, &observer_)
        != platform::AXError::Success) {
        observer_.reset();
        return;
    }
    if (!observer_ || element().isNull())
        return;
    for (const char* name : kWindowNotifications)
        accessibility.observerAddNotification(observer_, element(), QString::fromLatin1(name), this);
    observer_->scheduleOnMainRunLoop();
}

void ApplicationWindowModel::removeObserver()
{
    if (!observer_)
        return;
    auto& accessibility = platform::Accessibility::shared();
    if (!element().isNull()) {
        for (const char* name : kWindowNotifications)
            accessibility.observerRemoveNotification(observer_, element(), QString::fromLatin1(name));
    }
    observer_->unscheduleFromMainRunLoop();
}

void ApplicationWindowModel::windowObserverCallback(
    platform::AXObserver&, const platform::AXUIElement&, const QString& notification, void* refcon)
{
    constexpr const char* function = "windowObserverCallback(observer:element:notification:refcon:)";
    auto* raw = static_cast<ApplicationWindowModel*>(refcon);
    log(function, __LINE__,
        QStringLiteral("window 收到通知：") + notification + QStringLiteral(" - ")
            + (raw ? raw->description() : QStringLiteral("nil")));
    if (!raw)
        return;
    struct Event {
        const char* name;
        ApplicationWindowNotificationType type;
        const char* text;
    };
    static const Event events[] = {
        { platform::ax::WindowMoved, ApplicationWindowNotificationType::moved, "】移动" },
        { platform::ax::TitleChanged, ApplicationWindowNotificationType::titleChanged, "】切换标题" },
        { platform::ax::WindowMiniaturized, ApplicationWindowNotificationType::miniaturized, "】最小化" },
        { platform::ax::WindowDeminiaturized, ApplicationWindowNotificationType::deminiaturized, "】从最小化恢复" },
        { platform::ax::WindowResized, ApplicationWindowNotificationType::resized, "】大小发生变化【" },
        { platform::ax::UIElementDestroyed, ApplicationWindowNotificationType::destroyed, "】销毁" },
    };
    const auto event = std::find_if(
        std::begin(events), std::end(events), [&](const Event& e) { return notification == QLatin1String(e.name); });
    if (event == std::end(events))
        return;
    // Held for the whole call: the handler may drop the application's reference.
    const auto self = raw->weak_from_this().lock();
    if (!self)
        return;
    QString bundleIdentifier;
    if (auto app = self->app_.lock(); app && app->runningApp())
        bundleIdentifier = app->runningApp()->bundleIdentifier().value_or(QString());
    QString text = QStringLiteral("window【") + self->title() + QStringLiteral(" <- ") + bundleIdentifier
        + QString::fromUtf8(event->text);
    if (event->type == ApplicationWindowNotificationType::resized) {
        text += AXElementWrapper::text(self->elementWrapper_.size()) + QStringLiteral("】");
    }
    log(function, __LINE__, text);
    if (self->notificationHandler_)
        pz::callStored(self->notificationHandler_, self, event->type);
    // The window has gone: nothing more can be heard of it. A preview waiting for reuse may still hold the
    // model, and its registrations must not outlive the window.
    if (event->type == ApplicationWindowNotificationType::destroyed)
        self->removeObserver();
}

QSizeF ApplicationWindowModel::screenshotSize(
    const QSizeF& windowSize, const QSizeF& previewSize, WindowDisplayMode mode)
{
    if (mode == WindowDisplayMode::fill || mode == WindowDisplayMode::stretch)
        return previewSize;
    const double wW = windowSize.width(), wH = windowSize.height();
    const double sW = previewSize.width(), sH = previewSize.height();
    if (wW / sW > wH / sH)
        return QSizeF(sW, wH / wW * sW);
    return QSizeF(wW / wH * sH, sH);
}

namespace {

// The centre rectangle of a W x H image with the ratio width / height; empty when there is none.
QRect cropRect(const QImage& image, double aspectRatio)
{
    const double W = image.width(), H = image.height();
    if (W <= 0 || H <= 0 || !(aspectRatio > 0))
        return {};
    QRectF crop;
    if (W / H > aspectRatio)
        crop = QRectF((W - H * aspectRatio) / 2, 0, H * aspectRatio, H);
    else
        crop = QRectF(0, (H - W / aspectRatio) / 2, W, W / aspectRatio);
    return crop.toRect().intersected(image.rect());
}

// A view of part of an image without copying its pixels; valid while the image lives.
QImage subImage(const QImage& image, const QRect& rect)
{
    const uchar* start
        = image.constBits() + qsizetype(rect.y()) * image.bytesPerLine() + qsizetype(rect.x()) * (image.depth() / 8);
    return QImage(start, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

} // namespace

QImage ApplicationWindowModel::cropImage(const QImage& image, double aspectRatio)
{
    const QRect rect = cropRect(image, aspectRatio);
    return rect.isEmpty() ? QImage() : image.copy(rect);
}

QImage ApplicationWindowModel::previewPixels(
    const QImage& capture, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale)
{
    QRect rect = capture.rect();
    if (mode == WindowDisplayMode::fill && targetSize.height() > 0) {
        const QRect crop = cropRect(capture, targetSize.width() / targetSize.height());
        if (!crop.isEmpty())
            rect = crop;
    }
    const double scale = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 1.0;
    // A hair below whole pixels, so that float noise does not add a pixel row. Bounded by the crop before it
    // becomes an integer: a target of any size (or none at all) stays within the capture.
    auto pixels = [scale](double points, int available) {
        const double wanted = std::ceil(points * scale - 1e-6);
        if (!(wanted < double(available))) {
            return available;
        }
        return std::max(1, int(wanted));
    };
    const int width = pixels(targetSize.width(), rect.width());
    const int height = pixels(targetSize.height(), rect.height());
    if (width == rect.width() && height == rect.height())
        return rect == capture.rect() ? capture : capture.copy(rect);
    // Scaling reads the crop in place and writes a new, small image; the capture's pixels are not copied.
    const bool direct = capture.depth() % 8 == 0 && rect != capture.rect();
    const QImage source = direct ? subImage(capture, rect) : (rect == capture.rect() ? capture : capture.copy(rect));
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ApplicationWindowModel::previewPixels(
    const platform::WindowImage& capture, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale)
{
    if (capture.isNull())
        return {};
    const QImage view = imageView(capture);
    const QImage pixels = previewPixels(view, mode, targetSize, backingScale);
    // Unscaled pixels still point into the capture's buffer, which goes with the capture.
    return pixels.constBits() == view.constBits() ? view.copy() : pixels;
}
