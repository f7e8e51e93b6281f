/*
 * Answers the workspace's queries and launch requests from the scene model. It records opened
 * URLs, launches and reveals with the outside world and counts each call with the fault injector.
 * The running applications combine the scene's own, the current application and, when enabled and
 * connected, those on the session bus; the queries are answered on the main thread. Launches and
 * quits in the scene reach observers as runningApplicationsChanged, posted to the main run loop so
 * they arrive on a later turn; the bus helper's changes are forwarded as they come.
 */
#include "Platform/Simulated/SimulatedWorkspace.h"

#include "Platform/Desktop/SessionBusApplications.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/BundleFolders.h"
#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/OutsideWorld.h"
#include "Platform/Simulated/SceneModel.h"

#include <QDBusConnection>
#include <QDir>
#include <QPointer>

#include <atomic>

namespace platform::sim {

namespace {
// The default for workspaces made from now on; it is atomic so any thread may set it.
std::atomic<bool> busEnabledByDefault { true };
} // namespace

void SimulatedWorkspace::setSessionBusEnabledByDefault(bool enabled)
{
    busEnabledByDefault = enabled;
}

bool SimulatedWorkspace::sessionBusEnabledByDefault()
{
    return busEnabledByDefault;
}

SimulatedWorkspace::SimulatedWorkspace(SceneModel& scene, FaultInjector& faults, OutsideWorld& outside)
    : scene_(scene)
    , faults_(faults)
    , outside_(outside)
{
    // Read once here: changing the default later leaves existing workspaces as they are.
    setSessionBusEnabled(busEnabledByDefault);
}

SimulatedWorkspace::~SimulatedWorkspace() = default;

void SimulatedWorkspace::setSessionBusEnabled(bool enabled)
{
    busEnabled_ = enabled;
    if (!enabled) {
        // Switching off drops the helper; switching back on makes a new one on the next call to
        // bus().
        bus_.reset();
    }
}

SessionBusApplications* SimulatedWorkspace::bus() const
{
    // Made on first use: a desktop whose bus applications are switched off at once never asks the bus.
    if (busEnabled_ && !bus_ && QDBusConnection::sessionBus().isConnected()) {
        // The helper is created lazily inside a const query, which needs a non-const pointer to
        // this.
        auto* self = const_cast<SimulatedWorkspace*>(this);
        self->bus_ = std::make_unique<SessionBusApplications>();
        // The bus helper's changes are emitted directly, without being posted to the run loop like
        // the scene's.
        connect(bus_.get(), &SessionBusApplications::applicationsChanged, self,
            [self](const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed) {
                emit self->runningApplicationsChanged(inserted, removed);
            });
    }
    // Null while switched off or while there is no session bus connection.
    return bus_.get();
}

void SimulatedWorkspace::sceneChanged(const SceneChange& change)
{
    // Other kinds of change, and changes without an application, are ignored.
    if (change.kind == SceneChange::Kind::ApplicationLaunched && change.application) {
        deliverChange({ change.application }, {});
    } else if (change.kind == SceneChange::Kind::ApplicationQuit && change.application) {
        deliverChange({}, { change.application });
    }
}

void SimulatedWorkspace::switchSpace()
{
    QPointer<SimulatedWorkspace> self(this);
    // Posted so observers hear of the change on a later turn; the QPointer skips it if the
    // workspace is gone by then.
    RunLoop::main().post([self] {
        if (self) {
            self->notificationCenter().post(QString::fromLatin1(WorkspaceNotification::ActiveSpaceDidChange));
        }
    });
}

void SimulatedWorkspace::deliverChange(
    const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed)
{
    QPointer<SimulatedWorkspace> self(this);
    // The lists are copied into the closure, so the caller's lists may go away before the turn.
    RunLoop::main().post([self, inserted, removed] {
        if (self) {
            emit self->runningApplicationsChanged(inserted, removed);
        }
    });
}

// The queries may come from any thread; the scene and the bus helper live on the main thread, which answers.
QList<RunningApplicationRef> SimulatedWorkspace::runningApplications() const
{
    return onMainThread<QList<RunningApplicationRef>>(lifetime_,
        [this] {
            // In this order: the scene's applications, then the current application, then any from
            // the bus.
            QList<RunningApplicationRef> list = scene_.runningApplications();
            list.append(scene_.currentApplication());
            if (SessionBusApplications* sessionBus = bus()) {
                list.append(sessionBus->applications());
            }
            return list;
        },
        {});
}

RunningApplicationRef SimulatedWorkspace::currentApplication() const
{
    return onMainThread<RunningApplicationRef>(
        lifetime_, [this] { return scene_.currentApplication(); }, nullptr);
}

bool SimulatedWorkspace::openURL(const QUrl& url)
{
    faults_.count(QStringLiteral("NSWorkspace.openURL"));
    // A value without a scheme, such as a bare "notes.txt", is refused and not recorded.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    outside_.recordOpenedURL(url);
    return true;
}

QList<QUrl> SimulatedWorkspace::URLsForApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const
{
    return onMainThread<QList<QUrl>>(lifetime_,
        [this, bundleIdentifier] {
            QList<QUrl> urls;
            for (const SceneApplication& application : scene_.scene().applications) {
                // Applications without a bundle path are skipped; several with the same identifier
                // give several URLs in the scene's order.
                if (application.bundleIdentifier == bundleIdentifier && !application.bundlePath.isEmpty()) {
                    urls.append(BundleFolders::folderURL(application.bundlePath));
                }
            }
            return urls;
        },
        {});
}

std::optional<QUrl> SimulatedWorkspace::URLForApplicationWithBundleIdentifier(const QString& bundleIdentifier) const
{
    const QList<QUrl> urls = URLsForApplicationsWithBundleIdentifier(bundleIdentifier);
    // The first URL in the scene's order, or none.
    return urls.isEmpty() ? std::nullopt : std::optional<QUrl>(urls.first());
}

qint64 SimulatedWorkspace::launch(const QString& bundleIdentifier, bool activate)
{
    const SceneApplication* application = scene_.applicationByBundleIdentifier(bundleIdentifier);
    if (!application) {
        // 0 means no application in the scene has this bundle identifier.
        return 0;
    }
    // An application that is already running is only activated if asked, and no launch is
    // recorded; its pid is returned as is.
    if (application->running) {
        if (activate) {
            scene_.activateApplication(application->pid);
        }
        return application->pid;
    }
    outside_.recordLaunch(application->name);
    return scene_.launchApplicationTakingAMoment(bundleIdentifier);
}

bool SimulatedWorkspace::launchApplication(const QString& name)
{
    faults_.count(QStringLiteral("NSWorkspace.launchApplication"));
    for (const SceneApplication& application : scene_.scene().applications) {
        // The first application with this name is the one launched.
        if (application.name == name) {
            return launch(application.bundleIdentifier, true) != 0;
        }
    }
    return false;
}

void SimulatedWorkspace::openApplicationAtURL(
    const QUrl& url, const OpenConfiguration& configuration, OpenCompletion completion)
{
    faults_.count(QStringLiteral("NSWorkspace.openApplicationAtURL"));
    QString bundleIdentifier;
    const QString path = QDir::cleanPath(url.toLocalFile());
    for (const SceneApplication& application : scene_.scene().applications) {
        // The last application with a matching path wins. cleanPath makes "/A/B.app/" and
        // "/A/B.app" compare equal.
        if (QDir::cleanPath(application.bundlePath) == path) {
            bundleIdentifier = application.bundleIdentifier;
        }
    }
    // With no matching application, pid stays 0 and the completion reports the error.
    const qint64 pid = bundleIdentifier.isEmpty() ? 0 : launch(bundleIdentifier, configuration.activates);
    QPointer<SceneModel> scene(&scene_);
    // The completion always runs on a later main-loop turn, even when it reports a failure.
    RunLoop::main().post([scene, pid, completion] {
        if (!completion) {
            return;
        }
        // The pid is looked up at delivery time, so an application that quit before the turn, or a
        // scene that is gone, reports the error.
        RunningApplicationRef application = scene && pid ? scene->runningApplication(pid) : nullptr;
        if (application) {
            completion(application, std::nullopt);
        } else {
            completion(nullptr, QStringLiteral("The application cannot be opened."));
        }
    });
}

bool SimulatedWorkspace::launchAppWithBundleIdentifier(const QString& bundleIdentifier, quint32 options)
{
    faults_.count(QStringLiteral("NSWorkspace.launchAppWithBundleIdentifier"));
    // Activates unless WithoutActivation is set.
    return launch(bundleIdentifier, !(options & WorkspaceLaunchOption::WithoutActivation)) != 0;
}

void SimulatedWorkspace::activateFileViewerSelectingURLs(const QList<QUrl>& urls)
{
    faults_.count(QStringLiteral("NSWorkspace.activateFileViewerSelectingURLs"));
    outside_.recordRevealed(urls);
}

bool SimulatedWorkspace::selectFile(const QString& path, const QString&)
{
    faults_.count(QStringLiteral("NSWorkspace.selectFile"));
    // An empty path is refused; the second argument is ignored.
    if (path.isEmpty()) {
        return false;
    }
    outside_.recordRevealed({ QUrl::fromLocalFile(path) });
    return true;
}

} // namespace platform::sim
