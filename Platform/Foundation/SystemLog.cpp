#include "Platform/Foundation/SystemLog.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QFileInfo>

#include <systemd/sd-journal.h>

#include <sys/syslog.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex captureMutex;
SystemLog::Capture capture;

bool captured(const SystemLog::Entry& entry)
{
    SystemLog::Capture current;
    {
        std::lock_guard lock(captureMutex);
        current = capture;
    }
    if (!current) {
        return false;
    }
    current(entry);
    return true;
}

// One write per line keeps lines from different threads whole.
void writeLine(const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString linePrefix()
{
    const QString date
        = RunLoop::main().currentDate().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return date + u' ' + ProcessInfo::shared().processName() + u'['
        + QString::number(ProcessInfo::shared().processIdentifier()) + u':' + QString::number(qint64(gettid()))
        + QStringLiteral("] ");
}

} // namespace

QString SystemLog::nsLogLine(const QString& message)
{
    return linePrefix() + message;
}

bool SystemLog::journalAvailable()
{
    return QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
}

void SystemLog::nsLog(const QString& message)
{
    if (captured({ Entry::Sink::NSLog, {}, {}, message })) {
        return;
    }
    writeLine(nsLogLine(message));
}

void SystemLog::unifiedLog(const QString& subsystem, const QString& category, const QString& message)
{
    if (captured({ Entry::Sink::Unified, subsystem, category, message })) {
        return;
    }
    if (journalAvailable()) {
        const QByteArray text = message.toUtf8();
        const QByteArray sub = subsystem.toUtf8();
        const QByteArray cat = category.toUtf8();
        const QByteArray identifier = ProcessInfo::shared().processName().toUtf8();
        // Values go as arguments of fixed formats: a message cannot add fields of its own.
        const int result
            = sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", LOG_NOTICE, "SYSLOG_IDENTIFIER=%s",
                identifier.constData(), "SUBSYSTEM=%s", sub.constData(), "CATEGORY=%s", cat.constData(), nullptr);
        if (result >= 0) {
            return;
        }
    }
    writeLine(linePrefix() + u'[' + subsystem + u':' + category + QStringLiteral("] ") + message);
}

void SystemLog::setCapture(Capture newCapture)
{
    std::lock_guard lock(captureMutex);
    capture = std::move(newCapture);
}

} // namespace platform
