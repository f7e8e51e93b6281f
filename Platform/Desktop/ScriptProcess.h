#pragma once

// How a script file runs on this desktop, for AppleScript and UserAppleScriptTask: the file itself is started as
// a child process, without a shell. The handler's name is its one argument (none without an event), the event's
// direct object goes to its standard input as an XML property list, and its standard output (at most 1 MiB)
// is the result as a property list (nothing: the null descriptor). A non-zero exit gives error information with
// the status and the first line of standard error; a script still running after the time limit is killed with
// error -1712, one whose output passes the cap with -1700; either way with everything it started (each script
// leads a process group of its own). Blocks its caller: never run it on the main thread.

#include "Platform/Desktop/AppleEventDescriptor.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform {

namespace AppleScriptErrorKeys {
inline const QString message = QStringLiteral("NSAppleScriptErrorMessage");
inline const QString number = QStringLiteral("NSAppleScriptErrorNumber");
inline const QString briefMessage = QStringLiteral("NSAppleScriptErrorBriefMessage");
inline const QString appName = QStringLiteral("NSAppleScriptErrorAppName");
} // namespace AppleScriptErrorKeys

namespace AppleScriptErrors {
constexpr int fileNotFound = -43;
constexpr int coercionFailed = -1700;
constexpr int eventTimedOut = -1712;
constexpr int systemError = -1750;
} // namespace AppleScriptErrors

class ScriptProcess {
public:
    struct Outcome {
        std::optional<AppleEventDescriptor> result;
        QVariantMap errorInfo; // empty on success
    };

    static constexpr qint64 maximumOutput = 1024 * 1024;

    // Runs the script for the event (none: no argument, empty input).
    static Outcome run(const QString& scriptPath, const std::optional<AppleEventDescriptor>& event);

    // Error information with a number and a message.
    static QVariantMap errorInfo(int number, const QString& message);

    // The time limit; 120 s unless changed (tests).
    static double timeLimit();
    static void setTimeLimit(double seconds);
    // Tests decide when time is up instead of the clock: the run counts as timed out once the check returns
    // true. It is called on the running thread. None: the time limit.
    static void setExpiryCheck(std::function<bool()> check);
};

} // namespace platform
