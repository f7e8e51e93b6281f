// A peer process: posts one distributed notification with a payload of every kind, then stays until its
// standard input ends, so that the receiver can still ask the bus who sent it; with --quit it ends as soon as
// the post has left.
// Usage: distributed-poster <name> [--quit]

#include "Platform/Foundation/DistributedCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool quit = arguments.size() == 3 && arguments.at(2) == QLatin1String("--quit");
    if (arguments.size() != 2 && !quit) {
        std::fprintf(stderr, "usage: distributed-poster <name> [--quit]\n");
        return 2;
    }
    auto& center = platform::DistributedCenter::shared();
    const QVariantMap payload {
        { "text", QStringLiteral("héllo") },
        { "number", 42 },
        { "real", 0.25 },
        { "flag", true },
        { "bytes", QByteArray("\x00\xff", 2) },
        { "date", QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC) },
        { "url", QUrl(QStringLiteral("https://example.com/x")) },
        { "list", QVariantList { 1, QStringLiteral("two"), QVariantMap { { "three", 3 } } } },
        { "nested", QVariantMap { { "inner", QVariantMap { { "deep", false } } }, { "empty", QVariantMap {} } } },
    };
    center.post(app.arguments().at(1), payload, QStringLiteral("poster"));
    if (quit) {
        // The reply to a call comes after the bus has taken the post.
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
    std::printf("posted %s\n", center.isConnectedToBus() ? "on the bus" : "locally");
    std::fflush(stdout);
    if (quit) {
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}
