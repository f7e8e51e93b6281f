#include "PZKit/Foundation/StringFunctions.h"

#include "Platform/Foundation/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

class ParseFilePathsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { platform::ToolPaths::shared().removeOverride("/bin/zsh"); }

    // A shell script standing in for zsh.
    QString script(const QByteArray& body)
    {
        const QString path = dir.filePath("zsh-standin");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ParseFilePathsTest, QuotesAndEscapesAreRemoved)
{
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        { "/a/b /c\\ d", { "/a/b", "/c d" } },
        { "\"/x y\" '/z w' /plain", { "/x y", "/z w", "/plain" } },
        { "'/it'\\''s'", { "/it's" } },
        { "/one\n/two\n\n/three", { "/one", "/two", "/three" } },
        { QString::fromUtf8("'/tmp/中文 路径' /b\\\"c"), { QString::fromUtf8("/tmp/中文 路径"), "/b\"c" } },
        { "-n -e", { "-n", "-e" } },
        { "  ", {} },
        { "", {} },
        { "''", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::parseFilePaths(c.text), c.expected) << c.text.toStdString();
}

TEST_F(ParseFilePathsTest, NothingInTheTextIsExpandedOrRun)
{
    const QString marker = dir.filePath("ran");
    const QStringList commands {
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "\"$(touch " + marker + ")\"",
    };
    for (const QString& text : commands) {
        const QStringList words = pz::parseFilePaths(text);
        ASSERT_EQ(words.size(), 1) << text.toStdString();
        EXPECT_TRUE(words[0].contains("touch " + marker)) << words[0].toStdString();
    }
    // Separators split words but never end a command that could start another.
    EXPECT_EQ(pz::parseFilePaths("/a; touch " + marker), (QStringList { "/a", ";", "touch", marker }));
    EXPECT_EQ(pz::parseFilePaths("/a && touch " + marker).size(), 4);
    EXPECT_FALSE(QFile::exists(marker));

    EXPECT_EQ(pz::parseFilePaths("~/x $HOME/y ${PATH} *.txt /tmp/*"),
        (QStringList { "~/x", "$HOME/y", "${PATH}", "*.txt", "/tmp/*" }));
}

TEST_F(ParseFilePathsTest, TextsLongerThanOneArgumentMaySpan)
{
    // Beyond the 128 KiB of one argument: many paths, and one long path whose surrogate pairs straddle the
    // pieces the text travels in.
    QStringList paths;
    QStringList escaped;
    for (int i = 0; i < 6000; ++i) {
        paths << QStringLiteral("/Users/someone/Pictures/holiday %1.jpg").arg(i);
        escaped << QStringLiteral("/Users/someone/Pictures/holiday\\ %1.jpg").arg(i);
    }
    EXPECT_EQ(pz::parseFilePaths(escaped.join(QLatin1Char(' '))), paths);

    QString longPath = QStringLiteral("/x");
    for (int i = 0; i < 40000; ++i)
        longPath += QString::fromUtf8("😀");
    EXPECT_EQ(pz::parseFilePaths("'" + longPath + "' /y"), (QStringList { longPath, "/y" }));
}

TEST_F(ParseFilePathsTest, WhenZshCannotStartTheFailureIsPrinted)
{
    platform::ToolPaths::shared().setOverride("/bin/zsh", dir.filePath("no-zsh"));
    testing::internal::CaptureStdout();
    const QStringList words = pz::parseFilePaths("/a");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(words.isEmpty());
    EXPECT_EQ(printed.rfind("parseFilePaths error: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("no-zsh"), std::string::npos) << printed;
    EXPECT_EQ(printed.back(), '\n');
}

TEST_F(ParseFilePathsTest, AFailingOrGarbledShellGivesNoPaths)
{
    platform::ToolPaths::shared().setOverride("/bin/zsh", script("echo /a; exit 1"));
    EXPECT_TRUE(pz::parseFilePaths("/a").isEmpty());

    platform::ToolPaths::shared().setOverride("/bin/zsh", script("echo /a; kill -TERM $$"));
    EXPECT_TRUE(pz::parseFilePaths("/a").isEmpty());

    platform::ToolPaths::shared().setOverride("/bin/zsh", script("printf '/a\\n/\\377\\n'"));
    EXPECT_TRUE(pz::parseFilePaths("/a").isEmpty());

    // The stand-in sees the text as its one data argument, after the script.
    platform::ToolPaths::shared().setOverride("/bin/zsh", script("printf '%s\\n' \"$1\" \"$4\" \"$5\""));
    EXPECT_EQ(pz::parseFilePaths("$(id)"), (QStringList { "-f", "zsh", "$(id)" }));
}

TEST_F(ParseFilePathsTest, CallsFromSeveralThreadsAtOnce)
{
    QList<QFuture<QStringList>> calls;
    for (int i = 0; i < 4; ++i)
        calls << QtConcurrent::run([i] { return pz::parseFilePaths(QString("/t%1 '/u %1'").arg(i)); });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(calls[i].result(), (QStringList { QString("/t%1").arg(i), QString("/u %1").arg(i) }));
}
