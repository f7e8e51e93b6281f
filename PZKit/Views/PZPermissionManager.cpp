#include "PZKit/Views/PZPermissionManager.h"

#include "PZKit/Foundation/ApplicationLifetime.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Views/KitResourceBundle.h"
#include "PZKit/Views/PZPermissionViewController.h"
#include "PZKit/Views/PZPermissionWindowController.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Selector.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/EventTap.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserAccounts.h"

#include <QFile>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

#include <limits>

namespace pz {

namespace {

std::unique_ptr<PZPermissionManager>& sharedSlot()
{
    static std::unique_ptr<PZPermissionManager> manager;
    return manager;
}

// The owner's process id as a 32-bit integer: integer numbers, or a floating-point number with a whole value,
// inside the 32-bit range. Text, truth values and anything else are no process id.
std::optional<qint64> int32Value(const QVariant& value)
{
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        number = value.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
    case QMetaType::ULongLong: {
        const quint64 unsignedNumber = value.toULongLong();
        if (unsignedNumber > quint64(std::numeric_limits<qint32>::max()))
            return std::nullopt;
        number = qint64(unsignedNumber);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const auto whole = platform::ExactNumber::whole<qint32>(value.toDouble());
        if (!whole)
            return std::nullopt;
        number = *whole;
        break;
    }
    default:
        return std::nullopt;
    }
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return number;
}

QString lastPathComponent(const QUrl& url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.section(u'/', -1);
}

// Opened read-only without waiting (a FIFO or device at the path must not hold the main thread) and closed
// at once.
bool opens(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString displayNameIn(const platform::Bundle& bundle)
{
    const QVariantMap localized = bundle.localizedInfoDictionary();
    const QVariantMap plain = bundle.infoDictionary();
    for (const char* key : { "CFBundleDisplayName", "CFBundleName" }) {
        for (const QVariantMap* info : { &localized, &plain }) {
            const QVariant value = info->value(QString::fromLatin1(key));
            if (value.typeId() == QMetaType::QString)
                return value.toString();
        }
    }
    return {};
}

} // namespace

PZPermissionManager& PZPermissionManager::shared()
{
    auto& manager = sharedSlot();
    if (!manager)
        setShared(std::make_unique<PZPermissionManager>());
    return *manager;
}

void PZPermissionManager::setShared(std::unique_ptr<PZPermissionManager> manager)
{
    sharedSlot() = std::move(manager);
    // Its window and timer go with the application object.
    releaseWithApplication<PZPermissionManager, sharedSlot>();
}

PZPermissionManager::PZPermissionManager() = default;

PZPermissionManager::~PZPermissionManager()
{
    invalidateMonitor();
}

// Tests ------------------------------------------------------------------------------------------------------

bool PZPermissionManager::isAuthorized(PZPermissionAuthType type)
{
    switch (type) {
    case PZPermissionAuthType::unspecified:
        return true;
    case PZPermissionAuthType::accessibility:
        return accessibilityIsTrusted();
    case PZPermissionAuthType::fullDiskAccess:
        return fullDiskAccessIsAuthorized();
    case PZPermissionAuthType::screenCapture:
        return screenCaptureIsAuthorized();
    }
    return false;
}

bool PZPermissionManager::passes(const PZPermissionModels& models)
{
    for (const auto& model : models) {
        if (!isAuthorized(model ? model->authType : PZPermissionAuthType::unspecified))
            return false;
    }
    return true;
}

bool PZPermissionManager::allAuthPassed()
{
    return passes(authTypes_);
}

bool PZPermissionManager::isSkipped()
{
    return shared().skipped_;
}

bool PZPermissionManager::isAuthorized(const QList<PZPermissionAuthType>& types)
{
    for (PZPermissionAuthType type : types) {
        if (!isAuthorized(type))
            return false;
    }
    return true;
}

bool PZPermissionManager::accessibilityIsTrusted()
{
    return platform::Accessibility::shared().isProcessTrusted();
}

bool PZPermissionManager::screenCaptureIsAuthorized()
{
    if (!platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 10, 15, 0 }))
        return true;
    auto& workspace = platform::Workspace::shared();
    const auto current = workspace.currentApplication();
    const qint64 ownPid = current ? current->processIdentifier() : platform::ProcessInfo::shared().processIdentifier();
    const auto windows = platform::WindowServer::shared().copyWindowInfo(
        platform::WindowListOption::ExcludeDesktopElements, platform::NullWindowID);
    if (!windows)
        return false;
    for (const QVariant& window : *windows) {
        if (window.typeId() != QMetaType::QVariantMap)
            return false;
    }
    // Without the permission only this process's and the Dock's windows give their names away.
    for (const QVariant& window : *windows) {
        const QVariantMap info = window.toMap();
        const QVariant name = info.value(QString::fromLatin1(platform::WindowKey::Name));
        if (name.typeId() != QMetaType::QString || name.toString().isEmpty())
            continue;
        const auto pid = int32Value(info.value(QString::fromLatin1(platform::WindowKey::OwnerPID)));
        if (!pid || *pid == ownPid)
            continue;
        const auto owner = workspace.runningApplicationWithProcessIdentifier(*pid);
        if (!owner)
            continue;
        const auto executable = owner->executableURL();
        if (!executable)
            continue;
        if (lastPathComponent(*executable) != QLatin1String("Dock"))
            return true;
    }
    return false;
}

bool PZPermissionManager::fullDiskAccessIsAuthorized()
{
    const auto& info = platform::ProcessInfo::shared();
    QString home;
    if (info.isSandboxed()) {
        // The container is no proof; the real user's own folder is.
        const auto accountHome = platform::UserAccounts::realUserHomeDirectory();
        if (!accountHome || accountHome->isEmpty())
            return false;
        home = *accountHome;
    } else {
        home = info.homeDirectory();
    }
    const QString probes[] = {
        home + QStringLiteral("/Library/Safari/CloudTabs.db"),
        home + QStringLiteral("/Library/Safari/Bookmarks.plist"),
        QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"),
        QStringLiteral("/Library/Preferences/com.apple.TimeMachine.plist"),
    };
    for (const QString& probe : probes) {
        if (opens(probe))
            return true;
    }
    return false;
}

// Openers ----------------------------------------------------------------------------------------------------

void PZPermissionManager::openPrivacyAccessibilitySetting()
{
    platform::Workspace::shared().openURL(QUrl(QString::fromLatin1(accessibilitySettingsURL)));
    // A mouse-up where the pointer is, so that the settings window takes the next click at once.
    auto& tap = platform::EventTap::shared();
    const auto location = tap.currentPointerLocation();
    if (!location)
        return;
    platform::SyntheticMouseEvent event;
    event.type = platform::CGEventType::LeftMouseUp;
    event.location = *location;
    event.button = 0;
    tap.postMouseEvent(event);
}

void PZPermissionManager::openScreenCaptureSetting()
{
    // A capture makes the system list the application on the page.
    platform::WindowServer::shared().createImage(QRectF(0, 0, 1, 1), platform::WindowListOption::OnScreenOnly,
        platform::NullWindowID, platform::WindowImageOption::Default);
    platform::Workspace::shared().openURL(QUrl(QString::fromLatin1(screenCaptureSettingsURL)));
}

void PZPermissionManager::openFullDiskAccessSetting()
{
    platform::Workspace::shared().openURL(QUrl(QString::fromLatin1(fullDiskAccessSettingsURL)));
}

bool PZPermissionManager::requestAuthorization(PZPermissionAuthType type)
{
    const char* key = nullptr;
    const char* opener = nullptr;
    switch (type) {
    case PZPermissionAuthType::unspecified:
        return true;
    case PZPermissionAuthType::accessibility:
        key = "Accessibility Tips";
        opener = "openPrivacyAccessibilitySetting";
        break;
    case PZPermissionAuthType::fullDiskAccess:
        key = "Full disk access Tips";
        opener = "openFullDiskAccessSetting";
        break;
    case PZPermissionAuthType::screenCapture:
        key = "ScreenCapture Tips";
        opener = "openScreenCaptureSetting";
        break;
    }
    if (isAuthorized(type))
        return true;
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(localizedText(QStringLiteral("Kind tips")));
    alert.setInformativeText(localizedFormatWithAppName(QString::fromLatin1(key)));
    alert.addButton(localizedText(QStringLiteral("To Authorize")));
    alert.addButton(localizedText(QStringLiteral("Cancel")));
    if (alert.runModal() == platform::ModalResponses::alertFirstButton && platform::Selector::respondsTo(this, opener))
        platform::Selector::invoke(this, opener);
    return false;
}

// Watching ---------------------------------------------------------------------------------------------------

void PZPermissionManager::invalidateMonitor()
{
    if (monitorTimer_) {
        monitorTimer_->invalidate();
        monitorTimer_.reset();
    }
}

void PZPermissionManager::startMonitor(const PZPermissionModels& models, qint64 interval)
{
    authTypes_ = models;
    invalidateMonitor();
    QPointer<PZPermissionManager> weak(this);
    monitorTimer_ = platform::Timer::scheduled(1.0, true, [weak, interval, models](platform::Timer&) {
        if (weak)
            weak->monitorTick(interval, models);
    });
}

void PZPermissionManager::showPermissionWindow(const PZPermissionModels& models)
{
    invalidateMonitor();
    QPointer<PZPermissionManager> weak(this);
    monitorTimer_ = platform::Timer::scheduled(1.0, true, [weak, models](platform::Timer&) {
        if (weak)
            weak->showWindowTick(models);
    });
}

void PZPermissionManager::monitorTick(qint64 interval, const PZPermissionModels& models)
{
    if (interval <= 0) {
        if (allAuthPassed()) {
            invalidateMonitor();
            if (permissionWC_)
                finishAllPassed();
        } else if (permissionWC_) {
            permissionWC_->permissionVc()->refreshItems();
        } else {
            createWindow(models, WindowMode::UntilGranted);
            bringWindowFront();
        }
        return;
    }
    if (++second_ < interval) {
        if (permissionWC_)
            permissionWC_->permissionVc()->refreshItems();
        return;
    }
    second_ = 0;
    if (allAuthPassed()) {
        if (permissionWC_)
            finishAllPassed();
    } else if (!permissionWC_) {
        createWindow(models, WindowMode::Periodic);
        bringWindowFront();
    }
}

void PZPermissionManager::showWindowTick(const PZPermissionModels& models)
{
    if (permissionWC_) {
        permissionWC_->permissionVc()->refreshItems();
        return;
    }
    createWindow(models, WindowMode::UntilGranted);
    bringWindowFront();
}

void PZPermissionManager::createWindow(const PZPermissionModels& models, WindowMode mode)
{
    permissionWC_ = std::make_unique<PZPermissionWindowController>();
    PZPermissionViewController* controller = permissionWC_->permissionVc();
    if (mode == WindowMode::UntilGranted) {
        controller->setAllAuthPassedHandler([this] {
            invalidateMonitor();
            finishAllPassed();
        });
        permissionWC_->setCloseHandler([this] {
            invalidateMonitor();
            dropWindowController();
        });
    } else {
        controller->setAllAuthPassedHandler([this] { finishAllPassed(); });
    }
    controller->setSkipHandler([this] { skipAuthorization(); });
    controller->setQuitHandler([this] {
        if (quitHandler_)
            callStored(quitHandler_);
    });
    controller->setAuthTypes(models);
    controller->reloadItems();
}

void PZPermissionManager::bringWindowFront()
{
    if (platform::Window* window = permissionWC_ ? permissionWC_->window() : nullptr)
        window->orderFrontRegardless();
    platform::Application::shared().activate(true);
}

void PZPermissionManager::dropWindowController()
{
    if (!permissionWC_)
        return;
    // The controller may be inside its own close or a call from its window right now.
    droppedControllers_.retire(permissionWC_.release());
}

void PZPermissionManager::finishAllPassed()
{
    if (permissionWC_)
        permissionWC_->close();
    dropWindowController();
    if (allAuthPassedHandler_)
        callStored(allAuthPassedHandler_);
}

void PZPermissionManager::skipAuthorization()
{
    if (permissionWC_)
        permissionWC_->close();
    dropWindowController();
    invalidateMonitor();
    skipped_ = true;
    if (skipHandler_)
        callStored(skipHandler_);
}

// Resources and texts ----------------------------------------------------------------------------------------

platform::Image PZPermissionManager::loadPermissionImage(const QString& fileName)
{
    return KitResourceBundle::image(QString::fromLatin1(tableName), fileName);
}

std::shared_ptr<platform::Bundle> PZPermissionManager::permissionBundle()
{
    // The kit is linked into the application, so the bundle holding its classes is the main bundle.
    if (!permissionBundle_)
        permissionBundle_ = platform::Bundle::main();
    return *permissionBundle_;
}

QString PZPermissionManager::permissionAppName()
{
    if (!permissionAppName_) {
        const auto main = platform::Bundle::main();
        permissionAppName_ = main ? displayNameIn(*main) : QString();
    }
    return *permissionAppName_;
}

QString PZPermissionManager::localizedText(const QString& key)
{
    const auto bundle = permissionBundle();
    return bundle ? bundle->localizedString(key, QString(), QString::fromLatin1(tableName)) : key;
}

QString PZPermissionManager::localizedFormatWithAppName(const QString& key)
{
    return fillFormat(localizedText(key), permissionAppName());
}

QString PZPermissionManager::fillFormat(const QString& format, const QString& argument)
{
    static const QString positional = QStringLiteral("%1$@");
    QString result;
    result.reserve(format.size() + argument.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'@') {
                result += argument;
                ++i;
                continue;
            }
            if (format[i + 1] == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if (QStringView(format).mid(i).startsWith(positional)) {
                result += argument;
                i += positional.size() - 1;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}

} // namespace pz
