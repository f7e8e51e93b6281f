// A script still running when its application ends is stopped, and the process ends at once instead of
// waiting for the script.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

TEST(ScriptAtExitTest, TheApplicationsEndStopsItsScript)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("slow.scpt"));
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QProcess tool;
    tool.setProgram(QStringLiteral(VELMO_TEST_HELPER_DIR "/script-at-exit"));
    tool.setArguments({ script });
    // No pointer tour: it would leave its screenshots in the temporary folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMO_TOUR"), QStringLiteral("none"));
    tool.setProcessEnvironment(environment);
    tool.start();
    ASSERT_TRUE(tool.waitForStarted(10000));
    ASSERT_TRUE(tool.waitForReadyRead(10000));
    ASSERT_EQ(tool.readLine().trimmed(), "ready");
    // The script has started once it wrote its process id.
    QByteArray pid;
    for (int i = 0; i < 200 && pid.isEmpty(); ++i) {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            pid = file.readAll().trimmed();
        if (pid.isEmpty())
            tool.waitForReadyRead(50); // bounded wait for the child, not a timed expectation
    }
    ASSERT_FALSE(pid.isEmpty()) << "the script never ran";

    tool.write("quit\n");
    // The process ends well before the script would (60 s).
    ASSERT_TRUE(tool.waitForFinished(20000)) << "the script held the process up";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    // The run returned, stopped, before the process ended.
    EXPECT_TRUE(tool.readAllStandardOutput().contains("script ended"));
    // The script's process is gone (killed and reaped).
    errno = 0;
    EXPECT_EQ(::kill(pid.toInt(), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
