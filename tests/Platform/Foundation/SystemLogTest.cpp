#include "Platform/Foundation/SystemLog.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SearchPaths.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::SearchPaths;
using platform::SystemLog;

TEST(SystemLogTest, NSLogLineCarriesDateProcessAndIds)
{
    const QString line = SystemLog::nsLogLine("hello\nworld");
    const QString pid = QString::number(platform::ProcessInfo::shared().processIdentifier());
    const QRegularExpression layout(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+\[%1:\d+\] hello\nworld$)").arg(pid));
    EXPECT_TRUE(layout.match(line).hasMatch()) << line.toStdString();
}

TEST(SystemLogTest, CaptureTakesBothSinks)
{
    std::vector<SystemLog::Entry> entries;
    SystemLog::setCapture([&](const SystemLog::Entry& entry) { entries.push_back(entry); });
    SystemLog::nsLog("a");
    SystemLog::unifiedLog("cn.example", "Cat", "b");
    SystemLog::setCapture({});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].sink, SystemLog::Entry::Sink::NSLog);
    EXPECT_EQ(entries[0].message, "a");
    EXPECT_EQ(entries[1].sink, SystemLog::Entry::Sink::Unified);
    EXPECT_EQ(entries[1].subsystem, "cn.example");
    EXPECT_EQ(entries[1].category, "Cat");
}

TEST(SearchPathsTest, UserFoldersLieUnderTheHomeFolder)
{
    const QString home = platform::ProcessInfo::shared().homeDirectory();
    const struct {
        SearchPaths::Directory directory;
        QString relative;
    } cases[] = {
        { SearchPaths::Directory::Document, "/Documents" },
        { SearchPaths::Directory::Library, "/Library" },
        { SearchPaths::Directory::Caches, "/Library/Caches" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchPaths::directories(c.directory, SearchPaths::Domain::User, false), QStringList { "~" + c.relative });
        EXPECT_EQ(SearchPaths::directories(c.directory, SearchPaths::Domain::User, true), QStringList { home + c.relative });
    }
    EXPECT_TRUE(SearchPaths::directories(SearchPaths::Directory::Document, SearchPaths::Domain::System, true).isEmpty());
    EXPECT_EQ(SearchPaths::expandTilde("/a/~b"), "/a/~b");
}
