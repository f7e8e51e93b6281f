// Cost of window captures on the simulated window server, and of turning one capture into a preview image.
//
// Captures: a 1440 x 900 point window on a screen of backing scale 2 (2880 x 1800 pixels). A capture worker's
// call used to be answered whole on the main thread (described, drawn and copied there: "before"); now the main
// thread only describes what the capture shows and the worker draws it ("after"). Both are measured in this run,
// the worker's share beside them, and a real round trip from a worker with the main thread's CPU time.
//
// Previews: the scaled preview (pixels at most the preview size times the backing scale) against keeping the
// full-resolution capture, and the bytes a preview then holds; the preview is 250 x 250 points.

#include "Main/DisplayManager/ApplicationWindowModel.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>

namespace {

constexpr double kBackingScale = 2.0;
const QSizeF kWindowSize(1440, 900);
const QSizeF kPreviewSize(250, 250);
quint32 g_window = 0;
quint32 g_toolWindow = 0;
platform::sim::SimulatedDesktop* g_desktop = nullptr;

// Milliseconds per capture, by figure, for the summary.
std::map<std::string, double> g_figures;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

platform::sim::SimulatedWindowServer::Listed listed(quint32 number)
{
    for (const auto& window : g_desktop->windowServerService().allWindows()) {
        if (window.number == number)
            return window;
    }
    return {};
}

// What the main thread does for one capture now: describe it.
platform::sim::CaptureDescription describe(quint32 number)
{
    const auto window = listed(number);
    return g_desktop->windowServerService().describe({ window }, window.bounds, kBackingScale, false);
}

// What the worker does with the description: draw it and lay it out as the window server's image.
platform::WindowImage draw(const platform::sim::CaptureDescription& description)
{
    return platform::WindowImage::fromImage(platform::sim::SceneRenderer::draw(description));
}

platform::WindowImage capture()
{
    return platform::WindowServer::shared().createImageFromArray(
        QRectF(), { g_window }, platform::WindowImageOption::BoundsIgnoreFraming);
}

// What a preview holds without scaling: the capture's own buffer, wrapped without a copy; for fill the crop,
// a copy of the centre.
QImage fullResolution(const platform::WindowImage& capture, WindowDisplayMode mode, const QSizeF& target)
{
    auto* buffer = new QByteArray(capture.data());
    QImage image(
        reinterpret_cast<const uchar*>(buffer->constData()), capture.width(), capture.height(), capture.bytesPerRow(),
        QImage::Format_ARGB32_Premultiplied, [](void* data) { delete static_cast<QByteArray*>(data); }, buffer);
    if (mode == WindowDisplayMode::fill) {
        QImage crop = ApplicationWindowModel::cropImage(image, target.width() / target.height());
        if (!crop.isNull())
            return crop;
    }
    return image;
}

std::map<std::pair<int, int>, qint64> g_bytes; // (scaled, mode) -> bytes held

const char* modeName(int mode)
{
    switch (mode) {
    case 0:
        return "fitTopLeft";
    case 3:
        return "fill";
    case 4:
        return "stretch";
    default:
        return "?";
    }
}

// Before: the whole capture on the main thread, as a worker's call used to be answered.
void BM_CaptureMainThreadBefore(benchmark::State& state)
{
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const platform::WindowImage image = draw(describe(g_window));
        benchmark::DoNotOptimize(image.data().constData());
    }
    g_figures["before: main thread"] = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations());
    const platform::WindowImage image = capture();
    state.SetLabel(QStringLiteral("%1 x %2 px").arg(image.width()).arg(image.height()).toStdString());
}

// After: the main thread's share, the description.
void BM_CaptureMainThreadAfter(benchmark::State& state)
{
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const platform::sim::CaptureDescription description = describe(g_window);
        benchmark::DoNotOptimize(description.backToFront.constData());
    }
    g_figures["after: main thread"] = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations());
}

// After: the worker's share, drawing the description, timed on a thread of its own as a capture worker runs.
void BM_CaptureWorkerAfter(benchmark::State& state)
{
    const platform::sim::CaptureDescription description = describe(g_window);
    double workerMs = 0;
    for (auto _ : state) {
        std::thread worker([&] {
            QElapsedTimer timer;
            timer.start();
            const platform::WindowImage image = draw(description);
            benchmark::DoNotOptimize(image.data().constData());
            workerMs += double(timer.nsecsElapsed()) / 1e6;
        });
        worker.join();
    }
    state.counters["worker_ms"] = workerMs / double(state.iterations());
    g_figures["after: worker"] = workerMs / double(state.iterations());
}

// A tool window of the same size: the main thread draws its picture once per content version; a capture of
// unchanged content takes the cached picture.
void BM_ToolWindowCaptureMainThreadAfter(benchmark::State& state)
{
    describe(g_toolWindow); // the first capture draws the picture
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const platform::sim::CaptureDescription description = describe(g_toolWindow);
        benchmark::DoNotOptimize(description.backToFront.constData());
    }
    g_figures["after: main thread, tool window (cached)"]
        = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations());
}

// A real round trip: a worker thread captures while the main thread turns its event loop; the main thread's
// CPU time is what it spent answering.
void BM_CaptureFromWorker(benchmark::State& state)
{
    double mainCpu = 0;
    for (auto _ : state) {
        std::atomic<bool> done { false };
        const double before = threadCpuMs();
        std::thread worker([&] {
            const platform::WindowImage image = capture();
            benchmark::DoNotOptimize(image.data().constData());
            done = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection); // wake up
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        worker.join();
        mainCpu += threadCpuMs() - before;
    }
    state.counters["main_thread_ms"] = mainCpu / double(state.iterations());
    g_figures["round trip: main thread CPU"] = mainCpu / double(state.iterations());
}

void run(benchmark::State& state, bool scaled)
{
    const auto mode = static_cast<WindowDisplayMode>(state.range(0));
    const QSizeF target = ApplicationWindowModel::screenshotSize(kWindowSize, kPreviewSize, mode);
    const platform::WindowImage grabbed = capture();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QImage image = scaled ? ApplicationWindowModel::previewPixels(grabbed, mode, target, kBackingScale)
                                    : fullResolution(grabbed, mode, target);
        bytes = image.sizeInBytes();
        benchmark::DoNotOptimize(image.constBits());
    }
    g_bytes[{ scaled ? 1 : 0, int(state.range(0)) }] = bytes;
    state.counters["bytes_held"] = double(bytes);
    state.SetLabel(QStringLiteral("%1, %2 x %3 pt")
                       .arg(modeName(int(state.range(0))))
                       .arg(target.width())
                       .arg(target.height())
                       .toStdString());
}

void BM_FullResolutionBaseline(benchmark::State& state)
{
    run(state, false);
}
void BM_ScaledPreview(benchmark::State& state)
{
    run(state, true);
}

BENCHMARK(BM_CaptureMainThreadBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureMainThreadAfter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureWorkerAfter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolWindowCaptureMainThreadAfter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureFromWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullResolutionBaseline)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledPreview)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::RunLoop::main().useManualClock();

    platform::sim::Scene scene;
    scene.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 80, 1440, 795), kBackingScale, 1u, true } };
    platform::sim::SimulatedDesktop desktop(scene);
    desktop.setSessionBusApplicationsEnabled(false);
    desktop.install();
    platform::sim::SceneApplication application;
    application.bundleIdentifier = QStringLiteral("com.example.Bench");
    application.name = QStringLiteral("Bench");
    const qint64 pid = desktop.addApplication(application);
    platform::sim::SceneWindow window;
    window.title = QStringLiteral("Capture");
    window.frame = QRectF(QPointF(0, 0), kWindowSize);
    g_window = desktop.openWindow(pid, window);
    g_desktop = &desktop;
    platform::Window tool(QRectF(QPointF(0, 0), kWindowSize), platform::WindowStyle::titled);
    tool.setReleasedWhenClosed(false);
    tool.setTitle(QStringLiteral("Tool"));
    tool.orderFront();
    g_toolWindow = quint32(tool.windowNumber());
    platform::RunLoop::main().runUntilIdle();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMilliseconds per capture of a 2880 x 1800 window:\n");
    for (const auto& [figure, ms] : g_figures)
        std::printf("  %-42s %8.3f ms\n", figure.c_str(), ms);

    std::printf("\nBytes held per preview of a 2880 x 1800 capture, preview %g x %g pt at scale %g:\n",
        kPreviewSize.width(), kPreviewSize.height(), kBackingScale);
    for (int mode : { 0, 3, 4 }) {
        const qint64 full = g_bytes[{ 0, mode }], scaled = g_bytes[{ 1, mode }];
        std::printf("  %-10s full resolution %10lld B   scaled %9lld B   %5.1fx smaller\n", modeName(mode),
            (long long)full, (long long)scaled, scaled > 0 ? double(full) / double(scaled) : 0.0);
    }
    return 0;
}
