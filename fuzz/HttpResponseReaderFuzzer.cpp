// HTTP/1.1 responses as a server writes them (the first byte chooses how the rest is split, as a socket might
// hand it over): reading never crashes or hangs, comes to the same end read whole or in pieces, keeps no more
// fields than its budget, and keeps no line break or control character in a field.

#include "FuzzEnvironment.h"

#include "HttpPieces.h"
#include "Platform/Foundation/HttpResponseReader.h"

#include <algorithm>

using platform::HttpResponseReader;

namespace {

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
    const testsupport::HttpRead whole = testsupport::readHttpInPieces(bytes, std::max<qsizetype>(1, bytes.size()));
    const testsupport::HttpRead pieces = testsupport::readHttpInPieces(bytes, data[0] % 16 + 1);
    FUZZ_CHECK(!whole.leftUnread && !pieces.leftUnread);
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
