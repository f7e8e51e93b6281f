#pragma once

// A bounded wait for another process to write a file (a program started detached, a new instance of an
// application): the Qt loop keeps running meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QString>
#include <QThread>

namespace testsupport {

// True once the file exists and is not empty; false when the time runs out first.
inline bool fileAppears(const QString& path, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (QFileInfo(path).size() == 0 && !deadline.hasExpired()) {
        QThread::yieldCurrentThread();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return QFileInfo(path).size() > 0;
}

} // namespace testsupport
