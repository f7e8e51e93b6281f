#pragma once

// The kit's onboarding for the Accessibility, Screen Recording and Full Disk Access permissions: tests them,
// watches them on a one-second timer, shows the permission window while a watched one is missing, opens the
// matching System Settings page, and tells its owner through handlers when the user skipped, quit or granted
// everything. One shared instance for the process (replaceable for tests); it owns its window controller
// (std::unique_ptr) and destroys a dropped one on a later turn of the main loop, never inside its own calls.
// Main thread only.

#include "PZKit/Views/PZPermissionModel.h"

#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pz {

class PZPermissionWindowController;

class PZPermissionManager : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    static constexpr const char* tableName = "PZPermissionManager";
    static constexpr const char* accessibilitySettingsURL
        = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    static constexpr const char* screenCaptureSettingsURL
        = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    static constexpr const char* fullDiskAccessSettingsURL
        = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";

    static PZPermissionManager& shared();
    // Tests: replaces the shared manager; null makes a fresh one on next use.
    static void setShared(std::unique_ptr<PZPermissionManager> manager);

    PZPermissionManager();
    ~PZPermissionManager() override;

    // Every watched model passes its test, in list order, stopping at the first that fails; none: true.
    virtual bool allAuthPassed();
    static bool isSkipped();

    const Handler& skipHandler() const { return skipHandler_; }
    void setSkipHandler(Handler handler) { skipHandler_ = std::move(handler); }
    // Called when the user quits from the window, before the application terminates.
    const Handler& quitHandler() const { return quitHandler_; }
    void setQuitHandler(Handler handler) { quitHandler_ = std::move(handler); }
    // Called when a shown window closes because everything is granted.
    const Handler& allAuthPassedHandler() const { return allAuthPassedHandler_; }
    void setAllAuthPassedHandler(Handler handler) { allAuthPassedHandler_ = std::move(handler); }
    const std::optional<QString>& tutorialLink() const { return tutorialLink_; }
    void setTutorialLink(std::optional<QString> link) { tutorialLink_ = std::move(link); }

    // Watches the models on a one-second timer: interval 0 or less tests at every tick and stops once all
    // are granted; above 0 tests at every interval-th tick and keeps running. The first test runs at a tick.
    virtual void startMonitor(const PZPermissionModels& models, qint64 interval);
    virtual bool isAuthorized(const QList<PZPermissionAuthType>& types);
    // Shows the window at the next tick without testing first; the rows' refresh notices all-granted.
    virtual void showPermissionWindow(const PZPermissionModels& models);
    // True when granted (unspecified always); otherwise asks in an alert and returns false.
    virtual bool requestAuthorization(PZPermissionAuthType type);
    virtual bool accessibilityIsTrusted();
    virtual bool screenCaptureIsAuthorized();
    virtual bool fullDiskAccessIsAuthorized();
    // The System Settings pages; also reachable by name.
    Q_INVOKABLE virtual void openPrivacyAccessibilitySetting();
    Q_INVOKABLE virtual void openScreenCaptureSetting();
    Q_INVOKABLE virtual void openFullDiskAccessSetting();
    // Closes and drops the window, then reports all granted.
    virtual void finishAllPassed();
    // Closes and drops the window, stops the monitor, records the skip.
    virtual void skipAuthorization();

    // The test of one kind; unspecified counts as granted.
    bool isAuthorized(PZPermissionAuthType type);

    // An image of the permission window from "PZPermissionManager.bundle"; empty when missing.
    static platform::Image loadPermissionImage(const QString& fileName);
    // The bundle holding the kit's classes and the application's display name, looked up once.
    std::shared_ptr<platform::Bundle> permissionBundle();
    QString permissionAppName();
    // A text of the table "PZPermissionManager" (the key when missing).
    QString localizedText(const QString& key);
    // A text used as a format whose one argument is the application's name, filled by plain replacement.
    QString localizedFormatWithAppName(const QString& key);
    // "%@" (or "%1$@") becomes the argument as it is; "%%" becomes "%"; nothing else is read in the format.
    static QString fillFormat(const QString& format, const QString& argument);

    // State, for the owner and tests.
    PZPermissionWindowController* permissionWindowController() const { return permissionWC_.get(); }
    bool isMonitoring() const { return monitorTimer_ != nullptr; }
    const PZPermissionModels& authTypes() const { return authTypes_; }

private:
    enum class WindowMode { UntilGranted, Periodic };
    void monitorTick(qint64 interval, const PZPermissionModels& models);
    void showWindowTick(const PZPermissionModels& models);
    void createWindow(const PZPermissionModels& models, WindowMode mode);
    void bringWindowFront();
    void invalidateMonitor();
    // Gives up the window controller; it is destroyed on a later turn of the main loop.
    void dropWindowController();
    bool passes(const PZPermissionModels& models);

    Handler skipHandler_;
    Handler quitHandler_;
    Handler allAuthPassedHandler_;
    std::optional<QString> tutorialLink_;
    qint64 second_ = 0;
    std::unique_ptr<PZPermissionWindowController> permissionWC_;
    PZPermissionModels authTypes_;
    std::shared_ptr<platform::Timer> monitorTimer_;
    bool skipped_ = false;
    std::optional<std::shared_ptr<platform::Bundle>> permissionBundle_;
    std::optional<QString> permissionAppName_;
    // Given-up window controllers: deleted on a later turn, or with the manager.
    platform::RetiredObjects droppedControllers_;
};

} // namespace pz
