#pragma once

// The workspace of the simulated desktop: the scene's applications (the Dock among them), this process, and
// the applications found on the session bus. URLs are recorded, never opened; System Settings pages go to the
// simulated settings.

#include "Platform/Desktop/Workspace.h"

#include <memory>

namespace platform {
class SessionBusApplications;
}

namespace platform::sim {

class SimulatedDesktop;

class SimulatedWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit SimulatedWorkspace(SimulatedDesktop& desktop);
    ~SimulatedWorkspace() override;

    void setSessionBusEnabled(bool enabled);
    // Hands a change of the list to the main queue.
    void deliverChange(const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed);

    QList<RunningApplicationRef> runningApplications() const override;
    RunningApplicationRef currentApplication() const override;
    QStringList bundleIdentifiersOfBusSender(const QString& busName) const override;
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
    SimulatedDesktop& desktop_;
    bool busEnabled_ = true;
    std::unique_ptr<SessionBusApplications> bus_;
};

} // namespace platform::sim
