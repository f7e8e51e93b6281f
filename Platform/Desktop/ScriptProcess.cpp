#include "Platform/Desktop/ScriptProcess.h"

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

std::atomic<double> limit { 120.0 };
QMutex expiryLock;
std::function<bool()> expiryCheck;

// Only the first line of standard error is reported; no more than this much of it is kept.
constexpr qsizetype keptErrors = 4096;
// While a test decides when time is up, it is asked at least this often.
constexpr int checkInterval = 20;

// The application ending stops its scripts as a timeout would.
bool timeIsUp(const QDeadlineTimer& deadline)
{
    if (GlobalQueue::stopping()) {
        return true;
    }
    QMutexLocker lock(&expiryLock);
    return expiryCheck ? expiryCheck() : deadline.hasExpired();
}

bool hasExpiryCheck()
{
    QMutexLocker lock(&expiryLock);
    return bool(expiryCheck);
}

// The script as a child process leading a process group of its own, so that whatever it starts ends with it
// when it is stopped. Its output is read as it arrives and never kept beyond the caps.
class Child {
public:
    enum class End { Exited, TimedOut, TooMuchOutput };

    ~Child()
    {
        for (int fd : { in_, out_, err_, ended_ })
            if (fd >= 0)
                ::close(fd);
        if (pid_ > 0)
            stopGroup();
    }

    bool start(const QString& path, const QStringList& arguments)
    {
        int in[2] = { -1, -1 }, out[2] = { -1, -1 }, err[2] = { -1, -1 };
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            failure = QString::fromLocal8Bit(std::strerror(errno));
            for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] })
                if (fd >= 0)
                    ::close(fd);
            return false;
        }
        const QByteArray program = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        QList<QByteArray> args { program };
        for (const QString& argument : arguments)
            args << argument.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& argument : args)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0) {
            failure = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(spawned)));
            return false;
        }
        pid_ = pid;
        // Readable once the script ends, even while something it started keeps its pipes open.
        ended_ = int(::syscall(SYS_pidfd_open, pid, 0));
        for (int fd : { in_, out_, err_ })
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Feeds the input, reads both outputs and waits for the script to end, within the time limit.
    End communicate(const QByteArray& input, qint64 milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        const bool checked = hasExpiryCheck();
        qsizetype written = 0;
        if (input.isEmpty())
            closeFd(in_);
        for (;;) {
            if (overflows(out_, output, ScriptProcess::maximumOutput, false)) {
                stopGroup();
                return End::TooMuchOutput;
            }
            overflows(err_, errors, keptErrors, true);
            if (in_ >= 0)
                feed(input, written);
            if (reapIfEnded())
                break;
            if (timeIsUp(deadline)) {
                stopGroup();
                return End::TimedOut;
            }
            pollOnce(checked ? checkInterval : int(std::min<qint64>(deadline.remainingTime(), 200)));
        }
        // What the script wrote before it ended; a child it left behind may hold the pipes open.
        if (overflows(out_, output, ScriptProcess::maximumOutput, false))
            return End::TooMuchOutput;
        overflows(err_, errors, keptErrors, true);
        return End::Exited;
    }

    QString failure;
    QByteArray output;
    QByteArray errors;
    int status = 0; // the exit status; -1 for a script ended by a signal

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Reads what is there without waiting, at most a few chunks at a time, so that a writer that never stops
    // cannot hold this loop. Keeps at most keep bytes; beyond them it gives up (true) or discards the rest.
    static bool overflows(int& fd, QByteArray& into, qsizetype keep, bool discardBeyond)
    {
        char chunk[65536];
        for (int round = 0; fd >= 0 && round < 64; ++round) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                const qsizetype room = std::max<qsizetype>(0, keep - into.size());
                into.append(chunk, std::min<qsizetype>(room, n));
                if (n > room && !discardBeyond)
                    return true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                closeFd(fd);
            break;
        }
        return false;
    }

    void feed(const QByteArray& input, qsizetype& written)
    {
        // A script that stops reading must not end this process with SIGPIPE.
        sigset_t pipe, old;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &old);
        while (written < input.size()) {
            const ssize_t n = ::write(in_, input.constData() + written, size_t(input.size() - written));
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            written = input.size(); // the script closed its input
            if (errno == EPIPE) {
                const timespec now { 0, 0 };
                sigtimedwait(&pipe, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (written >= input.size())
            closeFd(in_);
    }

    bool reapIfEnded()
    {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done != pid_)
            return false;
        pid_ = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return true;
    }

    void pollOnce(int milliseconds)
    {
        const pollfd wanted[]
            = { { out_, POLLIN, 0 }, { err_, POLLIN, 0 }, { in_, POLLOUT, 0 }, { ended_, POLLIN, 0 } };
        pollfd fds[4];
        nfds_t count = 0;
        for (const pollfd& entry : wanted)
            if (entry.fd >= 0)
                fds[count++] = entry;
        // Without a way to learn of the end, look again shortly.
        ::poll(fds, count, std::max(ended_ >= 0 ? milliseconds : std::min(milliseconds, 100), 0));
    }

    // Ends the script and everything it started, and reaps the script itself.
    void stopGroup()
    {
        if (pid_ <= 0)
            return;
        ::killpg(pid_, SIGKILL);
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) { }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int ended_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
};

QString firstLine(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end)).trimmed();
}

} // namespace

double ScriptProcess::timeLimit()
{
    return limit.load();
}

void ScriptProcess::setTimeLimit(double seconds)
{
    limit.store(seconds);
}

void ScriptProcess::setExpiryCheck(std::function<bool()> check)
{
    QMutexLocker lock(&expiryLock);
    expiryCheck = std::move(check);
}

QVariantMap ScriptProcess::errorInfo(int number, const QString& message)
{
    return { { AppleScriptErrorKeys::number, qint64(number) }, { AppleScriptErrorKeys::message, message },
        { AppleScriptErrorKeys::briefMessage, message } };
}

ScriptProcess::Outcome ScriptProcess::run(const QString& scriptPath, const std::optional<AppleEventDescriptor>& event)
{
    Outcome outcome;
    QStringList arguments;
    QByteArray input;
    if (event) {
        if (const auto name = event->paramDescriptorForKeyword(AEKeywords::subroutineName)) {
            arguments << name->stringValue().value_or(QString());
        }
        const auto direct = event->paramDescriptorForKeyword(AEKeywords::directObject);
        const QVariant object = direct ? direct->toPropertyList() : QVariant(QVariantList());
        input
            = PropertyList::serialize(object.isValid() ? object : QVariant(QVariantList()), PropertyList::Format::Xml);
    }

    Child child;
    if (!child.start(scriptPath, arguments)) {
        outcome.errorInfo = errorInfo(AppleScriptErrors::systemError, child.failure);
        return outcome;
    }
    const Child::End end = child.communicate(input, qint64(timeLimit() * 1000));
    if (end == Child::End::TimedOut) {
        outcome.errorInfo = errorInfo(AppleScriptErrors::eventTimedOut, QStringLiteral("AppleEvent timed out."));
        return outcome;
    }
    if (end == Child::End::TooMuchOutput) {
        outcome.errorInfo
            = errorInfo(AppleScriptErrors::coercionFailed, QStringLiteral("The result is larger than 1 MiB."));
        return outcome;
    }
    const QByteArray& output = child.output;
    if (child.status != 0) {
        QString message = firstLine(child.errors);
        if (message.isEmpty()) {
            message = QStringLiteral("The script ended with status %1.").arg(child.status);
        }
        outcome.errorInfo = errorInfo(child.status, message);
        return outcome;
    }
    if (output.trimmed().isEmpty()) {
        outcome.result = AppleEventDescriptor::nullDescriptor();
        return outcome;
    }
    const QVariant value = PropertyList::parse(output);
    const auto result = value.isValid() ? AppleEventDescriptor::fromPropertyList(value) : std::nullopt;
    if (!result) {
        outcome.errorInfo
            = errorInfo(AppleScriptErrors::coercionFailed, QStringLiteral("The result is not a property list."));
        return outcome;
    }
    outcome.result = result;
    return outcome;
}

} // namespace platform
