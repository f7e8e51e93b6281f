// Descriptors and scripts run as child processes.

#include "Platform/Desktop/AppleScript.h"
#include "Platform/Desktop/AppleEventDescriptor.h"
#include "Platform/Desktop/ScriptProcess.h"
#include "Platform/Desktop/UserAppleScriptTask.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SearchPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace platform;

AppleEventDescriptor text(const char* value)
{
    return AppleEventDescriptor::descriptorWithString(QString::fromUtf8(value));
}

TEST(AppleEventDescriptorTest, ListInsertionFollowsThePlatform)
{
    AppleEventDescriptor list = AppleEventDescriptor::listDescriptor();
    list.insertDescriptor(text("b"), 1); // one past the end: appended
    list.insertDescriptor(text("d"), 0); // 0: appended
    list.insertDescriptor(text("a"), 1); // inside: before the first
    list.insertDescriptor(text("c"), 3);
    list.insertDescriptor(text("x"), 9); // beyond one past the end: nothing
    list.insertDescriptor(text("y"), -1);
    ASSERT_EQ(list.numberOfItems(), 4);
    QStringList items;
    for (int i = 1; i <= list.numberOfItems(); ++i) {
        items << list.descriptorAtIndex(i)->stringValue().value_or("?");
    }
    EXPECT_EQ(items, (QStringList { "a", "b", "c", "d" }));
    EXPECT_FALSE(list.descriptorAtIndex(0).has_value());
    EXPECT_FALSE(list.descriptorAtIndex(5).has_value());
}

TEST(AppleEventDescriptorTest, TypedValuesAndTheirPropertyLists)
{
    const QDateTime date(QDate(2024, 2, 29), QTime(12, 30, 5), Qt::UTC);
    EXPECT_EQ(AppleEventDescriptor::descriptorWithInt32(-7).int32Value(), -7);
    EXPECT_EQ(AppleEventDescriptor::descriptorWithDouble(2.5).doubleValue(), 2.5);
    EXPECT_EQ(AppleEventDescriptor::descriptorWithBoolean(true).booleanValue(), true);
    EXPECT_EQ(AppleEventDescriptor::descriptorWithDate(date).dateValue(), date);
    EXPECT_EQ(AppleEventDescriptor::descriptorWithDate(date).descriptorType(), DescTypes::longDateTime);
    EXPECT_EQ(text("\xe4\xb8\xad").stringValue(), QStringLiteral("\u4e2d"));
    EXPECT_FALSE(text("a").int32Value().has_value());
    const QUrl url = FileURL::fileURLWithPath("/tmp/a b", false);
    EXPECT_EQ(FileURL::path(*AppleEventDescriptor::descriptorWithFileURL(url).fileURLValue()), "/tmp/a b");
    EXPECT_EQ(fourCharCodeText(DescTypes::processSerialNumber), "psn ");

    const QVariant plist = QVariantList { "a", qint64(7), true, 2.5, date, QVariantMap { { "k", "v" } } };
    const auto descriptor = AppleEventDescriptor::fromPropertyList(plist);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->descriptorType(), DescTypes::list);
    EXPECT_EQ(descriptor->descriptorAtIndex(2)->descriptorType(), DescTypes::sInt32);
    EXPECT_EQ(descriptor->descriptorAtIndex(6)->descriptorForKey("k")->stringValue(), "v");
    EXPECT_EQ(descriptor->toPropertyList(), plist);
    // Whole numbers past 32 bits become reals, never wrapped.
    EXPECT_EQ(AppleEventDescriptor::fromPropertyList(qint64(1) << 40)->doubleValue(), double(qint64(1) << 40));
    EXPECT_EQ(AppleEventDescriptor::fromPropertyList(qint64(-2147483648LL))->int32Value(), -2147483647 - 1);
    EXPECT_EQ(AppleEventDescriptor::fromPropertyList(qint64(2147483648LL))->descriptorType(),
        DescTypes::ieee64BitFloatingPoint);
    EXPECT_FALSE(AppleEventDescriptor::fromPropertyList(QVariant(QSize(1, 2))).has_value());
}

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        saved_ = ScriptProcess::timeLimit();
    }
    void TearDown() override
    {
        ScriptProcess::setTimeLimit(saved_);
        ScriptProcess::setExpiryCheck({});
    }

    QString script(const QString& name, const QByteArray& body, bool executable = true) const
    {
        const QString path = root + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/zsh\n" + body + "\n");
        file.close();
        if (executable) {
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        return path;
    }
    static AppleEventDescriptor event(const QString& handler, const AppleEventDescriptor& list)
    {
        auto e
            = AppleEventDescriptor::appleEventWithEventClass(AEConstants::appleScriptSuite, AEConstants::callSubroutine,
                AppleEventDescriptor(), AEConstants::autoGenerateReturnID, AEConstants::anyTransactionID);
        e.setParamDescriptor(AppleEventDescriptor::descriptorWithString(handler), AEKeywords::subroutineName);
        e.setParamDescriptor(list, AEKeywords::directObject);
        return e;
    }
    static AppleEventDescriptor listOf(std::initializer_list<AppleEventDescriptor> items)
    {
        auto list = AppleEventDescriptor::listDescriptor();
        for (const auto& item : items) {
            list.insertDescriptor(item, 0);
        }
        return list;
    }

    QString root;

private:
    QTemporaryDir dir_;
    double saved_ = 120;
};

TEST_F(ScriptFixture, TheHandlerIsTheArgumentAndTheDirectObjectTheInput)
{
    const QString path = script("echo.scpt",
        "print -r -- \"<plist><array><string>$1</string><integer>$#</integer>"
        "</array></plist>\"; cat >/dev/null");
    const auto handlerOnly = ScriptProcess::run(path, event("$(id)", listOf({})));
    ASSERT_TRUE(handlerOnly.errorInfo.isEmpty())
        << handlerOnly.errorInfo.value(AppleScriptErrorKeys::message).toString().toStdString();
    EXPECT_EQ(handlerOnly.result->toPropertyList(), (QVariantList { "$(id)", qint64(1) }));
    // Without an event there is no argument.
    const auto bare = ScriptProcess::run(path, std::nullopt);
    EXPECT_EQ(bare.result->toPropertyList(), (QVariantList { "", qint64(0) }));

    const QString cat = script("cat.scpt", "cat");
    const auto list = listOf({ text("a"), AppleEventDescriptor::descriptorWithInt32(7) });
    const auto echoed = ScriptProcess::run(cat, event("h", list));
    ASSERT_TRUE(echoed.result);
    EXPECT_EQ(*echoed.result, list);
}

TEST_F(ScriptFixture, FailuresBecomeErrorInformation)
{
    const struct {
        const char* body;
        int number;
        const char* message;
    } cases[] = {
        { "print -u2 'first line'; print -u2 'second'; exit 3", 3, "first line" },
        { "exit 4", 4, "The script ended with status 4." },
        { "print 'not a plist'", AppleScriptErrors::coercionFailed, "The result is not a property list." },
        { "head -c 1100000 /dev/zero", AppleScriptErrors::coercionFailed, "The result is larger than 1 MiB." },
        { "kill -9 $$", -1, "The script ended with status -1." },
        // A flood on standard error is read and dropped as it comes; its first line is kept.
        { "yes 'too much' | head -c 67108864 >&2; exit 5", 5, "too much" },
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto outcome = ScriptProcess::run(script(QString("f%1.scpt").arg(index++), c.body), std::nullopt);
        EXPECT_FALSE(outcome.result) << c.body;
        EXPECT_EQ(outcome.errorInfo.value(AppleScriptErrorKeys::number).toInt(), c.number) << c.body;
        EXPECT_EQ(outcome.errorInfo.value(AppleScriptErrorKeys::message).toString(), c.message) << c.body;
    }
    const auto nothing = ScriptProcess::run(script("quiet.scpt", "true"), std::nullopt);
    ASSERT_TRUE(nothing.result);
    EXPECT_TRUE(nothing.result->isNull());
    const auto notExecutable = ScriptProcess::run(script("plain.scpt", "true", false), std::nullopt);
    EXPECT_EQ(notExecutable.errorInfo.value(AppleScriptErrorKeys::number).toInt(), AppleScriptErrors::systemError);
}

TEST_F(ScriptFixture, AScriptPastTheTimeLimitIsKilledWithWhatItStarted)
{
    // The script starts a sleeper, tells its pid and waits for it; time is up once the pid is told.
    pid_t sleeper = 0;
    int sleeperEnds = -1;
    ScriptProcess::setExpiryCheck([&] {
        QFile told(root + "/sleeper");
        if (sleeper == 0 && told.open(QIODevice::ReadOnly)) {
            sleeper = pid_t(told.readAll().trimmed().toInt());
            sleeperEnds = int(::syscall(SYS_pidfd_open, sleeper, 0));
        }
        return sleeper > 0;
    });
    const auto outcome = ScriptProcess::run(
        script("slow.scpt", "sleep 30 & print $! > sleeper.part; mv sleeper.part sleeper; wait"), std::nullopt);
    ScriptProcess::setExpiryCheck({});
    EXPECT_EQ(outcome.errorInfo.value(AppleScriptErrorKeys::number).toInt(), AppleScriptErrors::eventTimedOut);
    ASSERT_GT(sleeper, 0);
    ASSERT_GE(sleeperEnds, 0);
    // Readable once the sleeper has ended; the bound only keeps a failing run from hanging.
    pollfd ends { sleeperEnds, POLLIN, 0 };
    const bool ended = ::poll(&ends, 1, 10000) == 1;
    if (!ended)
        ::kill(sleeper, SIGKILL);
    ::close(sleeperEnds);
    EXPECT_TRUE(ended) << "the sleeper outlived its script";
}

TEST_F(ScriptFixture, LoadingNeedsAReadableFile)
{
    QVariantMap info;
    EXPECT_EQ(AppleScript::withContentsOfURL(FileURL::fileURLWithPath(root + "/missing.scpt"), &info), nullptr);
    EXPECT_EQ(info.value(AppleScriptErrorKeys::number).toInt(), AppleScriptErrors::fileNotFound);
    EXPECT_EQ(AppleScript::withContentsOfURL(FileURL::fileURLWithPath(root), &info), nullptr);
    const auto loaded = AppleScript::withContentsOfURL(FileURL::fileURLWithPath(script("ok.scpt", "cat")), &info);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->executeAndReturnError(&info)->isNull());
}

TEST_F(ScriptFixture, UserTasksOnlyForExecutablesInTheScriptsFolder)
{
    const QString folder
        = SearchPaths::directories(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, true)
              .value(0);
    ASSERT_TRUE(folder.startsWith(ProcessInfo::shared().userHomeDirectory() + "/Library/Application Scripts/"));
    ASSERT_TRUE(
        SearchPaths::urlForDirectory(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, true));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    const QString inside = folder + "/task.scpt";
    QFile::remove(inside);
    ASSERT_TRUE(QFile::copy(script("task.scpt", "print -r -- \"<plist><string>$1</string></plist>\""), inside));

    Error error;
    EXPECT_EQ(UserAppleScriptTask::withURL(FileURL::fileURLWithPath(root + "/task.scpt"), &error), nullptr);
    EXPECT_EQ(error.code(), CocoaError::fileReadNoSuchFile);
    EXPECT_EQ(UserAppleScriptTask::withURL(FileURL::fileURLWithPath(folder + "/missing.scpt"), &error), nullptr);
    EXPECT_EQ(UserAppleScriptTask::withURL(
                  FileURL::fileURLWithPath(folder + "/../" + QFileInfo(folder).fileName() + "/../task.scpt"), &error),
        nullptr);
    const auto task = UserAppleScriptTask::withURL(FileURL::fileURLWithPath(inside), &error);
    ASSERT_NE(task, nullptr);

    std::promise<std::pair<std::optional<AppleEventDescriptor>, QThread*>> reported;
    task->execute(event("hello", listOf({})), [&](std::optional<AppleEventDescriptor> r, std::optional<Error>) {
        reported.set_value({ r, QThread::currentThread() });
    });
    auto future = reported.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [result, thread] = future.get();
    EXPECT_EQ(result->stringValue(), "hello");
    EXPECT_NE(thread, QCoreApplication::instance()->thread());
    QFile::remove(inside);
}

} // namespace
