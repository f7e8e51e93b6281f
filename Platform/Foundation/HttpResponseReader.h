#pragma once

// Reads one HTTP/1.1 response to a GET as its bytes arrive: the status line, the header fields (obsolete folding
// joined), then the body framed by chunks, by a stated length or by the close. Everything that is not body is
// held to fixed budgets and refused as soon as it passes them, so a peer that never ends a line costs no more.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

namespace platform {

class HttpResponseReader {
public:
    // The status line and header fields together; the trailer section after chunks has the same budget.
    static constexpr qsizetype maximumHeadBytes = 64 << 10;
    static constexpr int maximumHeaderFields = 256;
    // A chunk-size line, extensions included.
    static constexpr qsizetype maximumChunkLineBytes = 4 << 10;

    enum class Status {
        NeedMore, // everything given was read
        HeadEnded, // the head has just ended; the body follows on the next read
        Ended, // the response is complete
        Malformed, // framing that cannot be trusted, or an interim status
        Truncated, // the peer closed before the response was complete
    };

    // Reads from the front of the input, taking what it read off it, and appends body bytes (still under their
    // content coding) to the body. Stops after the head so that the caller can look at it before the body.
    Status read(QByteArrayView& input, QByteArray& body);
    // The peer has closed: Ended when the body runs to the close, Truncated when something is still missing.
    Status close();

    int statusCode() const { return status_; }
    // Fields in the order sent, names as sent, folded lines joined by a space.
    const QList<std::pair<QByteArray, QByteArray>>& fields() const { return fields_; }
    // The length the head states, when the body is framed by it.
    std::optional<qint64> statedLength() const { return statedLength_; }

private:
    enum class Stage { StatusLine, Fields, Body, ChunkLine, ChunkData, ChunkEnd, Trailers, Done, Failed };
    enum class Framing { None, Length, Chunked, Close };
    enum class Line { Complete, Partial, TooLong };

    // Takes bytes up to and including a line feed, within what is left of the section's budget; a complete line
    // (its break dropped) is valid until line_ is next emptied, an incomplete one waits in line_.
    Line takeLine(QByteArrayView& input, qsizetype budget, QByteArrayView& line);
    bool statusLine(QByteArrayView line);
    bool fieldLine(QByteArrayView line, bool keep);
    bool chunkLine(QByteArrayView line);
    // Moves what is left of the body or chunk from the input to the body; true once nothing is left.
    bool takeRemaining(QByteArrayView& input, QByteArray& body);
    bool endHead();
    Status fail();

    Stage stage_ = Stage::StatusLine;
    Framing framing_ = Framing::None;
    QByteArray line_;
    qsizetype sectionBytes_ = 0;
    int sectionFields_ = 0;
    int status_ = 0;
    bool http10_ = false;
    QList<std::pair<QByteArray, QByteArray>> fields_;
    std::optional<qint64> statedLength_;
    qint64 remaining_ = 0;
};

} // namespace platform
