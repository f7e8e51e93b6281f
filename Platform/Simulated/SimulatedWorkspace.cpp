#include "Platform/Simulated/SimulatedWorkspace.h"

#include "Platform/Desktop/SessionBusApplications.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QDBusConnection>
#include <QDir>
#include <QPointer>

namespace platform::sim {

namespace {
const QString settingsScheme = QStringLiteral("x-apple.systempreferences");
}

SimulatedWorkspace::SimulatedWorkspace(SimulatedDesktop& desktop)
    : desktop_(desktop)
{
    setSessionBusEnabled(true);
}

SimulatedWorkspace::~SimulatedWorkspace() = default;

void SimulatedWorkspace::setSessionBusEnabled(bool enabled)
{
    busEnabled_ = enabled;
    if (!enabled) {
        bus_.reset();
    }
}

SessionBusApplications* SimulatedWorkspace::bus() const
{
    // Made on first use: a desktop whose bus applications are switched off at once never asks the bus.
    if (busEnabled_ && !bus_ && QDBusConnection::sessionBus().isConnected()) {
        auto* self = const_cast<SimulatedWorkspace*>(this);
        self->bus_ = std::make_unique<SessionBusApplications>();
        connect(bus_.get(), &SessionBusApplications::applicationsChanged, self,
            [self](const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed) {
                emit self->runningApplicationsChanged(inserted, removed);
            });
    }
    return bus_.get();
}

void SimulatedWorkspace::deliverChange(
    const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed)
{
    QPointer<SimulatedWorkspace> self(this);
    RunLoop::main().post([self, inserted, removed] {
        if (self) {
            emit self->runningApplicationsChanged(inserted, removed);
        }
    });
}

// The queries may come from any thread; the scene and the bus helper live on the main thread, which answers.
QList<RunningApplicationRef> SimulatedWorkspace::runningApplications() const
{
    return onMainThread<QList<RunningApplicationRef>>(
        [this] {
            QList<RunningApplicationRef> list = desktop_.runningApplications();
            list.append(desktop_.currentApplication());
            if (SessionBusApplications* sessionBus = bus()) {
                list.append(sessionBus->applications());
            }
            return list;
        },
        {});
}

RunningApplicationRef SimulatedWorkspace::currentApplication() const
{
    return onMainThread<RunningApplicationRef>([this] { return desktop_.currentApplication(); }, nullptr);
}

QStringList SimulatedWorkspace::bundleIdentifiersOfBusSender(const QString& busName) const
{
    return onMainThread<QStringList>(
        [this, busName] {
            SessionBusApplications* sessionBus = bus();
            return sessionBus ? sessionBus->namesOwnedBy(busName) : QStringList();
        },
        {});
}

bool SimulatedWorkspace::openURL(const QUrl& url)
{
    desktop_.count(QStringLiteral("NSWorkspace.openURL"));
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    desktop_.openedURLs_.append(url);
    if (url.scheme() == settingsScheme) {
        const QString page = url.toString().mid(settingsScheme.size() + 1);
        desktop_.settingsPage_ = page;
        emit desktop_.settingsPageOpened(page);
    }
    return true;
}

QList<QUrl> SimulatedWorkspace::URLsForApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const
{
    return onMainThread<QList<QUrl>>(
        [this, bundleIdentifier] {
            QList<QUrl> urls;
            for (const SceneApplication& application : desktop_.scene().applications) {
                if (application.bundleIdentifier == bundleIdentifier && !application.bundlePath.isEmpty()) {
                    urls.append(SimulatedDesktop::folderURL(application.bundlePath));
                }
            }
            return urls;
        },
        {});
}

std::optional<QUrl> SimulatedWorkspace::URLForApplicationWithBundleIdentifier(const QString& bundleIdentifier) const
{
    const QList<QUrl> urls = URLsForApplicationsWithBundleIdentifier(bundleIdentifier);
    return urls.isEmpty() ? std::nullopt : std::optional<QUrl>(urls.first());
}

qint64 SimulatedWorkspace::launch(const QString& bundleIdentifier, bool activate)
{
    const SceneApplication* application = desktop_.applicationByBundleIdentifier(bundleIdentifier);
    if (!application) {
        return 0;
    }
    if (application->running) {
        if (activate) {
            desktop_.activateApplication(application->pid);
        }
        return application->pid;
    }
    desktop_.launchedNames_.append(application->name);
    const qint64 pid = desktop_.launchApplication(bundleIdentifier, false);
    QPointer<SimulatedDesktop> desktop(&desktop_);
    RunLoop::main().after(0.5, [desktop, pid] {
        if (desktop) {
            desktop->finishLaunching(pid);
        }
    });
    return pid;
}

bool SimulatedWorkspace::launchApplication(const QString& name)
{
    desktop_.count(QStringLiteral("NSWorkspace.launchApplication"));
    for (const SceneApplication& application : desktop_.scene().applications) {
        if (application.name == name) {
            return launch(application.bundleIdentifier, true) != 0;
        }
    }
    return false;
}

void SimulatedWorkspace::openApplicationAtURL(
    const QUrl& url, const OpenConfiguration& configuration, OpenCompletion completion)
{
    desktop_.count(QStringLiteral("NSWorkspace.openApplicationAtURL"));
    QString bundleIdentifier;
    const QString path = QDir::cleanPath(url.toLocalFile());
    for (const SceneApplication& application : desktop_.scene().applications) {
        if (QDir::cleanPath(application.bundlePath) == path) {
            bundleIdentifier = application.bundleIdentifier;
        }
    }
    const qint64 pid = bundleIdentifier.isEmpty() ? 0 : launch(bundleIdentifier, configuration.activates);
    QPointer<SimulatedDesktop> desktop(&desktop_);
    RunLoop::main().post([desktop, pid, completion] {
        if (!completion) {
            return;
        }
        RunningApplicationRef application = desktop && pid ? desktop->runningApplication(pid) : nullptr;
        if (application) {
            completion(application, std::nullopt);
        } else {
            completion(nullptr, QStringLiteral("The application cannot be opened."));
        }
    });
}

bool SimulatedWorkspace::launchAppWithBundleIdentifier(const QString& bundleIdentifier, quint32 options)
{
    desktop_.count(QStringLiteral("NSWorkspace.launchAppWithBundleIdentifier"));
    return launch(bundleIdentifier, !(options & WorkspaceLaunchOption::WithoutActivation)) != 0;
}

void SimulatedWorkspace::activateFileViewerSelectingURLs(const QList<QUrl>& urls)
{
    desktop_.count(QStringLiteral("NSWorkspace.activateFileViewerSelectingURLs"));
    desktop_.revealedURLs_.append(urls);
}

bool SimulatedWorkspace::selectFile(const QString& path, const QString&)
{
    desktop_.count(QStringLiteral("NSWorkspace.selectFile"));
    if (path.isEmpty()) {
        return false;
    }
    desktop_.revealedURLs_.append(QUrl::fromLocalFile(path));
    return true;
}

} // namespace platform::sim
