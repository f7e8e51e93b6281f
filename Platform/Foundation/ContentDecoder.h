#pragma once

// Undoes a response body's content coding (gzip or deflate) as its bytes arrive, never making more decoded bytes
// than its budget allows, so that a small body that inflates without end is stopped at the budget.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace platform {

class ContentDecoder {
public:
    enum class Result { Decoded, OverBudget, Corrupt };

    // A decoder for the coding a Content-Encoding value names; none when the body is to be handed over as sent
    // (no coding, identity, or codings this does not decode). A budget of 0 is no budget.
    static std::unique_ptr<ContentDecoder> forEncoding(QByteArrayView contentEncoding, qint64 budget);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Appends what the input decodes to; stops at the first piece that would pass the budget.
    Result decode(QByteArrayView input, QByteArray& output);
    // The body has ended: Corrupt when its stream has not.
    Result finish();

private:
    enum class Kind { Gzip, Deflate };
    struct Stream;

    ContentDecoder(Kind kind, qint64 budget);
    bool begin(QByteArrayView first);

    Kind kind_;
    qint64 budget_;
    std::unique_ptr<Stream> stream_;
    // The first bytes of a deflate body, which tell a zlib wrapper from a raw stream.
    QByteArray opening_;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace platform
