#pragma once

// The one map from the fixed paths at which the platform keeps its programs ("/usr/bin/open") to the program
// that runs here. Debian lacks some of them, or has something else at that path, so programs of our own stand
// in: they live in the tools folder under the name the map gives. A path the map does not name runs as is.
// Task resolves every executable through it; tests point a path at a program of their own. Safe from any thread.

#include <QMap>
#include <QString>

#include <mutex>
#include <optional>

namespace platform {

class ToolPaths {
public:
    static ToolPaths& shared();

    // The program to start for a path: a test's override, else the stand-in in the tools folder (even when it
    // is missing there, so that nothing else at the platform's path ever runs in its place), else the path.
    QString resolve(const QString& path) const;

    // The stand-ins the system knows: platform path -> program name in the tools folder.
    static const QMap<QString, QString>& standIns();

    // The tools folder: the one set here, else $VELMO_TOOLS_DIR, else the main bundle's "Contents/Helpers".
    QString toolsDirectory() const;
    void setToolsDirectory(const std::optional<QString>& directory);

    // Runs program wherever path is asked for; an override wins over a stand-in.
    void setOverride(const QString& path, const QString& program);
    void removeOverride(const QString& path);
    void removeAllOverrides();

private:
    ToolPaths() = default;
    mutable std::mutex mutex_;
    std::optional<QString> toolsDirectory_;
    QMap<QString, QString> overrides_;
};

} // namespace platform
