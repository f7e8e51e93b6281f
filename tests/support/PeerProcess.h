#pragma once

// Test help for work with other processes: a peer started with piped input and output, read line by line
// with a bounded wait, and a bounded pump of bus traffic into the main queue.

#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace testsupport {

// Bus traffic arrives through Qt's event loop in real time: poll it, bounded, running the main queue as well.
template <typename Done> bool pumpUntil(Done done, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::RunLoop::main().runUntilIdle();
    }
    return done();
}

class PeerProcess {
public:
    // Its standard error goes to the test's own unless the channels are kept apart.
    PeerProcess(const QString& program, const QStringList& arguments = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(channels);
        process.start(program, arguments);
        process.waitForStarted(5000);
        pid = process.processId();
    }
    ~PeerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(1000);
            }
        }
    }

    void send(const QByteArray& line) { process.write(line + '\n'); }

    // Waits for an output line containing the text; every line read is kept in `lines`.
    bool waitForLine(const QString& text, int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        for (;;) {
            while (process.canReadLine()) {
                lines << QString::fromUtf8(process.readLine()).trimmed();
                if (lines.last().contains(text)) {
                    return true;
                }
            }
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
        }
    }

    QProcess process;
    qint64 pid = 0;
    QStringList lines;
};

// A session bus of one test's own, so that well-known names do not collide with tests running beside it.
class PrivateBus {
public:
    PrivateBus()
        : daemon_("dbus-daemon", { "--session", "--nofork", "--print-address=1" })
    {
        if (daemon_.waitForLine("unix:")) {
            address = daemon_.lines.last();
        }
    }
    ~PrivateBus()
    {
        daemon_.process.terminate();
        daemon_.process.waitForFinished(3000);
    }

    // This environment with the bus as the session bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        return env;
    }

    QString address;

private:
    PeerProcess daemon_;
};

} // namespace testsupport
