// The kit's process functions with real child processes.

#include "PZKit/Foundation/ProcessFunctions.h"
#include "PZKit/Foundation/PZLog.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/ToolPaths.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include "FileAppears.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using platform::SystemLog;

namespace {

class ProcessFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).canonicalFilePath();
        SystemLog::setCapture([this](const SystemLog::Entry& entry) { logs.push_back(entry.message); });
        pz::setLogEnabled(true);
        platform::ToolPaths::shared().setToolsDirectory(QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers"));
        savedRecord = qgetenv("VELMO_OPEN_RECORD");
        qputenv("VELMO_OPEN_RECORD", (root + "/opened").toUtf8());
        savedBundle = platform::Bundle::main();
        platform::Application::setTerminateHook([this] { ++terminations; });
    }
    void TearDown() override
    {
        platform::Application::setTerminateHook({});
        platform::Bundle::setMain(savedBundle);
        qputenv("VELMO_OPEN_RECORD", savedRecord);
        platform::ToolPaths::shared().removeAllOverrides();
        platform::ToolPaths::shared().setToolsDirectory(std::nullopt);
        pz::setLogEnabled(false);
        SystemLog::setCapture({});
    }

    QString only()
    {
        EXPECT_EQ(logs.size(), 1u);
        const QString line = logs.empty() ? QString() : logs.back();
        logs.clear();
        return line;
    }
    QString recorded() const
    {
        QFile file(root + "/opened");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString makeFile(const QString& name) const
    {
        QFile file(root + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }
    QTemporaryDir dir;
    QString root;
    std::vector<QString> logs;
    QByteArray savedRecord;
    std::shared_ptr<platform::Bundle> savedBundle;
    int terminations = 0;
};

TEST_F(ProcessFunctionsTest, ExecuteCMDStatusAndLogLines)
{
    struct Case {
        QString command;
        std::optional<QString> result;
        QString log;
    };
    const std::vector<Case> cases {
        { "echo hello", QString("hello"), "✅ cmd '/bin/bash -c echo hello' 执行成功:\nhello" },
        { "printf '  two\\nlines \\n\\n'", QString("two\nlines"),
            "✅ cmd '/bin/bash -c printf '  two\\nlines \\n\\n'' 执行成功:\ntwo\nlines" },
        { "echo out; echo oops >&2; exit 1", std::nullopt,
            "❌ cmd '/bin/bash -c echo out; echo oops >&2; exit 1' 执行失败: oops" },
        // Death by a signal fails, though no status was given.
        { "kill -KILL $$", std::nullopt, "❌ cmd '/bin/bash -c kill -KILL $$' 执行失败: " },
        // Not UTF-8: empty text, not none.
        { "printf '\\377\\376'", QString(""), "✅ cmd '/bin/bash -c printf '\\377\\376'' 执行成功:\n" },
        // Standard input is the null device: cat ends at once.
        { "cat", QString(""), "✅ cmd '/bin/bash -c cat' 执行成功:\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const auto result = pz::ExecuteCMD(c.command);
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (result) {
            EXPECT_FALSE(result->isNull());
            EXPECT_EQ(*result, *c.result);
        }
        EXPECT_EQ(only(), c.log);
    }
}

TEST_F(ProcessFunctionsTest, FurtherArgumentsReachTheShellUntouched)
{
    const QString tricky = QStringLiteral("a 'b' \"c\"; echo injected $(id) `x`");
    const auto result = pz::ExecuteCMD(QStringLiteral("printf '%s|%s' \"$0\" \"$1\""), QStringList { "name", tricky });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "name|" + tricky);
    // The log names the command only.
    EXPECT_EQ(only(), "✅ cmd '/bin/bash -c printf '%s|%s' \"$0\" \"$1\"' 执行成功:\nname|" + tricky);
}

TEST_F(ProcessFunctionsTest, BothPipesAreReadWhileTheCommandRuns)
{
    // A mebibyte on each pipe at once: neither may fill and stall the other.
    const QString command = QStringLiteral(
        "head -c 1048576 /dev/zero | tr '\\0' a & head -c 1048576 /dev/zero | tr '\\0' b >&2 & wait; exit %1");
    const auto result = pz::ExecuteCMD(command.arg(0));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QString(1048576, u'a'));
    logs.clear();
    EXPECT_FALSE(pz::ExecuteCMD(command.arg(3)).has_value());
    const QString failure = only();
    EXPECT_TRUE(failure.endsWith("执行失败: " + QString(1048576, u'b')));
}

TEST_F(ProcessFunctionsTest, ExecuteCustomCMDTakesExactlyTheArguments)
{
    const QStringList arguments { "%s|", "a b", "", "c\"d;e", "$HOME" };
    const auto result = pz::ExecuteCustomCMD(QStringLiteral("/usr/bin/printf"), arguments);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "a b||c\"d;e|$HOME|");
    EXPECT_EQ(only(), "✅ custom cmd '/usr/bin/printf %s| a b  c\"d;e $HOME' 执行成功:\na b||c\"d;e|$HOME|");

    EXPECT_FALSE(pz::ExecuteCustomCMD(QStringLiteral("/bin/sh"), { "-c", "echo bad >&2; exit 2" }).has_value());
    EXPECT_EQ(only(), "❌ custom cmd '/bin/sh -c echo bad >&2; exit 2' 执行失败: bad");

    EXPECT_EQ(pz::ExecuteCustomCMD(QStringLiteral("/bin/true"), {}), QString(""));
    EXPECT_EQ(only(), "✅ custom cmd '/bin/true' 执行成功:\n");
}

TEST_F(ProcessFunctionsTest, AMissingExecutableLogsTheStartFailure)
{
    const QString missing = root + "/no-such-tool";
    EXPECT_FALSE(pz::ExecuteCustomCMD(missing, { "x" }).has_value());
    const QString line = only();
    EXPECT_TRUE(line.startsWith("❌ custom cmd '" + missing + " x' 发生错误: ")) << line.toStdString();
    EXPECT_GT(line.size(), QString("❌ custom cmd '" + missing + " x' 发生错误: ").size()) << "with a description";
}

TEST_F(ProcessFunctionsTest, OpenUrl)
{
    platform::sim::SimulatedDesktop desktop;
    desktop.setSessionBusApplicationsEnabled(false);
    desktop.install();
    EXPECT_FALSE(pz::OpenUrl(QString()));
    EXPECT_EQ(only(), "Open url: ");
    EXPECT_FALSE(pz::OpenUrl(QStringLiteral("http://exa mple.com")));
    EXPECT_EQ(only(), "Open url: http://exa mple.com");
    EXPECT_TRUE(desktop.openedURLs().isEmpty());
    EXPECT_TRUE(pz::OpenUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_EQ(only(), "Open url: https://example.com/a?b=1");
    EXPECT_EQ(desktop.openedURLs(), QList<QUrl> { QUrl("https://example.com/a?b=1") });
}

TEST_F(ProcessFunctionsTest, OpenFilePath)
{
    const QString file = makeFile("report 1.txt");
    EXPECT_TRUE(pz::OpenFilePath(file));
    EXPECT_TRUE(logs.empty()) << "nothing is logged on success";
    EXPECT_EQ(recorded(), file + "\n");

    const QString missing = root + "/missing.txt";
    EXPECT_FALSE(pz::OpenFilePath(missing));
    EXPECT_EQ(only(), "OpenFilePath: " + missing + " error: The file " + missing + " does not exist.\n");

    // A leading "-" is a path, never an option; the log names it as given.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_FALSE(pz::OpenFilePath(QStringLiteral("-f")));
    EXPECT_EQ(only(), "OpenFilePath: -f error: The file " + root + "/-f does not exist.\n");
    makeFile("-f");
    EXPECT_TRUE(pz::OpenFilePath(QStringLiteral("-f")));
    QDir::setCurrent(saved);
    EXPECT_EQ(recorded(), file + "\n" + root + "/-f\n");

    // open itself missing.
    platform::ToolPaths::shared().setOverride("/usr/bin/open", root + "/no-open");
    EXPECT_FALSE(pz::OpenFilePath(file));
    const QString line = only();
    EXPECT_TRUE(line.startsWith("OpenFilePath: " + file + " run error: ")) << line.toStdString();
}

TEST_F(ProcessFunctionsTest, RelaunchStartsANewInstanceAndTerminates)
{
    const QString bundle = root + "/Relaunch.app";
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
    ASSERT_TRUE(platform::PropertyList::write(
        bundle + "/Contents/Info.plist", QVariantMap { { "CFBundleExecutable", "Relaunch" } }));
    const QString marker = root + "/started";
    QFile executable(bundle + "/Contents/MacOS/Relaunch");
    ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
    executable.write("#!/bin/sh\necho $$ > '" + marker.toUtf8() + "'\n");
    executable.close();
    executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner);
    platform::Bundle::setMain(platform::Bundle::forExecutable(bundle + "/Contents/MacOS/Relaunch"));

    pz::relaunchApp();
    EXPECT_EQ(terminations, 1) << "without waiting for the new instance";
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(testsupport::fileAppears(marker));

    // Without the open program: logged, and the application keeps running.
    platform::ToolPaths::shared().setOverride("/usr/bin/open", root + "/no-open");
    pz::relaunchApp();
    EXPECT_EQ(terminations, 1);
    const QString line = only();
    EXPECT_TRUE(line.startsWith("relaunchApp: /usr/bin/open run error: ")) << line.toStdString();
}

} // namespace
