#include "App/AppManager.h"

#include "App/NotificationNames.h"
#include "Main/DisplayManager/DisplayManager.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/PZCFNotificationCenter.h"
#include "PZKit/Foundation/PZLog.h"
#include "PZKit/Foundation/PZUserDefaults.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

const QString groupSuiteName = QStringLiteral("Q7M2RX5T9B.group.cn.zerbast71.Velmo");
const QString mainAppBundleIdentifier = QStringLiteral("cn.zerbast71.Velmo");
constexpr double watchdogInterval = 5.0;

// The main application's notifications steer the tool, so only the main application itself may send them:
// the sender's bus connection must have owned the main application's name when its notification arrived. The
// transport fixes those names on arrival, so a main application that posts and quits at once still counts.
bool isFromMainApp(const pz::PZCFNotificationCenter::Sender& sender)
{
    return !sender.busName.isEmpty() && sender.names.contains(mainAppBundleIdentifier);
}

} // namespace

AppManager& AppManager::shared()
{
    static AppManager* manager = new AppManager();
    return *manager;
}

AppManager::AppManager()
    : config_(std::make_shared<Config>())
{
}

void AppManager::start()
{
    pz::PZUserDefaults::shared().setGroupSuite(groupSuiteName);
    loadConfig();
    addObservers();

    watchdog_ = pz::Async::makeTimer(
        this, watchdogInterval, QVariant(), true, [this](platform::Timer& timer) { checkMainAppRunning(timer); });
    platform::RunLoop::main().addTimer(watchdog_);

    DisplayManager::shared().start();
}

void AppManager::loadConfig()
{
    config_ = Config::fromValue(pz::PZUserDefaults::shared().groupObject(QStringLiteral("config")));
}

void AppManager::addObservers()
{
    auto& center = pz::PZCFNotificationCenter::shared();
    auto fromMainApp = [](const QString& name, std::function<void()> action) {
        return [name, action = std::move(action)](
                   const pz::PZCFNotificationCenter::UserInfo&, const pz::PZCFNotificationCenter::Sender& sender) {
            if (!isFromMainApp(sender)) {
                const QString process = sender.pid ? QString::number(*sender.pid) : QStringLiteral("unknown");
                pz::PZLog({ QStringLiteral("ignored %1 from %2 (process %3), which is not the main application")
                                  .arg(name, sender.busName.isEmpty() ? QStringLiteral("this process") : sender.busName,
                                      process) },
                    pz::__PZLogStyle::warning());
                return;
            }
            action();
        };
    };
    center.addObserverWithSender(this, NotificationNames::appConfigChanged,
        fromMainApp(NotificationNames::appConfigChanged, [this] { loadConfig(); }));
    center.addObserverWithSender(this, NotificationNames::mainAppTerminate,
        fromMainApp(NotificationNames::mainAppTerminate, [this] { mainAppDidTerminate(); }));
    center.addObserverWithSender(this, NotificationNames::appLanguageChanged,
        fromMainApp(NotificationNames::appLanguageChanged, [this] { appLanguageDidChange(); }));
}

void AppManager::mainAppDidTerminate()
{
    platform::Application::shared().terminate(nullptr);
}

void AppManager::appLanguageDidChange()
{
    const QVariant language = pz::PZUserDefaults::shared().groupObject(QStringLiteral("AppLanguage"));
    const auto key = QStringLiteral("AppleLanguages");
    if (language.typeId() == QMetaType::QString && !language.toString().isEmpty()) {
        pz::PZUserDefaults::shared().set(QVariantList { language.toString() }, key);
    } else {
        pz::PZUserDefaults::shared().set(QVariant(), key);
    }
}

void AppManager::checkMainAppRunning(platform::Timer&)
{
    for (const auto& app : platform::Workspace::shared().runningApplications()) {
        if (!app) {
            continue;
        }
        const auto identifier = app->bundleIdentifier();
        if (identifier && *identifier == mainAppBundleIdentifier) {
            return;
        }
    }
    platform::Application::shared().terminate(nullptr);
}
