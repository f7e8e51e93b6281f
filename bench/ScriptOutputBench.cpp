// Peak memory of a script run against a flood of output: 256 MiB on standard output (stopped at the 1 MiB cap)
// and on standard error (of which the first 4 KiB are kept), beside a script that prints a small result. Each run
// happens in a child process of its own, so "peak_MiB" is that run's own peak resident size, not this program's.

#include "Platform/Desktop/ScriptProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString writeScript(const QTemporaryDir& dir, const char* name, const QByteArray& body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    return path;
}

void runInChild(benchmark::State& state, const QByteArray& body)
{
    QTemporaryDir dir;
    const QString path = writeScript(dir, "flood.scpt", body);
    double peakKiB = 0;
    qint64 errorNumber = 0;
    for (auto _ : state) {
        int report[2];
        if (::pipe(report) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            const auto outcome = platform::ScriptProcess::run(path, std::nullopt);
            const qint64 number = outcome.errorInfo.value(platform::AppleScriptErrorKeys::number).toLongLong();
            (void)!::write(report[1], &number, sizeof number);
            ::_exit(0);
        }
        ::close(report[1]);
        (void)!::read(report[0], &errorNumber, sizeof errorNumber);
        ::close(report[0]);
        rusage usage {};
        int status = 0;
        ::wait4(child, &status, 0, &usage);
        peakKiB = std::max(peakKiB, double(usage.ru_maxrss));
    }
    state.counters["peak_MiB"] = peakKiB / 1024.0;
    state.counters["error"] = double(errorNumber);
}

void BM_SmallResult(benchmark::State& state)
{
    runInChild(state, "echo '<plist><string>ok</string></plist>'");
}

void BM_StandardOutputFlood(benchmark::State& state)
{
    runInChild(state, "head -c 268435456 /dev/zero");
}

void BM_StandardErrorFlood(benchmark::State& state)
{
    runInChild(state, "head -c 268435456 /dev/zero >&2");
}

BENCHMARK(BM_SmallResult)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandardOutputFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandardErrorFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
