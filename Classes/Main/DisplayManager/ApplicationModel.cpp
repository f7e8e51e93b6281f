#include "Main/DisplayManager/ApplicationModel.h"

#include "Main/DisplayManager/ApplicationWindowModel.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/PZLog.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"

#include <algorithm>

namespace {

struct Event {
    const char* name;
    ApplicationNotificationType type;
    const char* text;
};

// The application notifications the model follows, with what each reports and logs.
const Event kEvents[] = {
    { platform::ax::WindowCreated, ApplicationNotificationType::windowCreated, "创建窗口" },
    { platform::ax::ApplicationActivated, ApplicationNotificationType::activated, "激活" },
    { platform::ax::ApplicationDeactivated, ApplicationNotificationType::deactivated, "取消激活" },
    { platform::ax::MainWindowChanged, ApplicationNotificationType::mainWindowChanged, "主窗口变更" },
    { platform::ax::FocusedWindowChanged, ApplicationNotificationType::focusedWindowChanged, "聚焦窗口变更" },
    { platform::ax::ApplicationHidden, ApplicationNotificationType::hidden, "隐藏" },
    { platform::ax::ApplicationShown, ApplicationNotificationType::shown, "恢复显示" },
};

void log(const char* function, int line, const QString& text)
{
    pz::PZLog({ text }, pz::__PZLogStyle {}, QStringLiteral(__FILE__), QString::fromLatin1(function), line);
}

QString optionalText(const std::optional<QString>& text)
{
    return text ? QStringLiteral("Optional(\"%1\")").arg(*text) : QStringLiteral("nil");
}

} // namespace

std::shared_ptr<ApplicationModel> ApplicationModel::create(platform::RunningApplicationRef runningApp)
{
    std::shared_ptr<ApplicationModel> model(new ApplicationModel(std::move(runningApp)));
    model->attach();
    model->addObserver();
    model->getWindows();
    return model;
}

ApplicationModel::ApplicationModel(platform::RunningApplicationRef runningApp)
    : runningApp_(std::move(runningApp))
{
}

void ApplicationModel::attach()
{
    element_ = {};
    elementWrapper_.reset();
    if (!runningApp_)
        return;
    element_ = platform::Accessibility::shared().createApplication(runningApp_->processIdentifier());
    if (!element_.isNull())
        elementWrapper_.emplace(element_);
    connect(runningApp_.get(), &platform::RunningApplication::finishedLaunchingChanged, this,
        &ApplicationModel::finishedLaunchingChanged);
}

void ApplicationModel::replaceRunningApp(platform::RunningApplicationRef runningApp)
{
    if (!runningApp || runningApp == runningApp_)
        return;
    removeObserver();
    observer_.reset();
    if (runningApp_)
        disconnect(runningApp_.get(), nullptr, this, nullptr);
    log("replaceRunningApp(_:)", __LINE__,
        QStringLiteral("app ") + name() + QStringLiteral(" -> pid ")
            + QString::number(runningApp->processIdentifier()));
    runningApp_ = std::move(runningApp);
    windows_.clear();
    attach();
    addObserver();
    getWindows();
}

ApplicationModel::~ApplicationModel()
{
    log("deinit", __LINE__,
        QStringLiteral("app ") + (runningApp_ ? runningApp_->localizedName() : QStringLiteral("unknown"))
            + QStringLiteral(" deinit"));
    removeObserver();
    if (runningApp_)
        disconnect(runningApp_.get(), nullptr, this, nullptr);
}

QString ApplicationModel::name() const
{
    return runningApp_ ? runningApp_->localizedName() : QString();
}

QString ApplicationModel::description() const
{
    const auto bundleIdentifier = runningApp_ ? runningApp_->bundleIdentifier() : std::nullopt;
    const qint64 pid = runningApp_ ? runningApp_->processIdentifier() : 0;
    // Plain concatenation: names come from other processes and may hold anything.
    return QStringLiteral("<ApplicationModel: 0x%1>").arg(quintptr(this), 0, 16) + " [name " + name()
        + "] [bundleIdentifier " + optionalText(bundleIdentifier) + "] [pid " + QString::number(pid) + "] [windows "
        + QString::number(windows_.size()) + "]";
}

void ApplicationModel::getWindows()
{
    log("getWindows()", __LINE__, QStringLiteral("获取所有窗口 -------> ") + name());
    const auto elements = elementWrapper_ ? elementWrapper_->elements(platform::ax::Windows) : std::nullopt;
    if (!elements) {
        windows_.clear();
        log("getWindows()", __LINE__, QStringLiteral("获取所有窗口 <-------"));
        return;
    }
    auto self = shared_from_this();
    std::weak_ptr<ApplicationModel> weakSelf = self;
    for (const auto& element : *elements) {
        const quint32 id = ApplicationWindowModel::windowID(element);
        // A listed window keeps its model: a new one, with its observer, would only be refused as a duplicate.
        if (id != 0 && isListed(id))
            continue;
        auto window = ApplicationWindowModel::create(self, element, id);
        const bool listed
            = window->windowID() != 0 && window->elementWrapper().size().height() > 40 && window->isOnscreen();
        if (listed) {
            window->setNotificationHandler([weakSelf](const std::shared_ptr<ApplicationWindowModel>& window,
                                               ApplicationWindowNotificationType type) {
                auto app = weakSelf.lock();
                if (!app || type != ApplicationWindowNotificationType::destroyed)
                    return;
                app->removeWindow(window);
                app->notify(ApplicationNotificationType::windowRemoved);
            });
        }
        if (listed && addWindow(window))
            log("getWindows()", __LINE__, QStringLiteral("add window ") + window->description());
        else
            log("getWindows()", __LINE__, QStringLiteral("排除 window ") + window->description());
    }
    log("getWindows()", __LINE__, QStringLiteral("获取所有窗口 <-------"));
}

bool ApplicationModel::addWindow(const std::shared_ptr<ApplicationWindowModel>& window)
{
    if (!window)
        return false;
    if (window->title().isEmpty() && window->elementWrapper().size().height() <= 37)
        return false;
    if (isListed(window->windowID()))
        return false;
    windows_.append(window);
    return true;
}

bool ApplicationModel::isListed(quint32 windowID) const
{
    return std::any_of(
        windows_.begin(), windows_.end(), [windowID](const auto& listed) { return listed->windowID() == windowID; });
}

void ApplicationModel::removeWindow(const std::shared_ptr<ApplicationWindowModel>& window)
{
    if (!window)
        return;
    const quint32 id = window->windowID();
    for (const auto& listed : windows_) {
        if (listed->windowID() != id)
            continue;
        const qsizetype index = windows_.indexOf(window);
        if (index < 0)
            continue;
        log("removeWindow(window:)", __LINE__, QStringLiteral("移除 window : ") + window->description());
        windows_.removeAt(index);
        notify(ApplicationNotificationType::windowRemoved);
        return;
    }
}

void ApplicationModel::addObserver()
{
    if (!runningApp_)
        return;
    auto& accessibility = platform::Accessibility::shared();
    if (accessibility.observerCreate(
            runningApp_->processIdentifier(), &ApplicationModel::applicationCallback, &observer_)
        != platform::AXError::Success) {
        observer_.reset();
        return;
    }
    if (observer_ && !element_.isNull()) {
        for (const auto& event : kEvents)
            accessibility.observerAddNotification(observer_, element_, QString::fromLatin1(event.name), this);
    }
    if (observer_)
        observer_->scheduleOnMainRunLoop();
}

void ApplicationModel::removeObserver()
{
    if (!observer_ || element_.isNull())
        return;
    auto& accessibility = platform::Accessibility::shared();
    for (const auto& event : kEvents)
        accessibility.observerRemoveNotification(observer_, element_, QString::fromLatin1(event.name));
    observer_->unscheduleFromMainRunLoop();
}

void ApplicationModel::notify(ApplicationNotificationType type)
{
    if (notificationHandler_)
        pz::callStored(notificationHandler_, shared_from_this(), type);
}

void ApplicationModel::refreshLater(std::function<void(ApplicationModel&)> then)
{
    auto self = shared_from_this();
    pz::Async::mainAfter(0.5, [self, then] {
        pz::Async::asyncMain([self, then] {
            self->getWindows();
            if (then)
                then(*self);
        });
    });
}

void ApplicationModel::logEvent(const QString& what) const
{
    const auto bundleIdentifier = runningApp_ ? runningApp_->bundleIdentifier() : std::nullopt;
    log("applicationCallback", __LINE__,
        QStringLiteral("app 【") + optionalText(runningApp_ ? std::optional<QString>(name()) : std::nullopt)
            + QStringLiteral(" <- ") + optionalText(bundleIdentifier) + QStringLiteral("】 ") + what);
}

void ApplicationModel::applicationCallback(
    platform::AXObserver&, const platform::AXUIElement&, const QString& notification, void* refcon)
{
    auto* raw = static_cast<ApplicationModel*>(refcon);
    if (!raw)
        return;
    const auto event = std::find_if(
        std::begin(kEvents), std::end(kEvents), [&](const Event& e) { return notification == QLatin1String(e.name); });
    if (event == std::end(kEvents))
        return;
    auto self = raw->weak_from_this().lock();
    if (!self)
        return;
    self->logEvent(QString::fromUtf8(event->text));
    if (event->type == ApplicationNotificationType::windowCreated) {
        self->refreshLater([](ApplicationModel& model) { model.notify(ApplicationNotificationType::windowCreated); });
        return;
    }
    self->notify(event->type);
}

void ApplicationModel::finishedLaunchingChanged()
{
    if (!runningApp_ || !runningApp_->isFinishedLaunching())
        return;
    log("observeValue(forKeyPath:of:change:context:)", __LINE__,
        QStringLiteral("app ") + name() + QStringLiteral(" 加载完成"));
    refreshLater(nullptr);
}
