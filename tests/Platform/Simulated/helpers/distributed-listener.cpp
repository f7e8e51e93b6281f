// A peer process that listens: prints "heard <name> from <pid>" for each distributed notification of the
// given names that reaches it, until its standard input ends.
// Usage: distributed-listener <name>...

#include "Platform/Foundation/DistributedCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto& center = platform::DistributedCenter::shared();
    for (const QString& name : app.arguments().mid(1)) {
        center.addObserver(name, [](const platform::DistributedNotification& n) {
            std::printf(
                "heard %s from %lld\n", n.name.toUtf8().constData(), static_cast<long long>(n.senderPid.value_or(-1)));
            std::fflush(stdout);
        });
    }
    // A round trip to the bus: once it answers, the match rules asked for above are in force.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
