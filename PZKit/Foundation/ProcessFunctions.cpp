#include "PZKit/Foundation/ProcessFunctions.h"

#include "PZKit/Foundation/PZLog.h"
#include "PZKit/Foundation/StringFunctions.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StrictUTF8.h"
#include "Platform/Foundation/Task.h"

#include <QUrl>

namespace pz {

namespace {

const QString openPath = QStringLiteral("/usr/bin/open");

void log(const QString& text, const char* function, int line)
{
    PZLog({ text }, __PZLogStyle(), QStringLiteral(__FILE__), QString::fromUtf8(function), line);
}

QString trimmed(const QString& text)
{
    const platform::CharacterSet set = platform::CharacterSet::whitespacesAndNewlines();
    return trimmingLeadingCharacters(trimmingTrailingCharacters(text, set), set);
}

// Not valid UTF-8: the empty text.
QString decoded(const QByteArray& bytes)
{
    return platform::StrictUTF8::decode(bytes).value_or(QString());
}

// An empty result is a text all the same, never a null one.
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Runs a program with its output and error on two pipes, drained while it runs; the shared part of the two
// execute functions. `commandLine` names the command in the log texts, after `kind` ("cmd", "custom cmd").
std::optional<QString> execute(const QString& executable, const QStringList& arguments, const QString& kind,
    const QString& commandLine, const char* function, int line)
{
    platform::Task task;
    task.setExecutablePath(executable);
    task.setArguments(arguments);
    task.setStandardOutput(platform::Task::Stream::Pipe);
    task.setStandardError(platform::Task::Stream::Pipe);
    QString error;
    if (!task.launch(&error)) {
        log(QStringLiteral("❌ ") + kind + QStringLiteral(" '") + commandLine + QStringLiteral("' 发生错误: ") + error,
            function, line);
        return std::nullopt;
    }
    task.waitUntilExit();
    const QString output = nonNull(trimmed(decoded(task.readStandardOutput())));
    const QString errors = trimmed(decoded(task.readStandardError()));
    // Ended by a signal is a failure, whatever number the status holds.
    if (task.succeeded()) {
        log(QStringLiteral("✅ ") + kind + QStringLiteral(" '") + commandLine + QStringLiteral("' 执行成功:\n") + output,
            function, line);
        return output;
    }
    log(QStringLiteral("❌ ") + kind + QStringLiteral(" '") + commandLine + QStringLiteral("' 执行失败: ") + errors,
        function, line);
    return std::nullopt;
}

} // namespace

void relaunchApp()
{
    const auto bundle = platform::Bundle::main();
    const QString bundlePath = bundle ? bundle->bundlePath() : QString();
    platform::Task task;
    task.setExecutablePath(openPath);
    task.setArguments({ QStringLiteral("-n"), bundlePath });
    // On its own: it must outlive this process, which ends next.
    QString error;
    if (!task.launchDetached(nullptr, &error)) {
        log(QStringLiteral("relaunchApp: ") + openPath + QStringLiteral(" run error: ") + error, "relaunchApp",
            __LINE__);
        return;
    }
    platform::Application::shared().terminate(nullptr);
}

bool OpenUrl(const QString& url)
{
    log(QStringLiteral("Open url: ") + url, "OpenUrl(_:)", __LINE__);
    if (url.isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    return platform::Workspace::shared().openURL(parsed);
}

bool OpenFilePath(const QString& path)
{
    platform::Task task;
    task.setExecutablePath(openPath);
    // open takes a leading "-" for an option; the same path from the current folder is taken as a path.
    task.setArguments({ path.startsWith(u'-') ? QStringLiteral("./") + path : path });
    task.setStandardOutput(platform::Task::Stream::Pipe);
    task.setStandardError(platform::Task::Stream::OutputPipe);
    QString error;
    if (!task.launch(&error)) {
        log(QStringLiteral("OpenFilePath: ") + path + QStringLiteral(" run error: ") + error, "OpenFilePath(_:)",
            __LINE__);
        return false;
    }
    task.waitUntilExit();
    if (task.succeeded())
        return true;
    const std::optional<QString> output = platform::StrictUTF8::decode(task.readStandardOutput());
    log(QStringLiteral("OpenFilePath: ") + path + QStringLiteral(" error: ")
            + output.value_or(QStringLiteral("Unknown")),
        "OpenFilePath(_:)", __LINE__);
    return false;
}

std::optional<QString> ExecuteCMD(const QString& command, const std::optional<QStringList>& argus)
{
    QStringList arguments { QStringLiteral("-c"), command };
    if (argus)
        arguments += *argus;
    return execute(QStringLiteral("/bin/bash"), arguments, QStringLiteral("cmd"),
        QStringLiteral("/bin/bash -c ") + command, "ExecuteCMD(_:argus:)", __LINE__);
}

std::optional<QString> ExecuteCustomCMD(const QString& path, const QStringList& argus)
{
    const QString commandLine = argus.isEmpty() ? path : path + u' ' + argus.join(u' ');
    return execute(path, argus, QStringLiteral("custom cmd"), commandLine, "ExecuteCustomCMD(_:argus:)", __LINE__);
}

} // namespace pz
