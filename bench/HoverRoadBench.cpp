// Cost of the hover road per pointer movement on the simulated desktop, with
// every Accessibility element call modelled at 50 us (the simulated desktop
// counts the time instead of waiting on the manual clock): a movement off the
// Dock, a movement within an icon whose panel already shows, and the arrival on
// an icon up to the panel ordered front, for an application of 1, 10 and 50
// windows. Each figure is the measured time plus the modelled Accessibility
// time; the Accessibility calls per operation stand beside it ("ax_calls"),
// trust tests apart ("trust_tests"), and the main thread's own CPU time for it
// ("main_cpu_us"). The captures that follow an arrival run on the global queue:
// BM_ArrivalToPictures follows a whole arrival, on the system clock, to the
// last picture applied (see there).

#include "App/AppManager.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "Main/Preview/DisplayItem.h"
#include "Main/Preview/DockViewController.h"
#include "Main/Preview/DockWindowController.h"

#include "PZKit/Views/PZCollectionView.h"
#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/ImageView.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr double kCallSeconds = 50e-6;
const QStringList kElementCalls = { QStringLiteral("AXUIElementCopyElementAtPosition"),
    QStringLiteral("AXUIElementCopyAttributeValue"), QStringLiteral("AXUIElementCopyAttributeNames"),
    QStringLiteral("AXUIElementCopyActionNames"), QStringLiteral("AXUIElementIsAttributeSettable"),
    QStringLiteral("AXUIElementSetAttributeValue"), QStringLiteral("AXUIElementPerformAction"),
    QStringLiteral("AXUIElementGetPid"), QStringLiteral("_AXUIElementGetWindow") };

platform::RunLoop& loop()
{
    return platform::RunLoop::main();
}

void finishWorkers()
{
    QDeadlineTimer deadline(5000);
    while (!platform::GlobalQueue::waitForIdle(5) && !deadline.hasExpired())
        loop().runUntilIdle();
    loop().runUntilIdle();
}

// One desktop with one application of `windows` windows beside the Dock, and a
// started coordinator.
struct Bench {
    explicit Bench(int windows)
    {
        platform::sim::Scene scene;
        scene.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 80, 1440, 795), 2.0, 1u, true } };
        scene.mouseLocation = QPointF(700, 600);
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
        platform::sim::SceneApplication app;
        app.bundleIdentifier = QStringLiteral("com.example.Bench");
        app.name = QStringLiteral("Bench");
        for (int i = 0; i < windows; ++i) {
            platform::sim::SceneWindow window;
            window.title = QStringLiteral("Window %1").arg(i + 1);
            window.frame = QRectF(40 + 10 * i, 40 + 5 * i, 800, 500);
            app.windows.append(window);
        }
        desktop->addApplication(app);
        platform::sim::SceneDockItem item;
        item.title = app.name;
        item.bundleIdentifier = app.bundleIdentifier;
        desktop->addDockItem(item);
        icon = desktop->scene().dock.items.first().frame;
        DisplayManager::setShared(std::make_unique<DisplayManager>());
        manager = &DisplayManager::shared();
        manager->start();
        finishWorkers();
        desktop->injectDelay(platform::AXUIElement(), QString(), kCallSeconds);
    }
    ~Bench()
    {
        finishWorkers();
        DisplayManager::setShared(nullptr);
        finishWorkers();
        desktop.reset();
    }
    int elementCalls() const
    {
        int calls = 0;
        for (const QString& name : kElementCalls)
            calls += desktop->callCount(name);
        return calls;
    }
    bool panelFront() { return manager->dockWc().window() && manager->dockWc().window()->isVisible(); }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    DisplayManager* manager = nullptr;
    QRectF icon; // top-left-origin
};

// One measured operation: its time with the modelled calls, the calls it made
// and the main thread's CPU time for it.
struct Sample {
    double seconds = 0;
    int calls = 0;
    int trustTests = 0;
    double cpuSeconds = 0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs `work` and measures it.
Sample sample(Bench& bench, const std::function<void()>& work)
{
    const int calls = bench.elementCalls();
    const int trust = bench.desktop->callCount(QStringLiteral("AXIsProcessTrusted"));
    const double blocked = bench.desktop->blockedSeconds();
    const double cpu = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    const double measured = double(timer.nsecsElapsed()) * 1e-9;
    return { measured + bench.desktop->blockedSeconds() - blocked, bench.elementCalls() - calls,
        bench.desktop->callCount(QStringLiteral("AXIsProcessTrusted")) - trust, threadCpuSeconds() - cpu };
}

template <class Operation> void measure(benchmark::State& state, Operation operation)
{
    qint64 operations = 0, calls = 0, trust = 0;
    double cpu = 0;
    for (auto _ : state) {
        const Sample s = operation();
        state.SetIterationTime(s.seconds);
        ++operations;
        calls += s.calls;
        trust += s.trustTests;
        cpu += s.cpuSeconds;
    }
    state.counters["ax_calls"] = double(calls) / double(operations);
    state.counters["trust_tests"] = double(trust) / double(operations);
    state.counters["main_cpu_us"] = cpu / double(operations) * 1e6;
}

void BM_MoveOffDock(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    int step = 0;
    measure(state, [&] {
        const QPointF point(600 + (step++ % 2) * 40, 300);
        return sample(bench, [&] { bench.desktop->input().movePointerTopLeft(point); });
    });
    loop().runUntilIdle();
}

void BM_MoveWithinIcon(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    bench.desktop->input().movePointerTopLeft(bench.icon.center());
    finishWorkers();
    if (!bench.panelFront())
        state.SkipWithError("the panel did not show");
    int step = 0;
    measure(state, [&] {
        const QPointF point = bench.icon.center() + QPointF((step++ % 2) ? 4 : -4, 0);
        return sample(bench, [&] { bench.desktop->input().movePointerTopLeft(point); });
    });
}

void BM_ArrivalToPanelFront(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    bool shown = true;
    measure(state, [&] {
        // Off the Dock first, outside the measured part: the panel hides after 0.1
        // s.
        bench.desktop->input().movePointerTopLeft(QPointF(700, 300));
        loop().advance(0.2);
        finishWorkers();
        const Sample s = sample(bench, [&] { bench.desktop->input().movePointerTopLeft(bench.icon.center()); });
        shown = shown && bench.panelFront();
        // The screenshots come later and are not part of the arrival.
        finishWorkers();
        return s;
    });
    if (!shown)
        state.SkipWithError("the panel did not show");
}

// A whole arrival as the tool lives it, on the system clock: the move onto the icon, then the main loop turning
// (a 1 ms timer ticks between its turns) until every preview in view shows its picture. Reported: the main thread's
// CPU time from the arrival to the last picture applied ("main_cpu_ms"), its longest turn meanwhile, the
// arrival's own included, on the clock ("main_gap_ms", which a loaded machine stretches) and in the main thread's
// CPU time ("main_turn_cpu_ms", which it does not), the captures asked and the previews made ("captures",
// "items"), and the most capture threads at once ("threads").
bool picturesIn(Bench& bench)
{
    auto* controller = bench.manager->dockWc().dockVc();
    const auto made = controller->collectionView()->collectionView()->visibleItems();
    if (made.isEmpty())
        return false;
    for (platform::CollectionViewItem* item : made) {
        auto* preview = qobject_cast<DisplayItem*>(item);
        if (!preview || !preview->shotView()->image().isValid())
            return false;
    }
    return true;
}

void BM_ArrivalToPictures(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    platform::GlobalQueue::setThreadLimit(int(state.range(1)));
    double longestGap = 0, longestTurnCpu = 0, cpu = 0;
    qint64 arrivals = 0, captures = 0, items = 0;
    bool complete = true;
    struct Arrival {
        double seconds = 0, gap = 0, turnCpu = 0, cpu = 0;
        int captures = 0, items = 0;
    };
    constexpr double tickMs = 1;
    auto arrive = [&] {
        Arrival result;
        bench.desktop->input().movePointerTopLeft(QPointF(700, 300));
        loop().advance(0.2);
        finishWorkers();
        loop().useSystemClock();
        const int capturesBefore = bench.desktop->callCount(QStringLiteral("CGWindowListCreateImageFromArray"));
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuSeconds();
        bench.desktop->input().movePointerTopLeft(bench.icon.center());
        double gap = double(timer.nsecsElapsed()) * 1e-6;
        double turnCpuStart = threadCpuSeconds();
        double turnCpu = (turnCpuStart - cpuBefore) * 1e3;
        QEventLoop wait;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer turn;
        turn.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // The tick's own millisecond is not the loop's work.
            gap = std::max(gap, double(turn.nsecsElapsed()) * 1e-6 - tickMs);
            // The same turn in the main thread's own CPU time, which a loaded machine does not stretch.
            const double cpuNow = threadCpuSeconds();
            turnCpu = std::max(turnCpu, (cpuNow - turnCpuStart) * 1e3);
            if (picturesIn(bench)) {
                result.cpu = threadCpuSeconds() - cpuBefore;
                wait.quit();
            }
            turn.restart();
            turnCpuStart = threadCpuSeconds();
        });
        QTimer::singleShot(5000, &wait, [&] {
            complete = false;
            wait.quit();
        });
        // A 1 ms tick, not a 0 ms one: a 0 ms timer would keep the main thread busy while it waits for the
        // captures, and its CPU time would count the wait.
        tick.start(int(tickMs));
        wait.exec();
        tick.stop();
        result.seconds = double(timer.nsecsElapsed()) * 1e-9;
        result.gap = gap;
        result.turnCpu = turnCpu;
        result.captures = bench.desktop->callCount(QStringLiteral("CGWindowListCreateImageFromArray")) - capturesBefore;
        result.items = int(bench.manager->dockWc().dockVc()->collectionView()->collectionView()->visibleItems().size());
        loop().useManualClock(loop().now());
        finishWorkers();
        return result;
    };
    // The panel's first show draws everything for the first time (fonts, the window's buffers): not measured.
    arrive();
    for (auto _ : state) {
        const Arrival a = arrive();
        state.SetIterationTime(a.seconds);
        longestGap = std::max(longestGap, a.gap);
        longestTurnCpu = std::max(longestTurnCpu, a.turnCpu);
        cpu += a.cpu;
        ++arrivals;
        captures += a.captures;
        items += a.items;
    }
    state.counters["main_cpu_ms"] = cpu / double(arrivals) * 1e3;
    state.counters["main_gap_ms"] = longestGap;
    state.counters["main_turn_cpu_ms"] = longestTurnCpu;
    state.counters["captures"] = double(captures) / double(arrivals);
    state.counters["items"] = double(items) / double(arrivals);
    state.counters["threads"] = platform::GlobalQueue::peakThreads(platform::QueueQuality::Default);
    platform::GlobalQueue::setThreadLimit(0);
    if (!complete)
        state.SkipWithError("the pictures did not all come within 5 s");
}

// Short runs: the whole program ends within 10 s.
BENCHMARK(BM_MoveOffDock)->Arg(1)->Arg(10)->Arg(50)->MinTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithinIcon)->Arg(1)->Arg(10)->Arg(50)->MinTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrivalToPanelFront)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->MinTime(0.1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Windows, then the capture queue's threads (0: the machine's cores).
BENCHMARK(BM_ArrivalToPictures)
    ->Args({ 10, 0 })
    ->Args({ 50, 0 })
    ->Args({ 100, 0 })
    ->Args({ 50, 2 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loop().useManualClock();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nEach Accessibility element call is modelled at %.0f us. Aims: "
        "at most 2 calls per move within an "
        "icon, at most 1 off the Dock, arrival to panel front within 8.3 "
        "ms at 10 windows, at 50 windows at most 5 times that; from arrival to the last picture, the main thread's "
        "longest turn (main_gap_ms on a quiet machine, main_turn_cpu_ms on any) within a frame (8.3 ms) at 10 "
        "windows, and its CPU (main_cpu_ms) at 100 "
        "windows at most 1.5 times the 10-window figure.\n",
        kCallSeconds * 1e6);
    return 0;
}
