// A peer process with a simulated desktop of its own: on the line "switch" it turns the desktop dark, then
// posts the marker on the bus and, once the marker has come back, prints "seen <n>": how many times its own
// observer heard "AppleInterfaceThemeChangedNotification". Ends when its standard input ends.
// Usage: theme-switcher <marker>

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: theme-switcher <marker>\n");
        return 2;
    }
    const QString marker = app.arguments().at(1);
    platform::sim::SimulatedDesktop desktop;
    desktop.setSessionBusApplicationsEnabled(false);
    desktop.install();

    auto& center = platform::DistributedCenter::shared();
    int seen = 0;
    bool markerBack = false;
    center.addObserver(QStringLiteral("AppleInterfaceThemeChangedNotification"),
        [&](const platform::DistributedNotification&) { ++seen; });
    center.addObserver(marker, [&](const platform::DistributedNotification&) { markerBack = true; });
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "switch") {
            continue;
        }
        desktop.setDarkAppearance(true);
        center.post(marker);
        // Arrivals keep their order: had the change gone out on the bus, it would be back before the marker.
        QDeadlineTimer deadline(5000);
        while (!markerBack && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            platform::RunLoop::main().runUntilIdle();
        }
        std::printf("seen %d%s\n", seen, markerBack ? "" : " (the marker did not come back)");
        std::fflush(stdout);
    }
    return 0;
}
