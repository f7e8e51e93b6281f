// What the readers of outside input spend on the shapes a hostile peer writes, against a plain input of the
// same size (the baseline): binary property lists whose objects are shared, overlap or loop, XML with a
// declared entity or 20,000 attributes, feeds with 100,000 attributes or 1 MiB of text pieces, HTTP responses
// whose head never ends or whose body comes in one-byte chunks, and a deflate body that inflates 1000-fold
// (decoded under a 1 MiB budget) against a plain body of the same size on the wire. Before the
// benchmarks the process reads every hostile shape once and prints how far its peak memory grew, beside the
// inputs' total size.

#include "PZKit/Services/PZUpdateXMLParserDelegate.h"
#include "Platform/Foundation/ContentDecoder.h"
#include "Platform/Foundation/HttpResponseReader.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Platform/Foundation/HostileInputs.h"

#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <cstdio>
#include <functional>
#include <vector>

using platform::PropertyList;

namespace {

enum class Reader { PropertyList, Feed, Http, Deflate };

struct Shape {
    const char* name;
    std::function<QByteArray()> make;
    Reader reader = Reader::PropertyList;
};

QByteArray httpHead(QByteArrayView fields)
{
    return "HTTP/1.1 200 OK\r\n" + fields.toByteArray() + "\r\n";
}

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
        { "feed/attributes-100000", [] { return hostile::attributesFeed(100000); }, Reader::Feed },
        { "feed/pieces-1MiB", [] { return hostile::piecesFeed((1 << 20) / 8 - 16); }, Reader::Feed },
        { "http/endless-header-8MiB", [] { return "HTTP/1.1 200 OK\r\nX-Endless: " + QByteArray(8 << 20, 'a'); },
            Reader::Http },
        { "http/one-byte-chunks-1MiB",
            [] { return httpHead("Transfer-Encoding: chunked\r\n") + QByteArray("1\r\nx\r\n").repeated(1 << 17); },
            Reader::Http },
        { "http/deflate-1000-fold", [] { return qCompress(QByteArray(64 << 20, '\0'), 9).mid(4); }, Reader::Deflate },
    };
    return all;
}

// A list or a feed of the same size holding one plain text.
QByteArray baselineOf(const Shape& shape, qsizetype size)
{
    if (shape.reader == Reader::Http) {
        // A body of the length stated, the head and body together of the size given.
        QByteArray head;
        qsizetype length = size;
        for (int round = 0; round < 3; ++round) {
            head = httpHead("Content-Length: " + QByteArray::number(length) + "\r\n");
            length = std::max<qsizetype>(0, size - head.size());
        }
        return head + QByteArray(length, 'x');
    }
    if (shape.reader == Reader::Deflate) {
        return QByteArray(size, 'x');
    }
    if (shape.reader == Reader::Feed) {
        const QByteArray head = "<Update><BundleId>a.b</BundleId><Name>";
        const QByteArray tail = "</Name></Update>";
        return head + QByteArray(std::max<qsizetype>(0, size - head.size() - tail.size()), 'x') + tail;
    }
    return PropertyList::serialize(QString(std::max<qsizetype>(0, size - 16), u'x'));
}

bool readOnce(const Shape& shape, const QByteArray& input, bool baseline = false)
{
    if (shape.reader == Reader::Http) {
        platform::HttpResponseReader reader;
        QByteArrayView rest(input);
        QByteArray body;
        platform::HttpResponseReader::Status status = platform::HttpResponseReader::Status::HeadEnded;
        while (status == platform::HttpResponseReader::Status::HeadEnded) {
            status = reader.read(rest, body);
        }
        return status == platform::HttpResponseReader::Status::Ended;
    }
    if (shape.reader == Reader::Deflate) {
        QByteArray body;
        if (baseline) {
            // A body without a coding is taken as it comes.
            body.append(input);
            return true;
        }
        const auto decoder = platform::ContentDecoder::forEncoding("deflate", 1 << 20);
        return decoder->decode(input, body) == platform::ContentDecoder::Result::Decoded;
    }
    if (shape.reader == Reader::Feed) {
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
        read = readOnce(shape, input, baseline);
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
