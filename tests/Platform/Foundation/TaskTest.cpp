#include "Platform/Foundation/Task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using platform::Task;

namespace {

// Runs a shell script with the given streams and waits for its end.
std::unique_ptr<Task> runShell(const QString& script, Task::Stream output = Task::Stream::Pipe,
    Task::Stream error = Task::Stream::Pipe, const QStringList& arguments = {})
{
    auto task = std::make_unique<Task>();
    task->setExecutablePath("/bin/sh");
    task->setArguments(QStringList { "-c", script, "sh" } + arguments);
    task->setStandardOutput(output);
    task->setStandardError(error);
    QString description;
    EXPECT_TRUE(task->launch(&description)) << description.toStdString();
    task->waitUntilExit();
    return task;
}

} // namespace

TEST(TaskTest, ExitStatusAndReason)
{
    const auto success = runShell("exit 0");
    EXPECT_EQ(success->terminationStatus(), 0);
    EXPECT_EQ(success->terminationReason(), Task::TerminationReason::Exit);
    EXPECT_TRUE(success->succeeded());

    const auto failure = runShell("exit 1");
    EXPECT_EQ(failure->terminationStatus(), 1);
    EXPECT_EQ(failure->terminationReason(), Task::TerminationReason::Exit);
    EXPECT_FALSE(failure->succeeded());
}

TEST(TaskTest, DeathBySignalFails)
{
    const auto killed = runShell("kill -KILL $$");
    EXPECT_EQ(killed->terminationReason(), Task::TerminationReason::UncaughtSignal);
    EXPECT_EQ(killed->terminationStatus(), SIGKILL);
    EXPECT_FALSE(killed->succeeded());

    Task task;
    task.setExecutablePath("/bin/sh");
    task.setArguments({ "-c", "exec sleep 600" });
    ASSERT_TRUE(task.launch());
    EXPECT_TRUE(task.isRunning());
    EXPECT_GT(task.processIdentifier(), 0);
    task.terminate();
    task.waitUntilExit();
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.terminationReason(), Task::TerminationReason::UncaughtSignal);
    EXPECT_EQ(task.terminationStatus(), SIGTERM);
}

TEST(TaskTest, OneMebibyteOnEachPipeAtOnce)
{
    // Both streams are written at the same time, each far beyond what a pipe holds: a reader that took one
    // to its end before the other would stall the child for ever.
    const auto task
        = runShell("head -c 1048576 /dev/zero | tr '\\0' o & head -c 1048576 /dev/zero | tr '\\0' e >&2 & wait");
    EXPECT_TRUE(task->succeeded());
    EXPECT_EQ(task->readStandardOutput(), QByteArray(1 << 20, 'o'));
    EXPECT_EQ(task->readStandardError(), QByteArray(1 << 20, 'e'));
}

TEST(TaskTest, ErrorIntoTheOutputPipeOrNowhere)
{
    const auto merged = runShell("echo out; echo err >&2", Task::Stream::Pipe, Task::Stream::OutputPipe);
    EXPECT_EQ(merged->readStandardOutput(), "out\nerr\n");
    EXPECT_TRUE(merged->readStandardError().isEmpty());

    const auto discarded = runShell("echo out; echo err >&2", Task::Stream::Pipe, Task::Stream::NullDevice);
    EXPECT_EQ(discarded->readStandardOutput(), "out\n");
    EXPECT_TRUE(discarded->readStandardError().isEmpty());

    const auto errorOnly = runShell("echo out; echo err >&2", Task::Stream::NullDevice, Task::Stream::Pipe);
    EXPECT_TRUE(errorOnly->readStandardOutput().isEmpty());
    EXPECT_EQ(errorOnly->readStandardError(), "err\n");
}

TEST(TaskTest, ArgumentsReachTheProgramUntouched)
{
    const QString argument = "a 'b' \"c\"; echo ran $(id) `id` * \\";
    const auto task = runShell("printf '%s' \"$1\"", Task::Stream::Pipe, Task::Stream::Pipe, { argument });
    EXPECT_EQ(QString::fromUtf8(task->readStandardOutput()), argument);
}

TEST(TaskTest, StandardInputIsTheNullDevice)
{
    const auto task = runShell("cat; echo end");
    EXPECT_TRUE(task->succeeded());
    EXPECT_EQ(task->readStandardOutput(), "end\n");
}

TEST(TaskTest, EnvironmentInheritedOrReplacedAndTheCurrentFolder)
{
    qputenv("VELMO_TASK_TEST", "inherited");
    const auto inherited = runShell("printf '%s' \"$VELMO_TASK_TEST\"");
    EXPECT_EQ(inherited->readStandardOutput(), "inherited");
    qunsetenv("VELMO_TASK_TEST");

    QTemporaryDir dir;
    Task replaced;
    replaced.setExecutablePath("/bin/sh");
    replaced.setArguments({ "-c", "printf '%s|%s|%s' \"$ONLY\" \"$HOME\" \"$(pwd -P)\"" });
    replaced.setEnvironment(QMap<QString, QString> { { "ONLY", "this" } });
    replaced.setCurrentDirectoryPath(dir.path());
    replaced.setStandardOutput(Task::Stream::Pipe);
    ASSERT_TRUE(replaced.launch());
    replaced.waitUntilExit();
    EXPECT_EQ(QString::fromUtf8(replaced.readStandardOutput()), "this||" + QDir(dir.path()).canonicalPath());
}

TEST(TaskTest, AMissingExecutableFailsToStartWithADescription)
{
    Task task;
    task.setExecutablePath("/nonexistent/velmo-program");
    QString description;
    EXPECT_FALSE(task.launch(&description));
    EXPECT_TRUE(description.contains("/nonexistent/velmo-program")) << description.toStdString();
    EXPECT_FALSE(task.isRunning());
    task.waitUntilExit(); // returns at once
    EXPECT_FALSE(task.succeeded());
    EXPECT_NE(task.terminationStatus(), 0);

    // A bare name is a path from the current folder, never a look-up in $PATH.
    Task byName;
    byName.setExecutablePath("sh");
    byName.setCurrentDirectoryPath("/");
    EXPECT_FALSE(byName.launch());

    Task twice;
    twice.setExecutablePath("/bin/true");
    ASSERT_TRUE(twice.launch());
    EXPECT_FALSE(twice.launch(&description));
    twice.waitUntilExit();
}

TEST(TaskTest, DetachedLaunch)
{
    QTemporaryDir dir;
    Task missing;
    missing.setExecutablePath(dir.filePath("missing"));
    QString description;
    EXPECT_FALSE(missing.launchDetached(nullptr, &description));
    EXPECT_FALSE(description.isEmpty());

    Task detached;
    detached.setExecutablePath("/bin/true");
    qint64 pid = 0;
    EXPECT_TRUE(detached.launchDetached(&pid));
    EXPECT_GT(pid, 0);
}

TEST(TaskTest, DestroyingARunningTaskEndsItsProgram)
{
    qint64 pid = 0;
    {
        Task task;
        task.setExecutablePath("/bin/sh");
        task.setArguments({ "-c", "exec sleep 600" });
        ASSERT_TRUE(task.launch());
        pid = task.processIdentifier();
    }
    // Killed and reaped: no process with that id is left (ids are not reused this quickly).
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
}
