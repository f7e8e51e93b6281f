#include "Platform/Foundation/HttpResponseReader.h"
#include "HttpPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using platform::HttpResponseReader;
using Status = HttpResponseReader::Status;

namespace {

// Feeds the reply in pieces of the size given, as a socket might hand them over, then closes unless the reader
// has finished first.
testsupport::HttpRead readInPieces(const std::string& reply, qsizetype piece)
{
    const testsupport::HttpRead read
        = testsupport::readHttpInPieces(QByteArrayView(reply.data(), qsizetype(reply.size())), piece);
    EXPECT_FALSE(read.leftUnread);
    return read;
}

// A head of exactly that many bytes, one field padded to fill it.
std::string headOfSize(size_t size)
{
    const std::string start = "HTTP/1.1 200 OK\r\nX-Pad: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(size - start.size() - end.size(), 'p') + end;
}

// However the bytes are split, the reader comes to the same end: lines ended by CRLF or LF alone, folded fields
// joined, chunks with extensions and trailers (which are not fields of the response), statuses without a body,
// and the budget of the head held to the byte.
TEST(HttpResponseReaderTest, ComesToTheSameEndHoweverTheBytesAreSplit)
{
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const size_t budget = HttpResponseReader::maximumHeadBytes;
    const struct {
        const char* what;
        std::string reply;
        Status end;
        QByteArray body;
        int fields = -1;
    } cases[] = {
        { "line feeds alone", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", Status::Ended, "hi", 1 },
        { "a status without reason, read to the close", "HTTP/1.0 404\r\n\r\nnot here", Status::Ended, "not here", 0 },
        { "chunks and trailers", chunked + "2;a=b\r\nhe\r\n3 \r\nllo\r\n0\r\nX-T: 1\r\n\r\n", Status::Ended, "hello",
            1 },
        { "no body after 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", Status::Ended, "", 1 },
        { "a head of exactly the budget", headOfSize(budget) + "ok", Status::Ended, "ok", 1 },
        { "chunks cut off", chunked + "5\r\nhel", Status::Truncated, "hel" },
        { "a head cut off", "HTTP/1.1 200 OK\r\nContent-Len", Status::Truncated, "" },
        { "a head one byte over the budget", headOfSize(budget + 1) + "ok", Status::Malformed, "" },
        { "a bare CR in a field", "HTTP/1.1 200 OK\r\nX-A: a\rb\r\n\r\n", Status::Malformed, "" },
        { "a space before the colon", "HTTP/1.1 200 OK\r\nX-A : b\r\n\r\n", Status::Malformed, "" },
        { "a fold before any field", "HTTP/1.1 200 OK\r\n X-A: b\r\n\r\n", Status::Malformed, "" },
        { "a transfer coding beside chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
            Status::Malformed, "" },
        { "chunks from an HTTP/1.0 peer", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
            Status::Malformed, "" },
        { "chunk data longer than its size", chunked + "5\r\nhelloX\r\n0\r\n\r\n", Status::Malformed, "hello" },
        { "a chunk size without digits", chunked + ";a=b\r\n", Status::Malformed, "" },
        { "a status of three digits outside the classes", "HTTP/1.1 600 What\r\n\r\n", Status::Malformed, "" },
    };
    for (const auto& c : cases) {
        for (const qsizetype piece : { qsizetype(1), qsizetype(7), qsizetype(c.reply.size()) }) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            const testsupport::HttpRead read = readInPieces(c.reply, piece);
            EXPECT_EQ(read.end, c.end);
            EXPECT_EQ(read.body, c.body);
            if (c.fields >= 0) {
                EXPECT_EQ(read.fields.size(), qsizetype(c.fields));
            }
        }
    }
}

TEST(HttpResponseReaderTest, KeepsFieldsAsSentWithFoldsJoined)
{
    const testsupport::HttpRead read
        = readInPieces("HTTP/1.1 201 Created\r\ncontent-TYPE:text/plain \r\nX-A: one\r\n\t two \r\n  "
                       "three\r\nContent-Length: 0\r\n\r\n",
            3);
    EXPECT_EQ(read.end, Status::Ended);
    EXPECT_EQ(read.status, 201);
    const QList<std::pair<QByteArray, QByteArray>> expected {
        { "content-TYPE", "text/plain" },
        { "X-A", "one two three" },
        { "Content-Length", "0" },
    };
    EXPECT_EQ(read.fields, expected);
}

} // namespace
