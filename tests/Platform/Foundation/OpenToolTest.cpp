// The stand-in for "/usr/bin/open", run as the system runs it.

#include "Platform/Foundation/PropertyList.h"

#include "FileAppears.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString tool = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers/open");

class OpenToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        record = root + "/opened";
    }

    struct Result {
        int status = -1;
        QString errors;
    };
    Result open(const QStringList& arguments) const
    {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMO_OPEN_RECORD", record);
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        if (!process.waitForFinished(30000)) {
            return {};
        }
        return { process.exitCode(), QString::fromUtf8(process.readAllStandardError()).trimmed() };
    }
    QString recorded() const
    {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A bundle whose executable writes its process id to a marker.
    QString bundle(const QString& marker) const
    {
        const QString path = root + "/Starter.app";
        EXPECT_TRUE(QDir().mkpath(path + "/Contents/MacOS"));
        EXPECT_TRUE(platform::PropertyList::write(
            path + "/Contents/Info.plist", QVariantMap { { "CFBundleExecutable", "Starter" } }));
        QFile executable(path + "/Contents/MacOS/Starter");
        EXPECT_TRUE(executable.open(QIODevice::WriteOnly));
        executable.write("#!/bin/zsh\nprint -r -- $$ >> '" + marker.toUtf8() + "'\n");
        executable.close();
        executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    QString root;
    QString record;

private:
    QTemporaryDir dir_;
};

TEST_F(OpenToolTest, AnExistingPathIsRecorded)
{
    QFile file(root + "/a file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Result result = open({ root + "/a file.txt", root });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(recorded(), root + "/a file.txt\n" + root + "\n");
}

TEST_F(OpenToolTest, AMissingPathIsAnError)
{
    const Result result = open({ root + "/missing" });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "The file " + root + "/missing does not exist.");
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_EQ(open({ "-x", root }).status, 1);
    EXPECT_EQ(open({}).status, 1);
}

TEST_F(OpenToolTest, NewInstancesOfABundleStartDetached)
{
    const QString marker = root + "/started";
    const QString path = bundle(marker);
    EXPECT_EQ(open({ "-n", path }).status, 0);
    ASSERT_TRUE(testsupport::fileAppears(marker));
    EXPECT_TRUE(recorded().isEmpty());
    // Without -n a bundle is only opened.
    EXPECT_EQ(open({ path }).status, 0);
    EXPECT_EQ(recorded(), path + "\n");
    // -n on a folder that is no application bundle opens it.
    EXPECT_EQ(open({ "-n", root }).status, 0);
    EXPECT_EQ(recorded(), path + "\n" + root + "\n");
}

} // namespace
