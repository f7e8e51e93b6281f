// The simulated desktop as the backend the process runs against: registered at start-up, it readies the
// desktop before the application finishes launching.
//
// Environment: VELMO_SCENE, a scene file (the demo scene when unset); VELMO_TOUR, a tour file, or "builtin" for
// the tour over the Dock, or "none" for neither tour nor viewer; VELMO_OUTPUT, the folder for the tour's
// screenshots and trace.

#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/DesktopLaunch.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/DemoScene.h"
#include "Platform/Simulated/DesktopViewer.h"
#include "Platform/Simulated/PointerTour.h"
#include "Platform/Simulated/SceneFile.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform::sim {

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString startDesktopPresentation();

int signalPipe[2] = { -1, -1 };

void noteSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A run ended from outside (Ctrl-C, the session's SIGTERM or SIGHUP) ends as a quit does: the loop returns, and
// the desktop, with its bundle folders in the temporary folder, goes with the application object. A second
// signal ends the process at once.
void endOnSignals()
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        Application::shared().terminate(nullptr);
    });
    struct sigaction action { };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        ::sigaction(signal, &action, nullptr);
    }
}

// The simulated desktop (its scene from the environment, or the demo scene), installed behind the Desktop
// interfaces; the viewer or the tour follows once the application has finished launching.
void prepareDesktopForLaunch()
{
    if (SimulatedDesktop::current()) {
        return;
    }
    // Before anything is written to the temporary folder: a signal from now on ends the run as a quit does,
    // which takes the folders away again.
    endOnSignals();
    Scene scene = DemoScene::make();
    const QString scenePath = ProcessInfo::shared().environmentValue(QStringLiteral("VELMO_SCENE")).value_or(QString());
    if (!scenePath.isEmpty()) {
        QString error;
        if (auto loaded = SceneFile::load(scenePath, &error)) {
            scene = *loaded;
        } else {
            say(QStringLiteral("desktop: %1; using the demo scene").arg(error));
        }
    }
    auto* desktop = new SimulatedDesktop(scene, QCoreApplication::instance());
    desktop->install();

    // The viewer or the tour starts once the application has finished launching, so that the tool's own
    // start-up comes first.
    static NotificationToken launched;
    launched = NotificationCenter::defaultCenter().addObserver(
        ApplicationNotifications::didFinishLaunching, nullptr, [](const Notification&) {
            NotificationCenter::defaultCenter().removeObserver(launched);
            RunLoop::main().post([] { startDesktopPresentation(); });
        });
}

// With VELMO_TOUR set, or on the offscreen platform, runs the pointer tour and prints where its screenshots and
// trace go; otherwise, on a display, shows the desktop viewer. Returns the tour's output folder, or an empty
// text when the viewer is shown.
QString startDesktopPresentation()
{
    prepareDesktopForLaunch();
    SimulatedDesktop* desktop = SimulatedDesktop::current();
    const QString tourSetting
        = ProcessInfo::shared().environmentValue(QStringLiteral("VELMO_TOUR")).value_or(QString());
    if (tourSetting == QLatin1String("none")) {
        return {};
    }
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (tourSetting.isEmpty() && !offscreen) {
        auto* viewer = new DesktopViewer(*desktop);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
        return {};
    }
    QList<TourStep> steps = PointerTour::builtIn(*desktop);
    if (!tourSetting.isEmpty() && tourSetting != QLatin1String("builtin")) {
        QString error;
        if (auto loaded = PointerTour::load(tourSetting, &error)) {
            steps = *loaded;
        } else {
            say(QStringLiteral("tour: %1; taking the built-in tour").arg(error));
        }
    }
    QString folder = ProcessInfo::shared().environmentValue(QStringLiteral("VELMO_OUTPUT")).value_or(QString());
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("velmo-tour-%1").arg(QCoreApplication::applicationPid()));
    }
    auto* tour = new PointerTour(*desktop, steps, folder, desktop);
    QObject::connect(tour, &PointerTour::finished, tour, [tour] {
        say(QStringLiteral("tour: finished; %1 screenshots and the trace %2 are in %3")
                .arg(tour->screenshots().size())
                .arg(QDir(tour->outputFolder()).relativeFilePath(tour->tracePath()), tour->outputFolder()));
    });
    say(QStringLiteral("tour: %1 steps; screenshots and trace go to %2").arg(steps.size()).arg(folder));
    tour->start();
    return folder;
}

[[maybe_unused]] const bool registered = (DesktopLaunch::registerBackend(&prepareDesktopForLaunch), true);

} // namespace

} // namespace platform::sim
