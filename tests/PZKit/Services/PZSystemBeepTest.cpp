/*
 * Tests PZSystemBeep against the fixture's simulated alert volume and event loop. Each test builds
 * a fresh object through make(), and that object reads the volume when it is built. Refreshes run
 * a shell that calls a "defaults" command. scriptDefaults writes that command as a script in a
 * temporary directory that ToolPaths points at, so a test sets its output, error text and exit
 * status and can read back the arguments of every run.
 */
#include "PZKit/Services/PZSystemBeep.h"

#include "Platform/Foundation/ToolPaths.h"
#include "Platform/Foundation/UserDefaults.h"

#include "CapturedOutput.h"
#include "KeysFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using pz::PZSystemBeep;
using testsupport::stdoutOf;

const QString volumeKey = QStringLiteral("com.apple.sound.beep.volume");

class PZSystemBeepTest : public testsupport::KeysFixture {
protected:
    // Sets the volume to 0.75 and drains the loop before any test calls make(), so every object
    // starts by reading 0.75.
    void SetUp() override
    {
        KeysFixture::SetUp();
        ASSERT_TRUE(tools.isValid());
        platform::ToolPaths::shared().setToolsDirectory(tools.path());
        volume().userSetsAlertVolume(0.75f);
        loop().runUntilIdle();
    }
    void TearDown() override
    {
        // Destroys the beep object before the paths, the global volume key and the fixture go
        // away, so it never outlives what it was built against.
        beep.reset();
        platform::ToolPaths::shared().setToolsDirectory(std::nullopt);
        platform::ToolPaths::shared().removeAllOverrides();
        platform::UserDefaults::global().removeObjectForKey(volumeKey);
        platform::UserDefaults::global().synchronize();
        KeysFixture::TearDown();
    }

    // A "defaults" of the test's own, first on the shell's PATH: it notes each run and answers as told.
    void scriptDefaults(const QByteArray& output, int status = 0, const QByteArray& error = {})
    {
        QFile script(tools.path() + QStringLiteral("/defaults"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script appends its arguments as one line to runs, then prints the output and error
        // text exactly, with no added newline. Both are placed in single quotes, so a case's text
        // must not contain a single quote.
        script.write("#!/bin/sh\necho \"$*\" >> '" + tools.path().toUtf8() + "/runs'\nprintf '%s' '" + output
            + "'\nprintf '%s' '" + error + "' >&2\nexit " + QByteArray::number(status) + "\n");
        script.close();
        // The owner needs execute permission, or the shell cannot run the script as a command.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList runs() const
    {
        QFile file(tools.path() + QStringLiteral("/runs"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing runs file means no run yet, which gives an empty list. SkipEmptyParts drops
        // the empty piece after the last newline.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    PZSystemBeep& make()
    {
        // The assignment builds the new object before it destroys the old one. The reference
        // returned stays valid until the next make() or TearDown.
        beep = std::make_unique<PZSystemBeep>();
        return *beep;
    }

    QTemporaryDir tools;
    std::unique_ptr<PZSystemBeep> beep;
};

TEST_F(PZSystemBeepTest, MuteIsNearlySilentAndRestoreGoesBack)
{
    PZSystemBeep& b = make();
    // Pins the property constant's value.
    EXPECT_EQ(b.kAudioServicesPropertySystemAlertVolume, 0x7373766Cu);
    EXPECT_FLOAT_EQ(b.beepVolumeValue, 0.75f);
    b.muteAlertVolume();
    // Muting sets a small nonzero level, 0.001, rather than zero. Restoring writes back the 0.75
    // read at construction.
    EXPECT_NEAR(b.currentAlertVolume(), 0.001f, 1e-7);
    b.restoreAlertVolume();
    EXPECT_FLOAT_EQ(b.currentAlertVolume(), 0.75f);
    b.setAlertVolume(0.2f);
    EXPECT_FLOAT_EQ(volume().volume(), 0.2f);
}

TEST_F(PZSystemBeepTest, FailedReadGivesNaNAndRestoreWritesNothing)
{
    // With the read failing (status -50) at construction, the object prints the status and keeps
    // NaN. Restore then writes nothing, and neither does setting infinity, so the set count and
    // the 0.75 stay.
    volume().setReadFailure(-50);
    std::string out = stdoutOf([&] { make(); });
    EXPECT_EQ(out, "Error getting alert volume: -50\n");
    EXPECT_TRUE(std::isnan(beep->beepVolumeValue));
    const int sets = volume().setCount();
    beep->restoreAlertVolume();
    beep->setAlertVolume(std::numeric_limits<float>::infinity());
    EXPECT_EQ(volume().setCount(), sets);
    EXPECT_FLOAT_EQ(volume().volume(), 0.75f);
}

TEST_F(PZSystemBeepTest, ABurstOfChangesReadsOnceHalfASecondAfterTheLast)
{
    scriptDefaults("0.5\n");
    PZSystemBeep& b = make();
    // The changes come at 0, 0.1 and 0.2 s, and the loop ends at 0.3 s. Advancing 0.39 reaches
    // 0.69 s, still under 0.2 + 0.5. The next 0.02 reaches 0.71 s, and that fires the single read.
    for (int i = 0; i < 3; ++i) {
        volume().userSetsAlertVolume(0.5f);
        advance(0.1);
    }
    // The third change arrived at 0.2 s.
    advance(0.39);
    EXPECT_TRUE(runs().isEmpty());
    stdoutOf([&] { advance(0.02); });
    EXPECT_EQ(runs(), QStringList({ "read -g com.apple.sound.beep.volume" }));
    EXPECT_FLOAT_EQ(b.beepVolumeValue, 0.5f);
    // Two more seconds bring no second run: a burst leads to one read.
    advance(2.0);
    EXPECT_EQ(runs().size(), 1);
}

TEST_F(PZSystemBeepTest, OutputsOfDefaults)
{
    // Each case runs alertVolumeChanged once and checks the printed line and the value. Only
    // output that parses completely, once trimmed, as a finite number replaces the value ("  .25e1
    // \n" gives 2.5). Empty text, letters, trailing characters, nan, inf and a nonzero exit all
    // keep the seeded 0.125.
    struct Case {
        QByteArray output;
        int status;
        float expected; // NaN: unchanged
        const char* line;
    } cases[] = {
        { "0.7558\n", 0, 0.7558f, "✅ refreshSystemBeepVolume 执行成功: 0.7558\n" },
        { "", 0, NAN, "✅ refreshSystemBeepVolume 执行成功: \n" },
        { "abc", 0, NAN, "✅ refreshSystemBeepVolume 执行成功: abc\n" },
        { "0.7x", 0, NAN, "✅ refreshSystemBeepVolume 执行成功: 0.7x\n" },
        { "nan", 0, NAN, "✅ refreshSystemBeepVolume 执行成功: nan\n" },
        { "inf", 0, NAN, "✅ refreshSystemBeepVolume 执行成功: inf\n" },
        { "  .25e1 \n", 0, 2.5f, "✅ refreshSystemBeepVolume 执行成功: .25e1\n" },
        { "0.3", 1, NAN, "❌ refreshSystemBeepVolume 执行失败: no such key\n" },
    };
    for (const Case& c : cases) {
        scriptDefaults(c.output, c.status, c.status ? "no such key\n" : "");
        PZSystemBeep& b = make();
        // Seeds a value distinct from the 0.75 read at construction, so an unchanged result can be
        // told apart.
        b.beepVolumeValue = 0.125f;
        const std::string out = stdoutOf([&] {
            b.alertVolumeChanged();
            // 0.6 s goes past the half-second delay before the read.
            advance(0.6);
        });
        EXPECT_EQ(out, c.line) << c.output.constData();
        EXPECT_FLOAT_EQ(b.beepVolumeValue, std::isnan(c.expected) ? 0.125f : c.expected) << c.output.constData();
    }
}

TEST_F(PZSystemBeepTest, ShellThatCannotStart)
{
    // The shell's path points at a file that does not exist, so the process cannot start. The
    // value then keeps the 0.75 read at construction.
    platform::ToolPaths::shared().setOverride(QStringLiteral("/bin/bash"), tools.path() + QStringLiteral("/missing"));
    PZSystemBeep& b = make();
    const std::string out = stdoutOf([&] {
        b.refreshSystemBeepVolume();
        advance(0.6);
    });
    // rfind with position 0 checks that the output starts with the error prefix.
    EXPECT_EQ(out.rfind("❌ refreshSystemBeepVolume' 发生错误: ", 0), 0u) << out;
    EXPECT_FLOAT_EQ(b.beepVolumeValue, 0.75f);
}

TEST_F(PZSystemBeepTest, UserLowersTheVolumeThenRestoreBringsTheNewLevel)
{
    // The project's own "defaults" reads the global domain that the simulated settings write.
    platform::ToolPaths::shared().setToolsDirectory(QStringLiteral(VELMO_BUNDLE_DIR "/Contents/Helpers"));
    PZSystemBeep& b = make();
    // After the user changes the volume to 0.3, the refresh stores 0.3. A later mute-and-restore
    // pair therefore writes 0.3, not the 0.75 from construction.
    volume().userSetsAlertVolume(0.3f);
    stdoutOf([&] { advance(0.6); });
    EXPECT_FLOAT_EQ(b.beepVolumeValue, 0.3f);
    b.muteAlertVolume();
    b.restoreAlertVolume();
    EXPECT_FLOAT_EQ(volume().volume(), 0.3f);
}

TEST_F(PZSystemBeepTest, OneHandlerCallPerBeep)
{
    // Two beeps give two handler calls once the loop drains. With the handler cleared, a beep
    // still sounds and calls nothing.
    PZSystemBeep& b = make();
    int calls = 0;
    b.receivedBeepHandler = [&] { ++calls; };
    volume().beep();
    volume().beep();
    loop().runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(volume().beepCount(), 2);
    b.receivedBeepHandler = nullptr;
    volume().beep();
    loop().runUntilIdle();
    EXPECT_EQ(calls, 2);
}

} // namespace
