// What the readers of outside input spend on the shapes a hostile peer writes, against a plain input of the
// same size (the baseline): binary property lists whose objects are shared, overlap or loop, XML with a
// declared entity, 20,000 attributes, nested namespace declarations, declared encodings, great depth or long
// runs of small elements, feeds and script output of the same shapes, HTTP responses whose head never ends or
// whose body comes in one-byte chunks, and a deflate body that inflates 1000-fold (decoded under a 1 MiB budget)
// against a plain body of the same size on the wire. Before the benchmarks the process prints a table: for each
// shape its time per read and the peak memory the read adds, beside the plain input's, and the ratios; then how
// far its peak memory grew while it read every hostile shape once, beside the inputs' total size.

#include "PZKit/Services/PZUpdateXMLParserDelegate.h"
#include "Platform/Foundation/ContentDecoder.h"
#include "Platform/Foundation/HttpResponseReader.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Platform/Foundation/HostileInputs.h"

#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

using platform::PropertyList;

namespace {

enum class Reader { PropertyList, XmlList, Feed, Http, Deflate };

constexpr qsizetype mib = 1 << 20;

// Nests of 500 elements, each declaring 8 namespace prefixes, side by side in a feed of about `size` bytes.
QByteArray namespacesFeed(qsizetype size)
{
    const QByteArray nest
        = QByteArray("<a" + hostile::namespaceDeclarations(8) + ">").repeated(500) + QByteArray("</a>").repeated(500);
    return "<Update>" + nest.repeated(std::max<qsizetype>(1, (size - 64) / nest.size()))
        + "<BundleId>a.b</BundleId></Update>";
}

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
        { "plist/entity-1MiB", [] { return hostile::entityXml(4000, 1 << 20); }, Reader::XmlList },
        { "plist/attributes-20000", [] { return hostile::attributesXml(20000); }, Reader::XmlList },
        { "plist/namespaces-16MiB", [] { return hostile::nestedNamespacesXml(500, 8, 16 * mib); }, Reader::XmlList },
        { "plist/namespaces-in-utf7",
            [] {
                return hostile::utf7(
                    "<plist version=\"1.0\">", "<array" + hostile::namespaceDeclarations(20000) + "></array></plist>");
            },
            Reader::XmlList },
        { "plist/utf16-16MiB",
            [] {
                return hostile::utf16(
                    "<plist version=\"1.0\"><string>" + QByteArray(8 * mib - 64, 'x') + "</string></plist>");
            },
            Reader::XmlList },
        { "plist/latin1-16MiB",
            [] {
                return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist version=\"1.0\"><string>"
                    + QByteArray(16 * mib - 128, '\xE9') + "</string></plist>";
            },
            Reader::XmlList },
        { "plist/deep-200000", [] { return hostile::nestedArraysXml(200000); }, Reader::XmlList },
        { "plist/true-elements-16MiB", [] { return hostile::smallElementsXml("<true/>", 16 * mib); }, Reader::XmlList },
        { "plist/integers-16MiB", [] { return hostile::smallElementsXml("<integer>1</integer>", 16 * mib); },
            Reader::XmlList },
        { "plist/string-pieces-16MiB",
            [] { return hostile::smallElementsXml("<string>a<!---->b&amp;c</string>", 16 * mib); }, Reader::XmlList },
        { "script/namespaces-1MiB", [] { return hostile::nestedNamespacesXml(500, 8, mib); }, Reader::XmlList },
        { "feed/attributes-100000", [] { return hostile::attributesFeed(100000); }, Reader::Feed },
        { "feed/pieces-1MiB", [] { return hostile::piecesFeed((1 << 20) / 8 - 16); }, Reader::Feed },
        { "feed/namespaces-1MiB", [] { return namespacesFeed(mib); }, Reader::Feed },
        { "feed/empty-elements-1MiB", [] { return hostile::smallElementsFeed("<a/>", mib); }, Reader::Feed },
        { "feed/attributes-in-utf7", [] { return hostile::utf7({}, hostile::attributesFeed(20000)); }, Reader::Feed },
        { "http/endless-header-8MiB", [] { return "HTTP/1.1 200 OK\r\nX-Endless: " + QByteArray(8 << 20, 'a'); },
            Reader::Http },
        { "http/one-byte-chunks-1MiB",
            [] { return httpHead("Transfer-Encoding: chunked\r\n") + QByteArray("1\r\nx\r\n").repeated(1 << 17); },
            Reader::Http },
        { "http/deflate-1000-fold", [] { return qCompress(QByteArray(64 << 20, '\0'), 9).mid(4); }, Reader::Deflate },
    };
    return all;
}

// A list (binary or XML) or a feed of the same size holding one plain text.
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
    if (shape.reader == Reader::XmlList) {
        const QByteArray list = PropertyList::serialize(QString(), PropertyList::Format::Xml);
        return PropertyList::serialize(
            QString(std::max<qsizetype>(0, size - list.size()), u'x'), PropertyList::Format::Xml);
    }
    return PropertyList::serialize(QString(std::max<qsizetype>(0, size - 16), u'x'));
}

// For XML, also an ordinary document of the same size, as such documents are written: a list of short keyed
// texts and numbers (a preference file, an Info.plist), a feed of its six fields over and over. Every element is a
// report of the parser, which one long text is not; both comparisons are printed.
QByteArray ordinaryOf(const Shape& shape, qsizetype size)
{
    QByteArray body;
    QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    QByteArray tail = "</dict>\n</plist>\n";
    if (shape.reader == Reader::Feed) {
        head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Update>\n";
        tail = "</Update>\n";
    }
    // Entries while a whole one still fits, then the last short text made up to the size.
    for (int i = 0; head.size() + body.size() + tail.size() + 256 < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (shape.reader == Reader::Feed) {
            body += "\t<Name>Velmo Dock " + n + "</Name>\n\t<BundleId>a.b</BundleId>\n\t<MiniVersion>1.2." + n
                + "</MiniVersion>\n\t<ExpiredOSVersion>99.0.0</ExpiredOSVersion>\n\t<ExpiredDate>2099-01-01</"
                  "ExpiredDate>"
                  "\n\t<ForceUpdateToTheLatest>false</ForceUpdateToTheLatest>\n";
        } else {
            body += "\t<key>NSWindowFrame Preview " + n + "</key>\n\t<string>{{120, 80}, {640, 480}} at " + n
                + "</string>\n\t<key>count " + n + "</key>\n\t<integer>" + n + "</integer>\n";
        }
    }
    const qsizetype rest = std::max<qsizetype>(0, size - head.size() - body.size() - tail.size() - 40);
    body += shape.reader == Reader::Feed ? "<Name>" + QByteArray(rest, 'x') + "</Name>"
                                         : "<key>last</key><string>" + QByteArray(rest, 'x') + "</string>";
    return head + body + tail;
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

double secondsPerRead(const Shape& shape, const QByteArray& input, bool baseline)
{
    using clock = std::chrono::steady_clock;
    double best = 1e9;
    const auto start = clock::now();
    for (int round = 0; round < 20 && (round < 3 || clock::now() - start < std::chrono::milliseconds(300)); ++round) {
        const auto begun = clock::now();
        benchmark::DoNotOptimize(readOnce(shape, input, baseline));
        best = std::min(best, std::chrono::duration<double>(clock::now() - begun).count());
    }
    return best;
}

// The peak memory one read adds to what is resident before it, in KiB.
long peakOfRead(const Shape& shape, const QByteArray& input, bool baseline)
{
    ::malloc_trim(0);
    const long resident = bench::statusKiB("VmRSS");
    bench::resetPeak();
    benchmark::DoNotOptimize(readOnce(shape, input, baseline));
    return std::max(0L, bench::statusKiB("VmHWM") - resident);
}

// Every shape beside plain inputs of the same size (one long text; for XML also an ordinary document): time per
// read, peak memory added, and the ratios.
void printSideBySide()
{
    std::printf("%-30s %6s %5s | %9s %9s %6s %9s %6s | %8s %8s %6s %8s %6s\n", "shape", "KiB", "reads", "ms", "text_ms",
        "ratio", "ord_ms", "ratio", "KiB", "text_KiB", "ratio", "ord_KiB", "ratio");
    // A peak below a page or two is noise; memory ratios are taken over at least 64 KiB.
    const auto memoryRatio = [](long a, long b) { return double(std::max(a, 64L)) / double(std::max(b, 64L)); };
    for (const Shape& shape : shapes()) {
        const QByteArray hostileInput = shape.make();
        const QByteArray plain = baselineOf(shape, hostileInput.size());
        const bool xml = shape.reader == Reader::XmlList || shape.reader == Reader::Feed;
        const QByteArray ordinary = xml ? ordinaryOf(shape, hostileInput.size()) : QByteArray();
        const bool reads = readOnce(shape, hostileInput);
        const double hostileTime = secondsPerRead(shape, hostileInput, false);
        const double plainTime = secondsPerRead(shape, plain, true);
        const long hostilePeak = peakOfRead(shape, hostileInput, false);
        const long plainPeak = peakOfRead(shape, plain, true);
        std::printf("%-30s %6lld %5s | %9.3f %9.3f %6.2f", shape.name, (long long)(hostileInput.size() / 1024),
            reads ? "yes" : "no", hostileTime * 1e3, plainTime * 1e3, hostileTime / plainTime);
        if (xml) {
            const double ordinaryTime = secondsPerRead(shape, ordinary, true);
            std::printf(" %9.3f %6.2f", ordinaryTime * 1e3, hostileTime / ordinaryTime);
        } else {
            std::printf(" %9s %6s", "-", "-");
        }
        std::printf(" | %8ld %8ld %6.2f", hostilePeak, plainPeak, memoryRatio(hostilePeak, plainPeak));
        if (xml) {
            const long ordinaryPeak = peakOfRead(shape, ordinary, true);
            std::printf(" %8ld %6.2f\n", ordinaryPeak, memoryRatio(hostilePeak, ordinaryPeak));
        } else {
            std::printf(" %8s %6s\n", "-", "-");
        }
    }
    std::printf("\n");
}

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
    printSideBySide();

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
