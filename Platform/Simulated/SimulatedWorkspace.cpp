#include "Platform/Simulated/SimulatedWorkspace.h"

#include "Platform/Desktop/SessionBusApplications.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QDBusConnection>
#include <QDir>
#include <QPointer>

namespace platform::sim {

namespace {
const QString settingsScheme = QStringLiteral("x-apple.systempreferences");
}

SimulatedWorkspace::SimulatedWorkspace(SimulatedDesktop& desktop) : desktop_(desktop)
{
    setSessionBusEnabled(QDBusConnection::sessionBus().isConnected());
}

SimulatedWorkspace::~SimulatedWorkspace() = default;

void SimulatedWorkspace::setSessionBusEnabled(bool enabled)
{
    if (!enabled) {
        bus_.reset();
        return;
    }
    if (bus_) {
        return;
    }
    bus_ = std::make_unique<SessionBusApplications>();
    connect(bus_.get(), &SessionBusApplications::applicationsChanged, this,
            [this](const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed) {
                emit runningApplicationsChanged(inserted, removed);
            });
}

void SimulatedWorkspace::deliverChange(const QList<RunningApplicationRef>& inserted,
                                       const QList<RunningApplicationRef>& removed)
{
    QPointer<SimulatedWorkspace> self(this);
    RunLoop::main().post([self, inserted, removed] {
        if (self) {
            emit self->runningApplicationsChanged(inserted, removed);
        }
    });
}

QList<RunningApplicationRef> SimulatedWorkspace::runningApplications() const
{
    QList<RunningApplicationRef> list = desktop_.runningApplications();
    list.append(desktop_.currentApplication());
    if (bus_) {
        list.append(bus_->applications());
    }
    return list;
}

RunningApplicationRef SimulatedWorkspace::currentApplication() const { return desktop_.currentApplication(); }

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
    QList<QUrl> urls;
    for (const SceneApplication& application : desktop_.scene().applications) {
        if (application.bundleIdentifier == bundleIdentifier && !application.bundlePath.isEmpty()) {
            urls.append(SimulatedDesktop::folderURL(application.bundlePath));
        }
    }
    return urls;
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

void SimulatedWorkspace::openApplicationAtURL(const QUrl& url, const OpenConfiguration& configuration,
                                              OpenCompletion completion)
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
