#include "Platform/Desktop/Workspace.h"

#include "Platform/Desktop/ServiceSlot.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {

// Without a desktop: only this process runs, and nothing can be opened or launched.
class LoneWorkspace final : public Workspace {
public:
    QList<RunningApplicationRef> runningApplications() const override { return { currentApplication() }; }
    RunningApplicationRef currentApplication() const override
    {
        static RunningApplicationRef self = [] {
            RunningApplication::Description d;
            d.processIdentifier = ProcessInfo::shared().processIdentifier();
            d.bundleIdentifier = QStringLiteral(VELMO_BUNDLE_IDENTIFIER);
            d.localizedName = QCoreApplication::applicationName();
            d.executableURL = QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
            d.activationPolicy = ActivationPolicy::Accessory;
            return std::make_shared<RunningApplication>(d);
        }();
        return self;
    }
    bool openURL(const QUrl&) override { return false; }
    QList<QUrl> URLsForApplicationsWithBundleIdentifier(const QString&) const override { return {}; }
    std::optional<QUrl> URLForApplicationWithBundleIdentifier(const QString&) const override { return std::nullopt; }
    bool launchApplication(const QString&) override { return false; }
    void openApplicationAtURL(const QUrl&, const OpenConfiguration&, OpenCompletion completion) override
    {
        if (completion) {
            RunLoop::main().post(
                [completion] { completion(nullptr, QStringLiteral("The application cannot be opened.")); });
        }
    }
    bool launchAppWithBundleIdentifier(const QString&, quint32) override { return false; }
    void activateFileViewerSelectingURLs(const QList<QUrl>&) override { }
    bool selectFile(const QString&, const QString&) override { return false; }
};

} // namespace

Workspace::Workspace()
{
    // A wake of the system reaches the workspace's center, as on the platform (once the process listens for
    // wakes: LoginManagerWake).
    connect(&RunLoop::main(), &RunLoop::didWake, this, [this] {
        if (&Workspace::shared() == this) {
            notificationCenter().post(QString::fromLatin1(WorkspaceNotification::DidWake));
        }
    });
}

Workspace::~Workspace()
{
    if (ServiceSlot<Workspace>::get() == this) {
        ServiceSlot<Workspace>::set(nullptr);
    }
}

Workspace& Workspace::shared()
{
    if (auto* workspace = ServiceSlot<Workspace>::get()) {
        return *workspace;
    }
    static LoneWorkspace* fallback = new LoneWorkspace();
    return *fallback;
}

void Workspace::install(Workspace* workspace)
{
    ServiceSlot<Workspace>::set(workspace);
}

QList<RunningApplicationRef> Workspace::runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier) const
{
    QList<RunningApplicationRef> found;
    for (const auto& application : runningApplications()) {
        if (application->bundleIdentifier() == bundleIdentifier) {
            found.append(application);
        }
    }
    return found;
}

RunningApplicationRef Workspace::runningApplicationWithProcessIdentifier(qint64 pid) const
{
    for (const auto& application : runningApplications()) {
        if (application->processIdentifier() == pid) {
            return application;
        }
    }
    return nullptr;
}

RunningApplicationRef Workspace::frontmostApplication() const
{
    for (const auto& application : runningApplications()) {
        if (application->isActive()) {
            return application;
        }
    }
    return nullptr;
}

} // namespace platform
