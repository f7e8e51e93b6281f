// Prints what the kit knows of the application it runs as, one "key=value" line each: the test copies it into
// a bundle of its own making, since these values are read once per process.

#include "PZKit/Foundation/ApplicationInfo.h"
#include "PZKit/Foundation/PZLog.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SystemLog.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
void say(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    say("version", pz::appVersion());
    say("build", pz::appBuild());
    say("displayName", pz::appDisplayName());
    say("identifier", pz::appBundleIdentifier());
    say("os", pz::osVersionString());
    const auto owner = pz::executableOwnerAccountID();
    say("owner", owner ? QString::number(*owner) : QStringLiteral("none"));

    // Where the unified log files the kit's lines.
    QString subsystem = QStringLiteral("none");
    platform::SystemLog::setCapture([&](const platform::SystemLog::Entry& entry) { subsystem = entry.subsystem; });
    platform::ProcessInfo::shared().setOperatingSystemVersion({ 26, 0, 0 });
    pz::setLogEnabled(true);
    pz::PZLog({ QStringLiteral("x") });
    say("subsystem", subsystem);
    return 0;
}
