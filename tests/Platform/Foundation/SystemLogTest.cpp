#include "Platform/Foundation/SystemLog.h"

#include "Platform/Foundation/ProcessInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::SystemLog;

TEST(SystemLogTest, NSLogLineCarriesDateProcessAndIds)
{
    const QString line = SystemLog::nsLogLine("hello\nworld");
    const QString pid = QString::number(platform::ProcessInfo::shared().processIdentifier());
    const QRegularExpression layout(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+\[%1:\d+\] hello\nworld$)").arg(pid));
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
