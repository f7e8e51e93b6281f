#pragma once

// The system's two log sinks: NSLog, whose line (date, process, ids, message) goes to standard error, and the
// unified log, which files a message under a subsystem and category in the system journal when one runs and
// writes a line to standard error otherwise. Safe from any thread.

#include <QString>

#include <functional>

namespace platform {

class SystemLog {
public:
    struct Entry {
        enum class Sink { NSLog, Unified };
        Sink sink = Sink::NSLog;
        QString subsystem;
        QString category;
        QString message;
    };
    using Capture = std::function<void(const Entry&)>;

    static void nsLog(const QString& message);
    // At the default level.
    static void unifiedLog(const QString& subsystem, const QString& category, const QString& message);

    // NSLog's line: "yyyy-MM-dd HH:mm:ss.zzz <process>[<pid>:<thread id>] <message>", local time.
    static QString nsLogLine(const QString& message);
    // True when the journal's socket is there to take messages.
    static bool journalAvailable();

    // Tests: entries go to the capture instead of being written; an empty capture writes again.
    static void setCapture(Capture capture);
};

} // namespace platform
