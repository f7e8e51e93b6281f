#pragma once

// Facts about this process: environment, process id, home folder, the macOS version the system believes it
// runs on (a setting, 14.5.0 by default) and the sandbox flag.

#include <QMap>
#include <QString>

#include <optional>

namespace platform {

struct OperatingSystemVersion {
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 patchVersion = 0;
    auto operator<=>(const OperatingSystemVersion&) const = default;
};

class ProcessInfo {
public:
    static ProcessInfo& shared();

    QMap<QString, QString> environment() const;
    std::optional<QString> environmentValue(const QString& name) const;
    qint64 processIdentifier() const;
    QString processName() const;
    // The process's home folder (NSHomeDirectory): a sandboxed process's is its container,
    // "~/Library/Containers/<bundle identifier>/Data" under the user's home folder; otherwise the user's.
    QString homeDirectory() const;
    // The user's home folder, outside any container: $VELMO_HOME when set (tests and the demo), else $HOME.
    QString userHomeDirectory() const;
    // The name of a sandboxed process's container: the main bundle's identifier, else the value of
    // "APP_SANDBOX_CONTAINER_ID", else the process name.
    QString containerIdentifier() const;

    OperatingSystemVersion operatingSystemVersion() const { return version_; }
    QString operatingSystemVersionString() const;
    bool isOperatingSystemAtLeast(const OperatingSystemVersion& version) const { return version_ >= version; }
    void setOperatingSystemVersion(const OperatingSystemVersion& version) { version_ = version; }

    // "APP_SANDBOX_CONTAINER_ID" present in the environment, whatever its value.
    bool isSandboxed() const;

private:
    ProcessInfo() = default;
    OperatingSystemVersion version_ { 14, 5, 0 };
};

} // namespace platform
