#pragma once

// Calls a handler of a script file (".scpt") that the application ships in its main bundle, with arguments,
// and hands the result back on the main thread. A sandboxed application may only run scripts from its own
// scripts folder, which it cannot write itself: the kit then asks the user to confirm that folder in an open
// panel and copies the scripts there. Outside the sandbox the script runs from the main bundle on a worker.
// Names must be plain file names: "", ".", "..", and names holding "/" or NUL are refused. Main thread only,
// but for the worker's script run.

#include "Platform/AppKit/OpenSavePanelDelegate.h"
#include "Platform/Desktop/AppleEventDescriptor.h"
#include "Platform/Foundation/Error.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <optional>

namespace pz {

class PZAppleScript : public platform::OpenSavePanelDelegate {
public:
    using RunCompletion = std::function<void(
        std::optional<platform::AppleEventDescriptor> result, std::optional<platform::Error> error)>;
    using InstallCompletion = std::function<void(bool)>;

    // The panel's delegate.
    static PZAppleScript& shared();

    // The application's scripts folder, made when missing; none (with a line on standard output) on failure.
    static std::optional<QUrl> scriptsFolderURL();
    static bool isScriptInstalled(const QString& name);
    // Runs the handler (".scpt" is appended to a name without it); the completion, when given, runs on the
    // main queue. A refused name reaches it as an error.
    static void runScript(const QString& name, const std::optional<QString>& handler = std::nullopt,
        const std::optional<QVariantList>& arguments = std::nullopt, RunCompletion completion = {});
    // Asks first, then the open panel; the completion learns whether every script was copied.
    static void installScript(const QString& name, InstallCompletion completion);
    static void installScripts(const QStringList& names, InstallCompletion completion);
    // The open panel at once.
    static void installScriptWithoutAsking(const QString& name, InstallCompletion completion);
    static void installScriptsWithoutAsking(const QStringList& names, InstallCompletion completion);
    // The alert after the user confirmed another folder than the scripts folder.
    static void showInstallPathError(const QStringList& names, InstallCompletion completion);

    // Only the scripts folder itself is enabled.
    bool shouldEnableURL(platform::SavePanel& panel, const QUrl& url) override;

    // The event that calls a handler with the arguments as its direct object: texts, Booleans, reals, whole
    // numbers (32-bit integers, or reals beyond 32 bits), dates and URLs, each at its position in the list;
    // a value of another kind inserts nothing. None without a handler name.
    static std::optional<platform::AppleEventDescriptor> makeSubroutineEvent(
        const std::optional<QString>& handler, const std::optional<QVariantList>& arguments);
    // Whether a name is a plain file name.
    static bool isPlainFileName(const QString& name);
    // A text of the table "PZAppleScript"; the key itself when the table lacks it.
    static QString appleScriptLocalizedString(const QString& key);

private:
    PZAppleScript() = default;
    static void openInstallPanel(const QStringList& names, InstallCompletion receiver);
    static bool copyScripts(const QStringList& names, const QUrl& folder);
};

} // namespace pz
