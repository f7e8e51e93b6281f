// A signal in the real tool's first moments, as soon as its simulated desktop has begun to write its bundle folders
// into the temporary folder: the run ends as a quit does and takes the folders away again.

#include "PeerProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using testsupport::PeerProcess;

namespace {

const QString toolPath = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock");

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct EarlySignalCase {
    const char* name;
    int signal;
};

void PrintTo(const EarlySignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolEarlySignalTest : public ::testing::TestWithParam<EarlySignalCase> { };

TEST_P(ToolEarlySignalTest, EndsAsAQuitAndLeavesNothingInTheTemporaryFolder)
{
    QTemporaryDir home;
    QTemporaryDir temporary;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && temporary.isValid() && runtime.isValid());
    testsupport::PrivateBus bus;
    QProcessEnvironment environment = bus.environment();
    environment.insert("VELMO_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_TOUR", "none");
    environment.remove("VELMO_SCENE");
    environment.insert("TMPDIR", temporary.path());
    environment.insert("XDG_RUNTIME_DIR", runtime.path());

    PeerProcess tool(toolPath, {}, environment);
    ASSERT_EQ(tool.process.state(), QProcess::Running);
    // The moment the desktop's folder appears (polled, bounded).
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !entries(temporary.path()).isEmpty(); }, 10000));
    ASSERT_EQ(::kill(pid_t(tool.pid), GetParam().signal), 0);
    ASSERT_TRUE(tool.process.waitForFinished(10000));
    EXPECT_EQ(tool.process.exitStatus(), QProcess::NormalExit) << "not killed by the signal";
    EXPECT_EQ(tool.process.exitCode(), 0);
    EXPECT_EQ(entries(temporary.path()), QStringList {});
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolEarlySignalTest,
    ::testing::Values(EarlySignalCase { "sigterm", SIGTERM }, EarlySignalCase { "sigint", SIGINT },
        EarlySignalCase { "sighup", SIGHUP }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
