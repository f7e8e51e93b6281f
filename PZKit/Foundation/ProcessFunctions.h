#pragma once

// The kit's functions that start other programs: relaunching the application, opening a URL or a file with
// the default handler, and running a shell command or any executable with its output captured. They report
// through the kit logger in fixed texts and otherwise return a plain result. All but OpenUrl and relaunchApp
// block the calling thread until the program has ended.

#include <QString>
#include <QStringList>

#include <optional>

namespace pz {

// Starts a new instance of the application ("/usr/bin/open -n <main bundle>") and, without waiting for it,
// asks the application to terminate. When open cannot be started the failure is logged and the application
// keeps running. Call after start-up, on the main thread.
void relaunchApp();

// Logs the text, then asks the workspace to open it as a URL; false for a text that is no URL.
bool OpenUrl(const QString& url);

// Runs "/usr/bin/open <path>"; true when it ended with status 0. A path that begins with "-" goes as
// "./<path>", so that it is never taken for an option.
bool OpenFilePath(const QString& path);

// Runs "/bin/bash -c <command> [arguments...]" (the first further argument becomes $0, the rest $1...); the
// trimmed standard output on status 0, none otherwise.
std::optional<QString> ExecuteCMD(const QString& command, const std::optional<QStringList>& argus = std::nullopt);

// Runs the executable with exactly these arguments (no shell); the trimmed standard output on status 0, none
// otherwise.
std::optional<QString> ExecuteCustomCMD(const QString& path, const QStringList& argus);

} // namespace pz
