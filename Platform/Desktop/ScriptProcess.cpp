#include "Platform/Desktop/ScriptProcess.h"

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

namespace platform {

namespace {

std::atomic<double> limit { 120.0 };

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

    QProcess process;
    process.setProgram(scriptPath);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(scriptPath).absolutePath());
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(10000)) {
        outcome.errorInfo = errorInfo(AppleScriptErrors::systemError, process.errorString());
        return outcome;
    }
    process.write(input);
    process.closeWriteChannel();

    const QDeadlineTimer deadline(qint64(timeLimit() * 1000));
    QByteArray output;
    QByteArray errors;
    // Only the first line of standard error is reported; keep no more than a little of it.
    auto readErrors = [&] {
        const QByteArray more = process.readAllStandardError();
        if (errors.size() < 4096) {
            errors += more.left(4096 - errors.size());
        }
    };
    bool tooLong = false;
    bool tooMuch = false;
    while (process.state() != QProcess::NotRunning) {
        // The application ending stops its scripts as a timeout would.
        if (deadline.hasExpired() || GlobalQueue::stopping()) {
            tooLong = true;
            break;
        }
        process.waitForFinished(int(std::min<qint64>(deadline.remainingTime(), 200)));
        output += process.readAllStandardOutput();
        readErrors();
        if (output.size() > maximumOutput) {
            tooMuch = true;
            break;
        }
    }
    if (tooLong || tooMuch) {
        process.kill();
        process.waitForFinished(5000);
        outcome.errorInfo = tooLong
            ? errorInfo(AppleScriptErrors::eventTimedOut, QStringLiteral("AppleEvent timed out."))
            : errorInfo(AppleScriptErrors::coercionFailed, QStringLiteral("The result is larger than 1 MiB."));
        return outcome;
    }
    output += process.readAllStandardOutput();
    readErrors();
    if (output.size() > maximumOutput) {
        outcome.errorInfo
            = errorInfo(AppleScriptErrors::coercionFailed, QStringLiteral("The result is larger than 1 MiB."));
        return outcome;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        QString message = firstLine(errors);
        if (message.isEmpty()) {
            message = QStringLiteral("The script ended with status %1.").arg(status);
        }
        outcome.errorInfo = errorInfo(status, message);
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
