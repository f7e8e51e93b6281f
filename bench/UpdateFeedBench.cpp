// Reading the update-policy feed at 64 KiB and 1 MiB: a feed whose document type declares a 4,000-character
// entity and whose Name repeats it to the end ("dtd"; expanded it would come to about 60 MB and 1 GB of text),
// against a plain feed of the same size whose Name holds that many characters ("plain", the baseline). The
// first is refused at its declaration; before the end the process prints how far its peak memory grew while
// the two declared feeds were refused, beside the size of the feeds themselves.

#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <cstdio>

namespace {

QByteArray declaredFeed(qsizetype size)
{
    QByteArray feed = "<?xml version=\"1.0\"?><!DOCTYPE Update [<!ENTITY e \"" + QByteArray(4000, 'x')
        + "\">]><Update><BundleId>a.b</BundleId><Name>";
    const QByteArray tail = "</Name></Update>";
    feed.reserve(size);
    while (feed.size() + 3 + tail.size() <= size) {
        feed += "&e;";
    }
    return feed + tail;
}

QByteArray plainFeed(qsizetype size)
{
    const QByteArray head = "<?xml version=\"1.0\"?><Update><BundleId>a.b</BundleId><Name>";
    const QByteArray tail = "</Name></Update>";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

void parse(benchmark::State& state, QByteArray (*make)(qsizetype), bool expected)
{
    const QByteArray feed = make(qsizetype(state.range(0)));
    for (auto _ : state) {
        pz::PZUpdateXMLParserDelegate delegate;
        if (delegate.parse(feed) != expected) {
            state.SkipWithError("unexpected outcome");
            return;
        }
        benchmark::DoNotOptimize(delegate.update());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void dtd(benchmark::State& state)
{
    parse(state, declaredFeed, false);
}
void plain(benchmark::State& state)
{
    parse(state, plainFeed, true);
}

BENCHMARK(dtd)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(plain)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Before anything else has grown the process: the declared feeds alone.
    const QByteArray small = declaredFeed(64 << 10);
    const QByteArray large = declaredFeed(1 << 20);
    const long before = bench::peakKiB();
    for (const QByteArray* feed : { &small, &large }) {
        pz::PZUpdateXMLParserDelegate delegate;
        delegate.parse(*feed);
    }
    const long grown = bench::peakKiB() - before;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\npeak memory grew by %ld KiB while the 64 KiB and 1 MiB feeds with a declaration were refused "
                "(the feeds: %lld KiB)\n",
        grown, (long long)((small.size() + large.size()) / 1024));
    return 0;
}
