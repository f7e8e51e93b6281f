// One run of the real tool, as the user starts it: on a scene of its own, through the built-in tour, to the end
// the session asks for (SIGTERM, as at logout or from the run script).

#include "PeerProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;

namespace {

const QString standinPath = QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin");
const QString toolPath = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock");

// Two running applications in the Dock: one of its own, and one that carries the tool's own identifier.
const char scene[] = R"({
  "screens": [{ "frame": [0, 0, 1440, 900], "backingScale": 1, "builtIn": true, "displayID": 1 }],
  "dock": { "orientation": "bottom", "items": [
    { "kind": "application", "bundleIdentifier": "com.example.plain" },
    { "kind": "application", "bundleIdentifier": "cn.zerbast71.Velmo.DockPreview" } ] },
  "applications": [
    { "bundleIdentifier": "com.example.plain", "name": "Plain", "windows": [
      { "title": "Plain 1", "frame": [100, 100, 600, 400] }, { "title": "Plain 2", "frame": [200, 150, 600, 400] } ] },
    { "bundleIdentifier": "cn.zerbast71.Velmo.DockPreview", "name": "Twin", "windows": [
      { "title": "Twin 1", "frame": [300, 200, 600, 400] } ] } ]
})";

TEST(ToolRun, ShowsPreviewsOfOthersOnlyAndLeavesNothingInTheTemporaryFolder)
{
    QTemporaryDir home;
    QTemporaryDir temporary;
    QTemporaryDir output;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && temporary.isValid() && output.isValid() && runtime.isValid());
    const QString scenePath = home.filePath("scene.json");
    QFile file(scenePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scene);
    file.close();

    testsupport::PrivateBus bus;
    QProcessEnvironment environment = bus.environment();
    environment.insert("VELMO_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_SCENE", scenePath);
    environment.insert("VELMO_TOUR", "builtin");
    environment.insert("VELMO_OUTPUT", output.path());
    environment.insert("TMPDIR", temporary.path());
    // Qt keeps a runtime folder of its own there when it finds none.
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    PeerProcess standin(standinPath, {}, environment);
    ASSERT_TRUE(standin.waitForLine("ready"));
    PeerProcess tool(toolPath, {}, environment);
    ASSERT_TRUE(tool.waitForLine("tour: finished", 60000)) << tool.lines.join('\n').toStdString();
    ASSERT_EQ(tool.process.state(), QProcess::Running);
    tool.process.terminate();
    ASSERT_TRUE(tool.process.waitForFinished(10000));
    EXPECT_EQ(tool.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.process.exitCode(), 0);

    QFile trace(QDir(output.path()).filePath("trace.jsonl"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QMap<QString, QStringList> kinds;
    for (const QByteArray& line : trace.readAll().trimmed().split('\n')) {
        const QJsonObject step = QJsonDocument::fromJson(line).object();
        QStringList& list = kinds[step.value("name").toString()];
        for (const QJsonValue& window : step.value("windows").toArray())
            list.append(window.toObject().value("kind").toString());
    }
    EXPECT_TRUE(kinds.value("Plain").contains("DockWindow")) << kinds.value("Plain").join(',').toStdString();
    ASSERT_TRUE(kinds.contains("Twin"));
    EXPECT_FALSE(kinds.value("Twin").contains("DockWindow"));

    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {});
}

} // namespace
