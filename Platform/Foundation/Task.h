#pragma once

// A child process (NSTask) on QProcess: an executable with its exact arguments (no shell), the environment
// inherited unless one is given, standard input from the null device (as for an application the system
// starts), and standard output and error each inherited, discarded or read through a pipe, or both through
// one pipe. The pipes are drained while the child runs, so a child that writes much never stalls on a full
// pipe. Executable paths go through ToolPaths.
//
// One thread uses a task; waiting blocks that thread. A task destroyed while its program runs kills the
// program and reaps it (unlike the platform's, which lets it run); launchDetached is for programs that must
// outlive the call.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace platform {

class Task {
public:
    enum class Stream {
        Inherited, // this process's own stream
        NullDevice, // nothing in, everything out discarded
        Pipe, // read through readStandardOutput / readStandardError
        OutputPipe, // standard error only: into the same pipe as standard output
    };
    // NSTask.TerminationReason
    enum class TerminationReason { Exit = 1, UncaughtSignal = 2 };

    Task();
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    void setExecutablePath(const QString& path);
    QString executablePath() const { return executablePath_; }
    void setArguments(const QStringList& arguments) { arguments_ = arguments; }
    QStringList arguments() const { return arguments_; }
    // Replaces the inherited environment; none inherits again.
    void setEnvironment(const std::optional<QMap<QString, QString>>& environment) { environment_ = environment; }
    // Empty: this process's current folder.
    void setCurrentDirectoryPath(const QString& path) { currentDirectoryPath_ = path; }
    void setStandardOutput(Stream stream) { standardOutput_ = stream; }
    void setStandardError(Stream stream) { standardError_ = stream; }

    // Starts the program and returns once it runs. False when it cannot start (no such file, not executable,
    // already launched), with the reason in errorDescription when asked for.
    bool launch(QString* errorDescription = nullptr);
    // Starts the program on its own: not waited for, not killed with this task, no pipes (a pipe stream counts
    // as the null device).
    bool launchDetached(qint64* processIdentifier = nullptr, QString* errorDescription = nullptr);

    bool isRunning() const;
    qint64 processIdentifier() const;
    // SIGTERM and SIGINT.
    void terminate();
    void interrupt();
    // Blocks until the program has ended, reading its pipes meanwhile. Returns at once when it never ran.
    void waitUntilExit();
    // The same, for at most the given time; false when the program still runs then.
    bool waitUntilExit(double seconds);

    // After the end: the exit status, or the number of the signal that ended the program.
    int terminationStatus() const;
    TerminationReason terminationReason() const;
    // True when the program ran to its end by itself with status 0.
    bool succeeded() const;

    // What the program has written to its pipes and not yet been taken; after waitUntilExit, everything.
    QByteArray readStandardOutput();
    QByteArray readStandardError();

private:
    void configure(QProcess& process, bool detached) const;
    // The program to start, once per task: the executable through ToolPaths, made absolute.
    std::optional<QString> programToLaunch(QString* errorDescription);

    QString executablePath_;
    QStringList arguments_;
    std::optional<QMap<QString, QString>> environment_;
    QString currentDirectoryPath_;
    Stream standardOutput_ = Stream::Inherited;
    Stream standardError_ = Stream::Inherited;
    std::unique_ptr<QProcess> process_;
    bool launched_ = false;
};

} // namespace platform
