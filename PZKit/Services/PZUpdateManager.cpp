#include "PZKit/Services/PZUpdateManager.h"

#include "PZKit/Foundation/ApplicationInfo.h"
#include "PZKit/Foundation/PZUserDefaults.h"
#include "PZKit/Foundation/VersionOrder.h"
#include "PZKit/Services/DateFunctions.h"
#include "PZKit/Services/PZUpdateWindowController.h"
#include "PZKit/Services/StoreHosts.h"
#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace pz {

namespace {

const QString skipVersionKey = QStringLiteral("PZUpdateSkipVersion");

// An address as the platform's URL type takes it; none for a text no URL admits.
std::optional<QUrl> urlFrom(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

// A JSON number with no fraction.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // Within the whole numbers a double holds exactly, so that the one written is the one read.
    constexpr qint64 exactLimit = 9'000'000'000'000'000;
    return platform::ExactNumber::whole<qint64>(value.toDouble(), -exactLimit, exactLimit);
}

std::optional<QString> runningVersion()
{
    const std::shared_ptr<platform::Bundle> bundle = platform::Bundle::main();
    const QVariant version
        = bundle ? bundle->infoDictionary().value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
    if (version.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return version.toString();
}

// A table format with one text placeholder, filled by plain replacement.
QString filled(const QString& format, const QString& argument)
{
    for (const QString& placeholder : { QStringLiteral("%1$@"), QStringLiteral("%@") }) {
        const qsizetype at = format.indexOf(placeholder);
        if (at >= 0) {
            return format.left(at) + argument + format.mid(at + placeholder.size());
        }
    }
    return format;
}

} // namespace

PZUpdateManager& PZUpdateManager::shared()
{
    static const std::shared_ptr<PZUpdateManager> manager = make();
    return *manager;
}

std::shared_ptr<PZUpdateManager> PZUpdateManager::make()
{
    return std::shared_ptr<PZUpdateManager>(new PZUpdateManager());
}

void PZUpdateManager::configureUpdates(const QString& appID, const QString& forceUpdateUrl, bool skipEnable)
{
    appID_ = appID;
    buildStoreUrls();
    forceUpdateUrl_ = forceUpdateUrl;
    isSkipEnable_ = skipEnable;
}

void PZUpdateManager::buildStoreUrls()
{
    if (!appID_ || appID_->isEmpty()) {
        return;
    }
    const QString region = platform::Locale::current().regionCode().value_or(QString()).toLower();
    const QString store = StoreHosts::storeHost();
    appStoreUrl_ = QStringLiteral("itms-apps://") + store + QStringLiteral("/cn/app/id") + *appID_;
    // The lookup goes over https: a plain answer could be forged on the way.
    appUpdateUrl_ = QStringLiteral("https://") + store + QStringLiteral("/lookup?id=") + *appID_
        + QStringLiteral("&country=") + region + QStringLiteral("&entity=desktopSoftware");
    appIntroduceUrl_ = QStringLiteral("https://") + StoreHosts::webHost() + QStringLiteral("/cn/app/id") + *appID_;
}

void PZUpdateManager::checkForUpdates(bool automatic)
{
    if (!appID_ || appID_->isEmpty()) {
        return;
    }
    // Whoever set the address, a plain lookup is not made: a forged answer could offer any version.
    const std::optional<QUrl> lookup = urlFrom(appUpdateUrl_);
    if (!lookup || !isHttps(*lookup)) {
        return;
    }
    const std::weak_ptr<PZUpdateManager> manager = weak_from_this();
    const auto task = platform::URLSession::shared().dataTask(
        *lookup, [manager, automatic](const std::optional<QByteArray>& data, const auto&, const auto& error) {
            handleLookupReply(manager, data, error.has_value(), automatic);
        });
    task->setMaximumResponseBytes(maximumReplyBytes);
    task->setResourceTimeout(requestDeadlineSeconds);
    task->resume();
}

void PZUpdateManager::handleLookupReply(
    const std::weak_ptr<PZUpdateManager>& manager, const std::optional<QByteArray>& data, bool failed, bool automatic)
{
    if (!data || failed) {
        return;
    }
    const LookupReply reply = readLookupReply(*data);
    // A reply of the wrong shape ends the check: no store version was read, so none is called the latest.
    if (!reply.readable) {
        return;
    }
    const std::optional<QString> running = runningVersion();
    if (reply.version && running && VersionOrder::compare(*reply.version, *running) > 0) {
        platform::RunLoop::main().post(
            [manager, running = *running, store = *reply.version, notes = reply.notes, automatic] {
                if (const auto self = manager.lock()) {
                    self->fetchUpdatePolicy(running, store, notes, automatic);
                }
            });
        return;
    }
    if (!automatic) {
        platform::RunLoop::main().post([manager, running] {
            if (const auto self = manager.lock()) {
                self->showLatestVersionAlert(running);
            }
        });
    }
}

PZUpdateManager::LookupReply PZUpdateManager::readLookupReply(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QByteArray line = "JSON parsing error: " + parseError.errorString().toUtf8() + '\n';
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
        return {};
    }
    if (!document.isObject()) {
        return {};
    }
    const QJsonObject reply = document.object();
    const std::optional<qint64> count = integerValue(reply.value(QLatin1String("resultCount")));
    if (!count) {
        return {};
    }
    if (*count <= 0) {
        return { true, std::nullopt, {} };
    }
    const QJsonValue results = reply.value(QLatin1String("results"));
    if (!results.isArray()) {
        return {};
    }
    const QJsonArray list = results.toArray();
    for (const QJsonValue& entry : list) {
        if (!entry.isObject()) {
            return {};
        }
    }
    if (list.isEmpty()) {
        return { true, std::nullopt, {} };
    }
    const QJsonObject first = list.first().toObject();
    const QJsonValue version = first.value(QLatin1String("version"));
    const QJsonValue releaseNotes = first.value(QLatin1String("releaseNotes"));
    if (!version.isString() || !releaseNotes.isString()) {
        return {};
    }
    return { true, version.toString(), releaseNotes.toString() };
}

void PZUpdateManager::fetchUpdatePolicy(
    const QString& running, const QString& store, const QString& notes, bool automatic)
{
    if (!forceUpdateUrl_ || forceUpdateUrl_->isEmpty()) {
        showUpdateWindow(store, notes, automatic);
        return;
    }
    // A feed that is not https counts as unreachable: a forged plain one could end the application.
    const std::optional<QUrl> feed = urlFrom(forceUpdateUrl_);
    if (!feed || !isHttps(*feed)) {
        showUpdateWindow(store, notes, automatic);
        return;
    }
    const std::weak_ptr<PZUpdateManager> manager = weak_from_this();
    const auto task = platform::URLSession::shared().dataTask(*feed,
        [manager, running, store, notes, automatic](
            const std::optional<QByteArray>& data, const auto&, const auto& error) {
            platform::RunLoop::main().post(
                [manager, data, failed = error.has_value(), running, store, notes, automatic] {
                    if (const auto self = manager.lock()) {
                        self->applyUpdatePolicy(data, failed, running, store, notes, automatic);
                    }
                });
        });
    task->setMaximumResponseBytes(maximumReplyBytes);
    task->setResourceTimeout(requestDeadlineSeconds);
    task->resume();
}

void PZUpdateManager::applyUpdatePolicy(const std::optional<QByteArray>& data, bool failed, const QString& running,
    const QString& store, const QString& notes, bool automatic)
{
    if (!data || failed) {
        showUpdateWindow(store, notes, automatic);
        return;
    }
    xmlDelegate_.parse(*data);
    const std::optional<PZUpdateXMLModel>& update = xmlDelegate_.update();
    if (!update) {
        showUpdateWindow(store, notes, automatic);
        return;
    }
    const std::shared_ptr<platform::Bundle> bundle = platform::Bundle::main();
    if (update->BundleId != (bundle ? bundle->bundleIdentifier() : std::nullopt)) {
        showUpdateWindow(store, notes, automatic);
        return;
    }
    if (update->ForceUpdateToTheLatest.value_or(false)) {
        showForceUpdateAlert();
        return;
    }
    if (update->MiniVersion && VersionOrder::compare(*update->MiniVersion, running) > 0) {
        showForceUpdateAlert();
        return;
    }
    if (update->ExpiredDate && !update->ExpiredDate->isEmpty()) {
        const std::optional<QDateTime> expired
            = DateFunctions::date(*update->ExpiredDate, QStringLiteral("yyyy-MM-dd"), true);
        if (expired && expired->msecsTo(platform::RunLoop::main().currentDate()) > 0) {
            showExpireAlert();
            return;
        }
    }
    if (update->ExpiredOSVersion && !update->ExpiredOSVersion->isEmpty()) {
        const platform::OperatingSystemVersion os = platform::ProcessInfo::shared().operatingSystemVersion();
        const QString system
            = QStringLiteral("%1.%2.%3").arg(os.majorVersion).arg(os.minorVersion).arg(os.patchVersion);
        if (VersionOrder::compare(system, *update->ExpiredOSVersion) >= 0) {
            showOSExpireAlert();
            return;
        }
    }
    showUpdateWindow(store, notes, automatic);
}

void PZUpdateManager::showUpdateWindow(const QString& version, const QString& notes, bool automatic)
{
    if (automatic && PZUserDefaults::shared().string(skipVersionKey) == version) {
        return;
    }
    // The controller keeps itself until its window has closed.
    auto* controller = new PZUpdateWindowController();
    controller->showUpdate(version, notes, automatic && isSkipEnable_);
    if (platform::Window* window = controller->window()) {
        window->center();
        window->makeKeyAndOrderFront();
    }
    platform::Application::shared().activate(true);
}

void PZUpdateManager::showLatestVersionAlert(const std::optional<QString>& running)
{
    platform::Application::shared().activate(true);
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(updateLocalizedString(QStringLiteral("Kind tips")));
    const QString latest = updateLocalizedString(QStringLiteral("Latest version"));
    alert.setInformativeText(running ? *running + QLatin1Char(' ') + latest : latest);
    alert.addButton(updateLocalizedString(QStringLiteral("Sure")));
    alert.runModal();
}

void PZUpdateManager::showEndingAlert(const QString& informative, const QString& firstButton)
{
    platform::Application::shared().activate(true);
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(updateLocalizedString(QStringLiteral("Kind tips")));
    alert.setInformativeText(informative);
    alert.addButton(firstButton);
    alert.addButton(updateLocalizedString(QStringLiteral("Quit")));
    if (alert.runModal() == platform::ModalResponses::alertFirstButton) {
        if (const std::optional<QUrl> page = urlFrom(appStoreUrl_)) {
            platform::Workspace::shared().openURL(*page);
        }
    }
    platform::Application::shared().terminate();
}

void PZUpdateManager::showForceUpdateAlert()
{
    showEndingAlert(updateLocalizedString(QStringLiteral("Force Update Tips")),
        updateLocalizedString(QStringLiteral("Click to update")));
}

void PZUpdateManager::showExpireAlert()
{
    showEndingAlert(filled(updateLocalizedString(QStringLiteral("Expire Tips")), updateAlertAppName()),
        updateLocalizedString(QStringLiteral("Click to download")));
}

void PZUpdateManager::showOSExpireAlert()
{
    showEndingAlert(filled(updateLocalizedString(QStringLiteral("OS Expire Tips")), updateAlertAppName()),
        updateLocalizedString(QStringLiteral("Click to update")));
}

QString PZUpdateManager::updateLocalizedString(const QString& key)
{
    const std::shared_ptr<platform::Bundle> bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QStringLiteral("PZUpdateManager")) : key;
}

QString PZUpdateManager::updateAlertAppName()
{
    // Worked out once, on first use, and kept for the process.
    return appDisplayName();
}

} // namespace pz
