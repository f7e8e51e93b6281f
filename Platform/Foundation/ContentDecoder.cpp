#include "Platform/Foundation/ContentDecoder.h"

#include <QList>

#include <zlib.h>

#include <algorithm>

namespace platform {

struct ContentDecoder::Stream {
    z_stream z {};
    bool open = false;

    ~Stream()
    {
        if (open) {
            inflateEnd(&z);
        }
    }
};

std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(QByteArrayView contentEncoding, qint64 budget)
{
    QList<QByteArray> codings;
    for (const QByteArray& item : contentEncoding.toByteArray().split(',')) {
        const QByteArray coding = item.trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity") {
            codings.append(coding);
        }
    }
    if (codings.size() != 1) {
        return nullptr;
    }
    if (codings.front() == "gzip" || codings.front() == "x-gzip") {
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Gzip, budget));
    }
    if (codings.front() == "deflate") {
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Deflate, budget));
    }
    return nullptr;
}

ContentDecoder::ContentDecoder(Kind kind, qint64 budget)
    : kind_(kind)
    , budget_(budget)
    , stream_(std::make_unique<Stream>())
{
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::begin(QByteArrayView first)
{
    int windowBits = 16 + MAX_WBITS;
    if (kind_ == Kind::Deflate) {
        // "deflate" is meant to be zlib-wrapped, but servers also send the bare stream.
        const auto method = static_cast<unsigned char>(first[0]);
        const auto flags = static_cast<unsigned char>(first[1]);
        const bool wrapped = (method & 0x0f) == Z_DEFLATED && (method >> 4) <= 7 && ((method << 8) | flags) % 31 == 0;
        windowBits = wrapped ? MAX_WBITS : -MAX_WBITS;
    }
    stream_->open = inflateInit2(&stream_->z, windowBits) == Z_OK;
    return stream_->open;
}

ContentDecoder::Result ContentDecoder::decode(QByteArrayView input, QByteArray& output)
{
    if (failed_) {
        return Result::Corrupt;
    }
    if (input.isEmpty()) {
        return Result::Decoded;
    }
    QByteArray joined;
    if (!stream_->open) {
        if (kind_ == Kind::Deflate && opening_.size() + input.size() < 2) {
            opening_.append(input);
            return Result::Decoded;
        }
        joined = opening_ + input.toByteArray();
        opening_.clear();
        input = joined;
        if (!begin(input)) {
            failed_ = true;
            return Result::Corrupt;
        }
    }
    z_stream& z = stream_->z;
    unsigned char buffer[16 << 10];
    while (!input.isEmpty()) {
        if (ended_) {
            // Another gzip member may follow; nothing may follow a deflate stream.
            if (kind_ != Kind::Gzip || inflateReset(&z) != Z_OK) {
                failed_ = true;
                return Result::Corrupt;
            }
            ended_ = false;
        }
        const auto given = uInt(std::min<qsizetype>(input.size(), 1 << 20));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = given;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof(buffer);
            const int status = inflate(&z, Z_NO_FLUSH);
            const bool stuck = status == Z_BUF_ERROR && z.avail_in > 0;
            if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || stuck) {
                failed_ = true;
                return Result::Corrupt;
            }
            const qsizetype made = qsizetype(sizeof(buffer) - z.avail_out);
            // At most one buffer is inflated past what the budget allows, and none of it is kept.
            if (budget_ > 0 && output.size() + made > budget_) {
                failed_ = true;
                return Result::OverBudget;
            }
            output.append(reinterpret_cast<const char*>(buffer), made);
            if (status == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (status == Z_BUF_ERROR) {
                break;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
        input = input.sliced(given - z.avail_in);
    }
    return Result::Decoded;
}

ContentDecoder::Result ContentDecoder::finish()
{
    if (failed_) {
        return Result::Corrupt;
    }
    if (!stream_->open) {
        return opening_.isEmpty() ? Result::Decoded : Result::Corrupt;
    }
    return ended_ ? Result::Decoded : Result::Corrupt;
}

} // namespace platform
