#pragma once

// Small application bundles of a test's own, signed through the signing stand-in as a developer would, under test
// authorities the stand-in is told to trust (its trust store: a folder of the test's own).

#include "TestSigningIdentity.h"

#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

class SigningFixture : public ::testing::Test {
protected:
    static inline const QString helpers = QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers");

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        trustFolder = root + "/trusted";
        qputenv("VELMO_CODESIGN_ROOTS", trustFolder.toUtf8());
    }
    void TearDown() override { qunsetenv("VELMO_CODESIGN_ROOTS"); }

    // Info.plist, an executable and a string table.
    QString bundle(const QString& name) const
    {
        const QString path = root + "/" + name + ".app";
        EXPECT_TRUE(QDir().mkpath(path + "/Contents/MacOS"));
        EXPECT_TRUE(QDir().mkpath(path + "/Contents/Resources/en.lproj"));
        EXPECT_TRUE(platform::PropertyList::write(path + "/Contents/Info.plist",
            QVariantMap { { "CFBundleIdentifier", "com.example." + name }, { "CFBundleExecutable", name } }));
        QFile executable(path + "/Contents/MacOS/" + name);
        EXPECT_TRUE(executable.open(QIODevice::WriteOnly));
        executable.write("#!/bin/sh\nexit 0\n");
        QFile strings(path + "/Contents/Resources/en.lproj/Localizable.strings");
        EXPECT_TRUE(strings.open(QIODevice::WriteOnly));
        strings.write("\"a\" = \"b\";\n");
        return path;
    }

    struct Run {
        int status = -1;
        QStringList lines;
    };
    // The stand-in's exit status and its lines on standard error.
    static Run codesign(const QStringList& arguments, const QString& workingDirectory = {})
    {
        QProcess process;
        process.setWorkingDirectory(workingDirectory);
        process.start(helpers + "/codesign", arguments);
        Run run;
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) {
            run.status = process.exitCode();
        }
        run.lines = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return run;
    }

    // Ad hoc without names; else under a chain whose root the stand-in trusts unless told otherwise.
    bool sign(const QString& path, const QStringList& rootToLeaf, const QString& team = {}, bool trusted = true,
        TestSigningIdentity::Validity leafValidity = {}) const
    {
        QString identity = "-";
        if (!rootToLeaf.isEmpty()) {
            identity = root + "/identity-" + QFileInfo(path).completeBaseName() + ".pem";
            if (!TestSigningIdentity::write(
                    identity, rootToLeaf, team, trusted ? trustFolder : QString(), leafValidity)) {
                return false;
            }
        }
        return codesign({ "-f", "-s", identity, path }).status == 0;
    }

    QString root;
    QString trustFolder;

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
