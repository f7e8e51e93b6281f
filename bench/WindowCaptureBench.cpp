// Cost of turning one window capture into a preview image, and the bytes a preview then holds: the scaled
// preview (pixels at most the preview size times the backing scale) against keeping the full-resolution capture.
// The capture is a 1440 x 900 point window on a screen of backing scale 2 (2880 x 1800 pixels) of the simulated
// window server; the preview is 250 x 250 points.

#include "Main/DisplayManager/ApplicationWindowModel.h"

#include "Platform/Desktop/WindowServer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <map>

namespace {

constexpr double kBackingScale = 2.0;
const QSizeF kWindowSize(1440, 900);
const QSizeF kPreviewSize(250, 250);
quint32 g_window = 0;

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

void BM_Capture(benchmark::State& state)
{
    for (auto _ : state) {
        const platform::WindowImage image = capture();
        benchmark::DoNotOptimize(image.data().constData());
    }
    const platform::WindowImage image = capture();
    state.SetLabel(QStringLiteral("%1 x %2 px").arg(image.width()).arg(image.height()).toStdString());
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

BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullResolutionBaseline)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledPreview)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    platform::RunLoop::main().runUntilIdle();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nBytes held per preview of a 2880 x 1800 capture, preview %g x %g pt at scale %g:\n",
        kPreviewSize.width(), kPreviewSize.height(), kBackingScale);
    for (int mode : { 0, 3, 4 }) {
        const qint64 full = g_bytes[{ 0, mode }], scaled = g_bytes[{ 1, mode }];
        std::printf("  %-10s full resolution %10lld B   scaled %9lld B   %5.1fx smaller\n", modeName(mode),
            (long long)full, (long long)scaled, scaled > 0 ? double(full) / double(scaled) : 0.0);
    }
    return 0;
}
