// HTTP/1.1 responses as a server writes them (the first byte chooses how the rest is split, as a socket might
// hand it over): reading never crashes or hangs, comes to the same end read whole or in pieces, keeps no more
// fields than its budget, and keeps no line break or control character in a field.

#include "FuzzEnvironment.h"

#include "Platform/Foundation/HttpResponseReader.h"

#include <algorithm>

using platform::HttpResponseReader;
using Status = HttpResponseReader::Status;

namespace {

struct Read {
    Status end = Status::NeedMore;
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> fields;
};

Read readInPieces(QByteArrayView bytes, qsizetype piece)
{
    HttpResponseReader reader;
    Read result;
    for (qsizetype at = 0; at < bytes.size() && result.end == Status::NeedMore; at += piece) {
        QByteArrayView input = bytes.sliced(at, std::min(piece, bytes.size() - at));
        Status status = Status::HeadEnded;
        while (status == Status::HeadEnded) {
            status = reader.read(input, result.body);
        }
        if (status == Status::NeedMore) {
            FUZZ_CHECK(input.isEmpty());
        } else {
            result.end = status;
        }
    }
    if (result.end == Status::NeedMore) {
        result.end = reader.close();
    }
    result.status = reader.statusCode();
    result.fields = reader.fields();
    return result;
}

bool isPlain(const QByteArray& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20) {
        return 0;
    }
    const QByteArray bytes = fuzz::FuzzEnvironment::bytes(data + 1, size - 1);
    const Read whole = readInPieces(bytes, std::max<qsizetype>(1, bytes.size()));
    const Read pieces = readInPieces(bytes, data[0] % 16 + 1);
    FUZZ_CHECK(whole.end == pieces.end);
    FUZZ_CHECK(whole.status == pieces.status);
    FUZZ_CHECK(whole.body == pieces.body);
    FUZZ_CHECK(whole.fields == pieces.fields);
    FUZZ_CHECK(whole.body.size() <= bytes.size());
    FUZZ_CHECK(whole.fields.size() <= HttpResponseReader::maximumHeaderFields);
    for (const auto& [name, value] : whole.fields) {
        FUZZ_CHECK(!name.isEmpty() && isPlain(name) && isPlain(value));
    }
    return 0;
}
