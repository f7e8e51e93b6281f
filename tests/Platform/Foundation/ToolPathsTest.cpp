#include "Platform/Foundation/ToolPaths.h"

#include "Platform/Foundation/Task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Task;
using platform::ToolPaths;

namespace {

class ToolPathsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        paths().removeAllOverrides();
        paths().setToolsDirectory(std::nullopt);
    }
    static ToolPaths& paths() { return ToolPaths::shared(); }
};

} // namespace

TEST_F(ToolPathsTest, StandInsLiveInTheToolsFolderOtherPathsRunAsTheyAre)
{
    ASSERT_TRUE(ToolPaths::standIns().contains("/usr/bin/open"));
    paths().setToolsDirectory(QString("/opt/velmo-tools"));
    EXPECT_EQ(paths().resolve("/usr/bin/open"), "/opt/velmo-tools/open");
    EXPECT_EQ(paths().resolve("/bin/zsh"), "/bin/zsh");

    paths().setOverride("/usr/bin/open", "/bin/echo");
    EXPECT_EQ(paths().resolve("/usr/bin/open"), "/bin/echo");
    paths().removeOverride("/usr/bin/open");
    EXPECT_EQ(paths().resolve("/usr/bin/open"), "/opt/velmo-tools/open");
}

TEST_F(ToolPathsTest, ByDefaultTheToolsFolderIsInsideTheMainBundle)
{
    EXPECT_TRUE(paths().toolsDirectory().endsWith("/Contents/Helpers")) << paths().toolsDirectory().toStdString();
}

TEST_F(ToolPathsTest, TasksRunWhatTheMapNames)
{
    paths().setOverride("/usr/bin/open", "/bin/echo");
    Task task;
    task.setExecutablePath("/usr/bin/open");
    task.setArguments({ "mapped" });
    task.setStandardOutput(Task::Stream::Pipe);
    ASSERT_TRUE(task.launch());
    task.waitUntilExit();
    EXPECT_EQ(task.readStandardOutput(), "mapped\n");
}

TEST_F(ToolPathsTest, AMissingStandInFailsToStartInsteadOfRunningWhatDebianHasThere)
{
    QTemporaryDir empty;
    paths().setToolsDirectory(empty.path());
    Task task;
    task.setExecutablePath("/usr/bin/open");
    QString error;
    EXPECT_FALSE(task.launch(&error));
    EXPECT_TRUE(error.contains(empty.path() + "/open")) << error.toStdString();
}
