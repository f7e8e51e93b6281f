/*
 * Parses a response as it arrives, as a state machine over stage_. read loops over the stages and
 * takes lines through takeLine, which holds each section to a byte budget and keeps an unfinished
 * line in line_ until its break arrives. statusLine and fieldLine check and record the head.
 * endHead then picks the framing from Transfer-Encoding, Content-Length and the status, and read
 * returns HeadEnded so the caller sees the head before any body. Body bytes leave through
 * takeRemaining for lengths and chunks, or straight through when the close frames the body. A
 * refusal goes through fail, and every later read returns Malformed.
 */
#include "Platform/Foundation/HttpResponseReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    // The value of a hex digit in either case, or -1, which ends the size in chunkLine.
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A field name's characters (RFC 9110 token).
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)
        || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Text a line may carry: no control character but the tab (a bare CR or a NUL could split a field elsewhere).
bool isPlainText(QByteArrayView text)
{
    return std::none_of(text.cbegin(), text.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1f other than tab, and 0x7f, are refused; bytes at 0x80 and above pass.
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

QByteArrayView withoutWhitespace(QByteArrayView text)
{
    // Only spaces and tabs are trimmed. The result views the same bytes as its input.
    while (!text.isEmpty() && isWhitespace(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isWhitespace(text.back())) {
        text.chop(1);
    }
    return text;
}

QList<QByteArrayView> listItems(QByteArrayView value)
{
    QList<QByteArrayView> items;
    // Splits at each comma without regard to quoting, and keeps empty items: "chunked, " gives
    // "chunked" and "", and an empty value gives one empty item.
    for (qsizetype start = 0;;) {
        const qsizetype comma = value.indexOf(',', start);
        items.append(withoutWhitespace(value.sliced(start, (comma < 0 ? value.size() : comma) - start)));
        if (comma < 0) {
            return items;
        }
        start = comma + 1;
    }
}

constexpr QByteArrayView versionPrefix = "HTTP/1.";

} // namespace

HttpResponseReader::Status HttpResponseReader::read(QByteArrayView& input, QByteArray& body)
{
    // Stages that finish a line or some data break to the next round, so one input can run through
    // several stages. read returns only when the input runs out or the head, the response or the
    // parse ends.
    for (;;) {
        switch (stage_) {
        case Stage::Failed:
            return Status::Malformed;
        case Stage::Done:
            return Status::Ended;
        case Stage::StatusLine:
        case Stage::Fields: {
            QByteArrayView line;
            const Line taken = takeLine(input, maximumHeadBytes, line);
            if (taken == Line::TooLong) {
                return fail();
            }
            if (taken == Line::Partial) {
                // Bytes that cannot begin a status line are refused before the line ends.
                const qsizetype seen = std::min(line_.size(), versionPrefix.size());
                if (stage_ == Stage::StatusLine && QByteArrayView(line_).first(seen) != versionPrefix.first(seen)) {
                    return fail();
                }
                return Status::NeedMore;
            }
            // An empty line ends the fields. As a status line, an empty line is simply malformed.
            const bool ended = stage_ == Stage::Fields && line.isEmpty();
            if (stage_ == Stage::StatusLine ? !statusLine(line) : !ended && !fieldLine(line, true)) {
                return fail();
            }
            // Empties the pending line; a complete line taken from line_ has been used by now.
            line_.resize(0);
            if (ended) {
                return endHead() ? Status::HeadEnded : fail();
            }
            // sectionBytes_ is not reset, so the status line and all fields share
            // maximumHeadBytes.
            stage_ = Stage::Fields;
            break;
        }
        case Stage::Body: {
            if (input.isEmpty()) {
                return Status::NeedMore;
            }
            // Under close framing every byte is body, and Done comes only from close().
            if (framing_ == Framing::Close) {
                body.append(input);
                input = {};
                return Status::NeedMore;
            }
            // Bytes past the stated length stay in the input; the next round returns Ended.
            if (takeRemaining(input, body)) {
                stage_ = Stage::Done;
            }
            break;
        }
        case Stage::ChunkLine: {
            QByteArrayView line;
            const Line taken = takeLine(input, maximumChunkLineBytes, line);
            if (taken == Line::TooLong) {
                return fail();
            }
            if (taken == Line::Partial) {
                return Status::NeedMore;
            }
            if (!chunkLine(line)) {
                return fail();
            }
            line_.resize(0);
            // Each chunk line gets a fresh 4 KiB. The field count also restarts, so trailers have
            // their own limit.
            sectionBytes_ = 0;
            sectionFields_ = 0;
            // A zero-size chunk is the last, and the trailers follow.
            stage_ = remaining_ == 0 ? Stage::Trailers : Stage::ChunkData;
            break;
        }
        case Stage::ChunkData: {
            if (input.isEmpty()) {
                return Status::NeedMore;
            }
            if (takeRemaining(input, body)) {
                sectionBytes_ = 0;
                stage_ = Stage::ChunkEnd;
            }
            break;
        }
        case Stage::ChunkEnd: {
            // Only the line break may follow a chunk's data.
            QByteArrayView line;
            // A budget of 2 allows only "\r\n" or "\n". Worked: with "x\r\n", room is 2 and "x\r"
            // holds no LF, while the input is 3 bytes, so it is TooLong.
            const Line taken = takeLine(input, 2, line);
            if (taken == Line::TooLong || (taken == Line::Complete && !line.isEmpty())) {
                return fail();
            }
            if (taken == Line::Partial) {
                return Status::NeedMore;
            }
            line_.resize(0);
            sectionBytes_ = 0;
            stage_ = Stage::ChunkLine;
            break;
        }
        case Stage::Trailers: {
            QByteArrayView line;
            const Line taken = takeLine(input, maximumHeadBytes, line);
            if (taken == Line::TooLong) {
                return fail();
            }
            if (taken == Line::Partial) {
                return Status::NeedMore;
            }
            if (line.isEmpty()) {
                stage_ = Stage::Done;
            } else if (!fieldLine(line, false)) {
                return fail();
            }
            line_.resize(0);
            break;
        }
        }
    }
}

bool HttpResponseReader::takeRemaining(QByteArrayView& input, QByteArray& body)
{
    // remaining_ may be larger than the input; the smaller of the two is taken. Worked: remaining
    // 10 and input 4 takes 4, leaves 6 and returns false.
    const qsizetype take = qsizetype(std::min<qint64>(remaining_, input.size()));
    body.append(input.first(take));
    input = input.sliced(take);
    remaining_ -= take;
    return remaining_ == 0;
}

HttpResponseReader::Status HttpResponseReader::close()
{
    switch (stage_) {
    case Stage::Failed:
        return Status::Malformed;
    case Stage::Done:
        return Status::Ended;
    case Stage::Body:
        // Done gives Ended and Failed gives Malformed. Otherwise only a body framed by the close
        // ends well.
        if (framing_ == Framing::Close) {
            stage_ = Stage::Done;
            return Status::Ended;
        }
        return Status::Truncated;
    default:
        return Status::Truncated;
    }
}

HttpResponseReader::Line HttpResponseReader::takeLine(QByteArrayView& input, qsizetype budget, QByteArrayView& line)
{
    // Refused before the bytes are kept, or even looked through: a line without end costs no more than its budget.
    const qsizetype room = budget - sectionBytes_;
    // Only the first room bytes are searched. Worked: with 4000 of 4096 used, a 200-byte input
    // with no LF in its first 96 bytes is TooLong and nothing is copied. A 50-byte input with no
    // LF is kept whole in line_.
    const auto* end = static_cast<const char*>(std::memchr(input.data(), '\n', size_t(std::min(input.size(), room))));
    if (!end && input.size() > room) {
        return Line::TooLong;
    }
    const qsizetype take = end ? end - input.data() + 1 : input.size();
    sectionBytes_ += take;
    const QByteArrayView taken = input.first(take);
    input = input.sliced(take);
    if (!end) {
        line_.append(taken);
        return Line::Partial;
    }
    // A line that came whole is read where it lies.
    if (line_.isEmpty()) {
        line = taken;
    } else {
        line_.append(taken);
        line = line_;
    }
    // Drops the LF and any CR before it, so lines ended by a bare LF are read too.
    line.chop(1);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return Line::Complete;
}

bool HttpResponseReader::statusLine(QByteArrayView line)
{
    // HTTP/1.x SP 3DIGIT [SP reason]
    if (line.size() < 12 || !line.startsWith(versionPrefix) || !isDigit(line[7]) || line[8] != ' '
        || !std::all_of(line.begin() + 9, line.begin() + 12, isDigit)) {
        return false;
    }
    if (line.size() > 12 && (line[12] != ' ' || !isPlainText(line.sliced(13)))) {
        return false;
    }
    // Any minor digit is accepted; only whether it is 0 is kept.
    http10_ = line[7] == '0';
    status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    // An interim status is never the answer to a request; a status outside the defined classes is no answer.
    return status_ >= 200 && status_ <= 599;
}

bool HttpResponseReader::fieldLine(QByteArrayView line, bool keep)
{
    if (!isPlainText(line)) {
        return false;
    }
    // Callers treat an empty line as the end of the section, so the line has a first byte here.
    if (isWhitespace(line.front())) {
        // Obsolete folding continues the field before; there must be one.
        if (sectionFields_ == 0) {
            return false;
        }
        const QByteArrayView more = withoutWhitespace(line);
        // With keep false, as for trailers, a folded line is only checked.
        if (keep && !more.isEmpty()) {
            QByteArray& value = fields_.last().second;
            if (!value.isEmpty()) {
                value.append(' ');
            }
            value.append(more);
        }
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // An empty name, or any non-token byte before the first colon (a space included), is refused.
    // The count rises before the test, so the 257th field in a section fails.
    if (colon <= 0 || !std::all_of(line.begin(), line.begin() + colon, isTokenChar)
        || ++sectionFields_ > maximumHeaderFields) {
        return false;
    }
    if (keep) {
        // The name is kept as sent; the value is trimmed of spaces and tabs at both ends.
        fields_.append({ line.first(colon).toByteArray(), withoutWhitespace(line.sliced(colon + 1)).toByteArray() });
    }
    return true;
}

bool HttpResponseReader::chunkLine(QByteArrayView line)
{
    // chunk-size [BWS ; extensions]: hex within range.
    qint64 size = 0;
    qsizetype at = 0;
    // Worked: "1a;x" gives 26 and stops at ';'. The test before each step refuses any size for
    // which size * 16 + digit would pass the qint64 maximum.
    for (; at < line.size() && hexValue(line[at]) >= 0; ++at) {
        const int digit = hexValue(line[at]);
        if (size > (std::numeric_limits<qint64>::max() - digit) / 16) {
            return false;
        }
        size = size * 16 + digit;
    }
    if (at == 0) {
        return false;
    }
    while (at < line.size() && isWhitespace(line[at])) {
        ++at;
    }
    // After the size and any whitespace, only an extension part that begins with ';' and is plain
    // text may follow; it is not read further.
    if (at < line.size() && (line[at] != ';' || !isPlainText(line.sliced(at)))) {
        return false;
    }
    remaining_ = size;
    return true;
}

bool HttpResponseReader::endHead()
{
    bool transferCoded = false;
    QList<QByteArray> codings;
    std::optional<QByteArrayView> length;
    for (const auto& [name, value] : std::as_const(fields_)) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            transferCoded = true;
            // Repeated Transfer-Encoding fields add their codings, so "chunked" given twice fails
            // the check below.
            for (const QByteArrayView item : listItems(value)) {
                codings.append(item.toByteArray().toLower());
            }
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // One plain decimal, the same each time it is given.
            for (const QByteArrayView item : listItems(value)) {
                // Worked: "10, 10" gives 10. "10, 11", "+10", an empty item and "010" beside "10"
                // are all refused, since the items are compared as text.
                if (item.isEmpty() || !std::all_of(item.cbegin(), item.cend(), isDigit)
                    || (length && *length != item)) {
                    return false;
                }
                length = item;
            }
        }
    }
    std::optional<qint64> stated;
    if (length) {
        bool inRange = false;
        // Only digits reach this, so it fails only when the value overflows qint64.
        stated = length->toLongLong(&inRange);
        if (!inRange) {
            return false;
        }
    }
    sectionBytes_ = 0;
    // 204 and 304 have no body, whatever their fields state. HeadEnded is returned, then Ended on
    // the next read.
    if (status_ == 204 || status_ == 304) {
        stage_ = Stage::Done;
        return true;
    }
    if (transferCoded) {
        // Chunks frame the body, whatever length is stated beside them; no other transfer coding is read, and
        // an HTTP/1.0 peer cannot send one.
        if (http10_ || codings != QList<QByteArray> { "chunked" }) {
            // The codings must be ["chunked"] and nothing else: "gzip, chunked" is refused. They
            // were lower-cased above.
            return false;
        }
        framing_ = Framing::Chunked;
        stage_ = Stage::ChunkLine;
        return true;
    }
    if (stated) {
        framing_ = Framing::Length;
        statedLength_ = stated;
        remaining_ = *stated;
        stage_ = remaining_ == 0 ? Stage::Done : Stage::Body;
        return true;
    }
    // With neither chunks nor a length, the body runs to the peer's close.
    framing_ = Framing::Close;
    stage_ = Stage::Body;
    return true;
}

HttpResponseReader::Status HttpResponseReader::fail()
{
    stage_ = Stage::Failed;
    // Frees any pending line; Failed is never left.
    line_.clear();
    return Status::Malformed;
}

} // namespace platform
