#pragma once

// The workspace of the simulated desktop: the scene's applications (the Dock among them), this process, and
// the applications found on the session bus. URLs are recorded, never opened; System Settings pages go to the
// simulated settings.

#include "Platform/Desktop/Workspace.h"
#include "Platform/Simulated/MainThreadCall.h"

#include <memory>

namespace platform {
class SessionBusApplications;
}

namespace platform::sim {

class FaultInjector;
class OutsideWorld;
class SceneModel;
struct SceneChange;

class SimulatedWorkspace final : public Workspace {
    Q_OBJECT
public:
    SimulatedWorkspace(SceneModel& scene, FaultInjector& faults, OutsideWorld& outside);
    ~SimulatedWorkspace() override;

    // Session-bus applications join the list (when a session bus exists). A new workspace starts with the
    // process-wide default, on unless a test process switched it off.
    void setSessionBusEnabled(bool enabled);
    static void setSessionBusEnabledByDefault(bool enabled);
    static bool sessionBusEnabledByDefault();
    // Applications launched and quit in the scene reach the workspace's observers on the main queue.
    void sceneChanged(const SceneChange& change);
    // Posts NSWorkspaceActiveSpaceDidChangeNotification on the workspace's center, on the main queue.
    void switchSpace();
    // Hands a change of the list to the main queue.
    void deliverChange(const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed);

    QList<RunningApplicationRef> runningApplications() const override;
    RunningApplicationRef currentApplication() const override;
    bool openURL(const QUrl& url) override;
    QList<QUrl> URLsForApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const override;
    std::optional<QUrl> URLForApplicationWithBundleIdentifier(const QString& bundleIdentifier) const override;
    bool launchApplication(const QString& name) override;
    void openApplicationAtURL(
        const QUrl& url, const OpenConfiguration& configuration, OpenCompletion completion) override;
    bool launchAppWithBundleIdentifier(const QString& bundleIdentifier, quint32 options) override;
    void activateFileViewerSelectingURLs(const QList<QUrl>& urls) override;
    bool selectFile(const QString& path, const QString& rootPath) override;

private:
    // Launches the scene's application (finishing its launch half a second later); its pid or 0.
    qint64 launch(const QString& bundleIdentifier, bool activate);
    SessionBusApplications* bus() const;
    SceneModel& scene_;
    FaultInjector& faults_;
    OutsideWorld& outside_;
    bool busEnabled_ = false;
    std::unique_ptr<SessionBusApplications> bus_;
    PartLifetime lifetime_; // what calls posted to the main thread check
};

} // namespace platform::sim
