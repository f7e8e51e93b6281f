#include "Platform/Foundation/Task.h"

#include "Platform/Foundation/ToolPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <signal.h>

namespace platform {

Task::Task() = default;

Task::~Task()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(-1);
    }
}

void Task::setExecutablePath(const QString& path)
{
    executablePath_ = path;
}

std::optional<QString> Task::programToLaunch(QString* errorDescription)
{
    if (launched_) {
        if (errorDescription)
            *errorDescription = QStringLiteral("The task was already launched.");
        return std::nullopt;
    }
    launched_ = true;
    const QString resolved = ToolPaths::shared().resolve(executablePath_);
    if (resolved.isEmpty()) {
        if (errorDescription)
            *errorDescription = QStringLiteral("No executable path was given.");
        return std::nullopt;
    }
    // A path, never a name to look up in $PATH: relative paths start from the task's folder.
    if (QDir::isAbsolutePath(resolved))
        return resolved;
    const QString base = currentDirectoryPath_.isEmpty() ? QDir::currentPath() : currentDirectoryPath_;
    return QDir(base).absoluteFilePath(resolved);
}

void Task::configure(QProcess& process, bool detached) const
{
    process.setArguments(arguments_);
    QProcessEnvironment environment = environment_ ? QProcessEnvironment() : QProcessEnvironment::systemEnvironment();
    if (environment_) {
        for (auto it = environment_->cbegin(); it != environment_->cend(); ++it)
            environment.insert(it.key(), it.value());
    }
    // A shell the child starts finds the platform's programs by name too ("defaults"), before Debian's own.
    const QString tools = ToolPaths::shared().toolsDirectory();
    if (!tools.isEmpty()) {
        const QString path = environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + path);
    }
    process.setProcessEnvironment(environment);
    if (!currentDirectoryPath_.isEmpty())
        process.setWorkingDirectory(currentDirectoryPath_);
    process.setStandardInputFile(QProcess::nullDevice());

    Stream output = standardOutput_ == Stream::OutputPipe ? Stream::Pipe : standardOutput_;
    Stream error = standardError_ == Stream::OutputPipe ? output : standardError_;
    if (detached) {
        // Nobody reads a detached program's pipes.
        if (output == Stream::Pipe)
            output = Stream::NullDevice;
        if (error == Stream::Pipe)
            error = Stream::NullDevice;
    }
    const bool merged = !detached && standardError_ == Stream::OutputPipe && output == Stream::Pipe;
    if (merged) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    } else if (output == Stream::Inherited && error == Stream::Inherited) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    } else if (output == Stream::Inherited) {
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    } else if (error == Stream::Inherited) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    if (output == Stream::NullDevice)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (error == Stream::NullDevice)
        process.setStandardErrorFile(QProcess::nullDevice());
}

bool Task::launch(QString* errorDescription)
{
    const auto program = programToLaunch(errorDescription);
    if (!program)
        return false;
    process_ = std::make_unique<QProcess>();
    configure(*process_, false);
    process_->setProgram(*program);
    process_->start(QIODevice::ReadOnly);
    if (!process_->waitForStarted(-1)) {
        if (errorDescription)
            *errorDescription = QStringLiteral("%1: %2").arg(*program, process_->errorString());
        process_.reset();
        return false;
    }
    return true;
}

bool Task::launchDetached(qint64* processIdentifier, QString* errorDescription)
{
    const auto program = programToLaunch(errorDescription);
    if (!program)
        return false;
    QProcess process;
    configure(process, true);
    process.setProgram(*program);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (errorDescription)
            *errorDescription = QStringLiteral("%1: %2").arg(*program, process.errorString());
        return false;
    }
    if (processIdentifier)
        *processIdentifier = pid;
    return true;
}

bool Task::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 Task::processIdentifier() const
{
    return process_ ? process_->processId() : 0;
}

void Task::terminate()
{
    if (isRunning())
        process_->terminate();
}

void Task::interrupt()
{
    if (isRunning())
        ::kill(pid_t(process_->processId()), SIGINT);
}

void Task::waitUntilExit()
{
    // waitForFinished reads both pipes while it waits; it gives up only on a read error, after which waiting
    // again would spin.
    while (isRunning()) {
        if (!process_->waitForFinished(-1))
            break;
    }
}

bool Task::waitUntilExit(double seconds)
{
    const QDeadlineTimer deadline(qint64(std::max(0.0, seconds) * 1000.0));
    while (isRunning() && !deadline.hasExpired()) {
        if (!process_->waitForFinished(int(std::max<qint64>(1, deadline.remainingTime()))) && !deadline.hasExpired())
            break;
    }
    return !isRunning();
}

int Task::terminationStatus() const
{
    if (!process_ || isRunning())
        return -1;
    return process_->exitCode();
}

Task::TerminationReason Task::terminationReason() const
{
    if (process_ && !isRunning() && process_->exitStatus() == QProcess::CrashExit)
        return TerminationReason::UncaughtSignal;
    return TerminationReason::Exit;
}

bool Task::succeeded() const
{
    return process_ && !isRunning() && process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

QByteArray Task::readStandardOutput()
{
    return process_ ? process_->readAllStandardOutput() : QByteArray();
}

QByteArray Task::readStandardError()
{
    // With one pipe for both there is nothing apart to read.
    if (!process_ || process_->processChannelMode() == QProcess::MergedChannels)
        return QByteArray();
    return process_->readAllStandardError();
}

} // namespace platform
