#pragma once

// One running application as the workspace reports it (NSRunningApplication). Held as std::shared_ptr; the
// workspace keeps one object per process while it runs. finishedLaunching and terminated are observable
// properties; a backend subclass carries out activation and termination.

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace platform {

class RunningApplication;
using RunningApplicationRef = std::shared_ptr<RunningApplication>;

namespace ActivationPolicy {
inline constexpr int Regular = 0;
inline constexpr int Accessory = 1;
inline constexpr int Prohibited = 2;
} // namespace ActivationPolicy

namespace ApplicationActivationOption {
inline constexpr quint32 ActivateAllWindows = 1 << 0;
inline constexpr quint32 ActivateIgnoringOtherApps = 1 << 1;
} // namespace ApplicationActivationOption

class RunningApplication : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool finishedLaunching READ isFinishedLaunching NOTIFY finishedLaunchingChanged)
    Q_PROPERTY(bool terminated READ isTerminated NOTIFY terminatedChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool hidden READ isHidden NOTIFY hiddenChanged)
public:
    struct Description {
        qint64 processIdentifier = -1;
        std::optional<QString> bundleIdentifier;
        QString localizedName;
        QImage icon;
        std::optional<QUrl> bundleURL;
        std::optional<QUrl> executableURL;
        int activationPolicy = ActivationPolicy::Regular;
        QDateTime launchDate;
        bool finishedLaunching = true;
    };

    explicit RunningApplication(Description description);

    qint64 processIdentifier() const { return d_.processIdentifier; }
    std::optional<QString> bundleIdentifier() const { return d_.bundleIdentifier; }
    QString localizedName() const { return d_.localizedName; }
    QImage icon() const { return d_.icon; }
    std::optional<QUrl> bundleURL() const { return d_.bundleURL; }
    std::optional<QUrl> executableURL() const { return d_.executableURL; }
    int activationPolicy() const { return d_.activationPolicy; }
    QDateTime launchDate() const { return d_.launchDate; }
    bool isFinishedLaunching() const { return d_.finishedLaunching; }
    bool isTerminated() const { return terminated_; }
    bool isActive() const { return active_; }
    bool isHidden() const { return hidden_; }

    // The platform's requests; false when refused. Outcomes show later in the properties and the workspace.
    virtual bool activate(quint32 options) { return false; }
    virtual bool hide() { return false; }
    virtual bool unhide() { return false; }
    virtual bool terminate() { return false; }
    virtual bool forceTerminate() { return false; }

    // Backends: state changes, each emitting its signal when the value changes.
    void setFinishedLaunching(bool finished);
    void setTerminated(bool terminated);
    void setActive(bool active);
    void setHidden(bool hidden);
    void setLocalizedName(const QString& name) { d_.localizedName = name; }
    void setIcon(const QImage& icon) { d_.icon = icon; }

signals:
    void finishedLaunchingChanged();
    void terminatedChanged();
    void activeChanged();
    void hiddenChanged();

private:
    Description d_;
    bool terminated_ = false;
    bool active_ = false;
    bool hidden_ = false;
};

} // namespace platform
