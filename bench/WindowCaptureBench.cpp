// Cost of turning one window capture into a preview image, and the bytes a preview then holds: the scaled
// preview (pixels at most the preview size times the backing scale) against keeping the full capture.

#include "Main/DisplayManager/ApplicationWindowModel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kCaptureWidth = 2880;
constexpr int kCaptureHeight = 1800;
constexpr double kBackingScale = 2.0;
const QSizeF kPreviewSize(250, 250);
const QSizeF kWindowSize(kCaptureWidth / kBackingScale, kCaptureHeight / kBackingScale);

const QImage& capture()
{
    static const QImage image = [] {
        QImage img(kCaptureWidth, kCaptureHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.fillRect(0, 0, kCaptureWidth, 56, QColor(0xe0, 0xe0, 0xe0));
        for (int i = 0; i < 40; ++i)
            painter.fillRect(40 + i * 70, 100 + (i % 7) * 230, 60, 200, QColor::fromHsv(i * 9 % 360, 160, 220));
        return img;
    }();
    return image;
}

// The whole capture, as an image without scaling would keep it.
QImage fullResolution(const QImage& capture, WindowDisplayMode mode, const QSizeF& target)
{
    if (mode == WindowDisplayMode::fill) {
        QImage cropped = ApplicationWindowModel::cropImage(capture, target.width() / target.height());
        if (!cropped.isNull())
            return cropped;
    }
    return capture;
}

qint64 g_bytes[2][5];

void run(benchmark::State& state, bool scaled)
{
    const auto mode = static_cast<WindowDisplayMode>(state.range(0));
    const QSizeF target = ApplicationWindowModel::screenshotSize(kWindowSize, kPreviewSize, mode);
    qint64 bytes = 0;
    for (auto _ : state) {
        // Each capture is a new buffer, as the window server delivers it.
        const QImage grabbed = capture().copy();
        QImage image = scaled ? ApplicationWindowModel::previewPixels(grabbed, mode, target, kBackingScale)
                              : fullResolution(grabbed, mode, target);
        bytes = image.sizeInBytes();
        benchmark::DoNotOptimize(image.constBits());
    }
    g_bytes[scaled ? 1 : 0][state.range(0)] = bytes;
    state.counters["bytes_held"] = double(bytes);
    state.SetLabel(QStringLiteral("target %1 x %2 pt").arg(target.width()).arg(target.height()).toStdString());
}

void BM_FullResolutionBaseline(benchmark::State& state) { run(state, false); }
void BM_ScaledPreview(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_FullResolutionBaseline)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledPreview)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nBytes held per preview of a %d x %d capture, preview %g x %g pt at scale %g:\n", kCaptureWidth,
                kCaptureHeight, kPreviewSize.width(), kPreviewSize.height(), kBackingScale);
    const char* names[] = { "fitTopLeft", "", "", "fill", "stretch" };
    for (int mode : { 0, 3, 4 }) {
        const qint64 full = g_bytes[0][mode], scaled = g_bytes[1][mode];
        std::printf("  %-10s full resolution %10lld B   scaled %9lld B   %.1fx smaller\n", names[mode],
                    (long long)full, (long long)scaled, scaled > 0 ? double(full) / double(scaled) : 0.0);
    }
    return 0;
}
