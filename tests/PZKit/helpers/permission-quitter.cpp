// A peer process that quits the way the permission window's Quit button does: its quit handler posts a
// distributed notification, then the application terminates, which here ends the process on the spot (as the
// platform's terminate does, with nothing left to run).
// Usage: permission-quitter <name>. Posts "<name>.hello", prints "ready", and quits on the first input line.

#include "PZKit/Views/PZPermissionViewController.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DistributedCenter.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: permission-quitter <name>\n");
        return 2;
    }
    const QString name = app.arguments().at(1);
    auto& center = platform::DistributedCenter::shared();
    center.post(name + QStringLiteral(".hello"));
    center.flush();
    std::printf("ready\n");
    std::fflush(stdout);

    platform::Application::setTerminateHook([] { ::_exit(0); });
    pz::PZPermissionViewController controller;
    controller.setQuitHandler([&] { center.post(name, QVariantMap { { "pid", qint64(::getpid()) } }); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        controller.quitApp();
    });
    return app.exec();
}
