#include "PZKit/Foundation/InstalledApplications.h"

#include "PZKit/Foundation/VersionOrder.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QFileInfo>

namespace pz {

namespace {

using platform::Workspace;

bool atLeast(qint64 major)
{
    return platform::ProcessInfo::shared().isOperatingSystemAtLeast({ major, 0, 0 });
}

void runAfter(double delay, const std::function<void()>& completion)
{
    if (!completion) {
        return;
    }
    if (delay > 0) {
        platform::RunLoop::main().after(delay, completion);
    } else {
        completion();
    }
}

} // namespace

std::optional<QString> bundleInfoText(const QUrl& url, const QString& key)
{
    const auto bundle = platform::Bundle::atURL(url);
    if (!bundle) {
        return std::nullopt;
    }
    const QVariant value = bundle->infoDictionary().value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> bundleVersion(const QUrl& url)
{
    return bundleInfoText(url, QStringLiteral("CFBundleShortVersionString"));
}

std::optional<QUrl> applicationURL(const QString& bundleIdentifier)
{
    const Workspace& workspace = Workspace::shared();
    if (!atLeast(12)) {
        return VersionOrder::acceptedLocation(workspace.URLForApplicationWithBundleIdentifier(bundleIdentifier));
    }
    return VersionOrder::preferredLocation(workspace.URLsForApplicationsWithBundleIdentifier(bundleIdentifier),
        [](const QUrl& url) { return bundleVersion(url).value_or("0"); });
}

bool isApplicationInstalled(const QString& bundleIdentifier)
{
    const auto url = applicationURL(bundleIdentifier);
    return url && QFileInfo::exists(url->toLocalFile());
}

std::optional<QString> applicationVersion(const QString& bundleIdentifier)
{
    return applicationInfoValue(QStringLiteral("CFBundleShortVersionString"), bundleIdentifier);
}

std::optional<QString> applicationInfoValue(const QString& key, const QString& bundleIdentifier)
{
    const auto url = applicationURL(bundleIdentifier);
    return url ? bundleInfoText(*url, key) : std::nullopt;
}

bool isApplicationRunning(const QString& bundleIdentifier)
{
    return !Workspace::shared().runningApplicationsWithBundleIdentifier(bundleIdentifier).isEmpty();
}

void launchApplication(const QString& name, double delay, std::function<void()> completion)
{
    Workspace& workspace = Workspace::shared();
    for (const auto& application : workspace.runningApplications()) {
        if (application && application->localizedName() == name) {
            runAfter(delay, completion);
            return;
        }
    }
    if (workspace.launchApplication(name)) {
        runAfter(delay, completion);
    }
}

void openApplication(const QString& bundleIdentifier, const std::optional<QStringList>& arguments, bool activates,
    std::function<void(bool)> completion)
{
    auto finish = [completion](bool success) {
        if (completion) {
            completion(success);
        }
    };
    Workspace& workspace = Workspace::shared();
    if (isApplicationRunning(bundleIdentifier)) {
        finish(true);
        return;
    }
    if (!atLeast(11)) {
        const quint32 options
            = activates ? platform::WorkspaceLaunchOption::Default : platform::WorkspaceLaunchOption::WithoutActivation;
        finish(workspace.launchAppWithBundleIdentifier(bundleIdentifier, options));
        return;
    }
    const auto url = workspace.URLForApplicationWithBundleIdentifier(bundleIdentifier);
    if (!url) {
        finish(false);
        return;
    }
    platform::OpenConfiguration configuration;
    configuration.activates = activates;
    configuration.arguments = arguments.value_or(QStringList());
    workspace.openApplicationAtURL(
        *url, configuration, [finish](platform::RunningApplicationRef application, std::optional<QString> error) {
            finish(application && !error);
        });
}

} // namespace pz
