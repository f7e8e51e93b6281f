// What the readers of outside input spend on the shapes a hostile peer writes, against a plain input of the
// same size (the baseline): binary property lists whose objects are shared, overlap or loop, XML with a
// declared entity or 20,000 attributes, feeds with 100,000 attributes or 1 MiB of text pieces. Before the
// benchmarks the process reads every hostile shape once and prints how far its peak memory grew, beside the
// inputs' total size.

#include "PZKit/Services/PZUpdateXMLParserDelegate.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Platform/Foundation/HostileInputs.h"

#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <cstdio>
#include <functional>
#include <vector>

using platform::PropertyList;

namespace {

struct Shape {
    const char* name;
    std::function<QByteArray()> make;
    bool feed = false;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all {
        { "plist/shared-string-32KB", [] { return hostile::sharedString(16 << 10, 16384); } },
        { "plist/shared-string-82KB", [] { return hostile::sharedString(40 << 10, 40000); } },
        { "plist/one-offset-16384-entries", [] { return hostile::sameOffsetEverywhere(16 << 10, 16384); } },
        { "plist/overlapping-10000", [] { return hostile::overlappingData(10000, 16 << 10); } },
        { "plist/node-bomb-2M", [] { return hostile::nestedArrays(21, 2); } },
        { "plist/node-bomb-131k", [] { return hostile::nestedArrays(17, 2); } },
        { "plist/cycle-400", [] { return hostile::cycle(400); } },
        { "plist/deep-512", [] { return hostile::nestedArrays(513, 1); } },
        { "plist/entity-1MiB", [] { return hostile::entityXml(4000, 1 << 20); } },
        { "plist/attributes-20000", [] { return hostile::attributesXml(20000); } },
        { "feed/attributes-100000", [] { return hostile::attributesFeed(100000); }, true },
        { "feed/pieces-1MiB", [] { return hostile::piecesFeed((1 << 20) / 8 - 16); }, true },
    };
    return all;
}

// A list or a feed of the same size holding one plain text.
QByteArray baselineOf(const Shape& shape, qsizetype size)
{
    if (shape.feed) {
        const QByteArray head = "<Update><BundleId>a.b</BundleId><Name>";
        const QByteArray tail = "</Name></Update>";
        return head + QByteArray(std::max<qsizetype>(0, size - head.size() - tail.size()), 'x') + tail;
    }
    return PropertyList::serialize(QString(std::max<qsizetype>(0, size - 16), u'x'));
}

bool readOnce(const Shape& shape, const QByteArray& input)
{
    if (shape.feed) {
        pz::PZUpdateXMLParserDelegate delegate;
        return delegate.parse(input);
    }
    return PropertyList::parse(input).isValid();
}

void run(benchmark::State& state, const Shape& shape, bool baseline)
{
    const QByteArray hostileInput = shape.make();
    const QByteArray input = baseline ? baselineOf(shape, hostileInput.size()) : hostileInput;
    bool read = false;
    for (auto _ : state) {
        read = readOnce(shape, input);
        benchmark::DoNotOptimize(read);
    }
    state.counters["input_KiB"] = double(input.size()) / 1024.0;
    state.counters["reads"] = read ? 1 : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else has grown the process: every hostile shape once.
    qint64 total = 0;
    std::vector<QByteArray> inputs;
    for (const Shape& shape : shapes()) {
        inputs.push_back(shape.make());
        total += inputs.back().size();
    }
    const long before = bench::peakKiB();
    for (size_t i = 0; i < inputs.size(); ++i) {
        readOnce(shapes()[i], inputs[i]);
    }
    const long grown = bench::peakKiB() - before;
    inputs.clear();

    for (const Shape& shape : shapes()) {
        benchmark::RegisterBenchmark((std::string(shape.name) + "/hostile").c_str(), [&shape](benchmark::State& state) {
            run(state, shape, false);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(shape.name) + "/baseline").c_str(),
            [&shape](benchmark::State& state) { run(state, shape, true); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\npeak memory grew by %ld KiB while every hostile shape was read once (the inputs: %lld KiB)\n", grown,
        (long long)(total / 1024));
    return 0;
}
