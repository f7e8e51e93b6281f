#pragma once

// The workspace (NSWorkspace) and the class queries of running applications: the applications in launch
// order, changes of that list (delivered on the main queue), the current application, the workspace's own
// notification center, opening URLs, finding and launching application bundles, revealing files.

#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

// NSWorkspaceOpenConfiguration
struct OpenConfiguration {
    bool activates = true;
    QStringList arguments;
};

namespace WorkspaceLaunchOption {
inline constexpr quint32 WithoutActivation = 512;
inline constexpr quint32 Default = 65536;
} // namespace WorkspaceLaunchOption

namespace WorkspaceNotification {
inline constexpr const char* ActiveSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr const char* DidWake = "NSWorkspaceDidWakeNotification";
inline constexpr const char* WillSleep = "NSWorkspaceWillSleepNotification";
inline constexpr const char* DidLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* DidTerminateApplication = "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* DidActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* ApplicationKey = "NSWorkspaceApplicationKey";
} // namespace WorkspaceNotification

class Workspace : public QObject {
    Q_OBJECT
public:
    using OpenCompletion = std::function<void(RunningApplicationRef application, std::optional<QString> error)>;

    static Workspace& shared();
    static void install(Workspace* workspace);

    // In launch order.
    virtual QList<RunningApplicationRef> runningApplications() const = 0;
    // NSRunningApplication.runningApplicationsWithBundleIdentifier / runningApplicationWithProcessIdentifier.
    QList<RunningApplicationRef> runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const;
    RunningApplicationRef runningApplicationWithProcessIdentifier(qint64 pid) const;
    // NSRunningApplication.currentApplication: this process.
    virtual RunningApplicationRef currentApplication() const = 0;
    RunningApplicationRef frontmostApplication() const;

    // The workspace's own center (not the default one).
    NotificationCenter& notificationCenter() const { return NotificationCenter::workspaceCenter(); }

    virtual bool openURL(const QUrl& url) = 0;
    // URLsForApplicationsWithBundleIdentifier (macOS 12) and URLForApplicationWithBundleIdentifier.
    virtual QList<QUrl> URLsForApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const = 0;
    virtual std::optional<QUrl> URLForApplicationWithBundleIdentifier(const QString& bundleIdentifier) const = 0;
    // launchApplication: by name; false when no such application.
    virtual bool launchApplication(const QString& name) = 0;
    // openApplicationAtURL:configuration:completionHandler: the completion runs later on the main queue.
    virtual void openApplicationAtURL(
        const QUrl& url, const OpenConfiguration& configuration, OpenCompletion completion)
        = 0;
    // launchAppWithBundleIdentifier:options:additionalEventParamDescriptor:launchIdentifier:
    virtual bool launchAppWithBundleIdentifier(const QString& bundleIdentifier, quint32 options) = 0;
    // activateFileViewerSelectingURLs / selectFile:inFileViewerRootedAtPath:
    virtual void activateFileViewerSelectingURLs(const QList<QUrl>& urls) = 0;
    virtual bool selectFile(const QString& path, const QString& rootPath) = 0;

    ~Workspace() override;

signals:
    // The running-applications list changed: key-value observation with old (removed) and new (inserted)
    // values. Emitted on the main thread.
    void runningApplicationsChanged(
        const QList<platform::RunningApplicationRef>& inserted, const QList<platform::RunningApplicationRef>& removed);

protected:
    Workspace();
};

} // namespace platform
