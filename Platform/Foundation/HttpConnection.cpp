/*
 * Carries one GET over a socket of its own. start wires the socket's signals and a single-shot
 * idle timer, then connects; the request is written once TCP is up, or for https once the
 * handshake has finished. Each batch of bytes read is fed through HttpResponseReader. When the
 * head ends, its fields become an HTTPURLResponse, the caller's head check may stop the exchange
 * there, and a decoder and a wire budget are chosen from Content-Encoding and the body limit; body
 * and framing bytes are then counted against that budget as they arrive. Every way out, whether
 * completion, a reader or socket failure, the timeout or abort, goes through end, which acts once,
 * tears the socket down, schedules deletion and then calls finished.
 */
#include "Platform/Foundation/HttpConnection.h"

#include <QHash>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// The socket hands over at most this much at a time, so that a peer that never stops sending is read no further
// ahead of the budgets than this.
constexpr qint64 readChunkBytes = 64 << 10;

// What an encoded body may take on the wire beside its decoded budget: data that does not compress grows a
// little under deflate, and headers and trailers of its own.
qint64 encodedAllowance(qint64 budget)
{
    // Worked: a 1 MiB budget (1048576) gives 1024 + 4096 = 5120 bytes of allowance.
    return budget / 1024 + 4096;
}

// Every field of that name, compared without case, joined by ", " in the order sent; empty when
// there is none. "Content-Encoding: gzip" and a later "content-encoding: deflate" give "gzip,
// deflate".
QByteArray fieldValue(const HttpResponseReader& reader, QByteArrayView name)
{
    QByteArray value;
    for (const auto& [field, text] : reader.fields()) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            value += (value.isEmpty() ? "" : ", ") + text;
        }
    }
    return value;
}

// Bytes a request line or Host field may carry: printable, without space.
bool isPlainToken(const QByteArray& text)
{
    // Bytes 0x21 to 0x7e only, so a space, CR, LF or NUL in the target or host cannot split the
    // request line or add a field.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c > ' ' && c < 0x7f; });
}

} // namespace

HttpConnection::HttpConnection(
    const QUrl& url, Budget budget, QList<QSslCertificate> trustedCertificates, QObject* parent)
    : QObject(parent)
    , url_(url)
    , budget_(budget)
    , trustedCertificates_(std::move(trustedCertificates))
{
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::start(HeadCheck headCheck, Finished finished)
{
    headCheck_ = std::move(headCheck);
    finished_ = std::move(finished);
    // The scheme is compared without case; any scheme but https goes over plain TCP.
    const bool secure = url_.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (secure && !QSslSocket::supportsSsl()) {
        fail(URLErrorCode::SecureConnectionFailed, QStringLiteral("no TLS support"));
        return;
    }
    socket_ = new QSslSocket(this);
    // With the socket's own buffer capped, the socket stops taking from the peer while 64 KiB wait
    // unread.
    socket_->setReadBufferSize(readChunkBytes);
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setTimerType(Qt::CoarseTimer);
    // Clamped to 1 ms through 2e6 s, so that 2e9 ms still fits an int and a zero or negative
    // timeout still fires. receive restarts the timer for each chunk, so it measures silence
    // rather than total time.
    idle_->setInterval(int(std::clamp(budget_.idleTimeout, 0.001, 2.0e6) * 1000.0));
    connect(idle_, &QTimer::timeout, this,
        [this] { fail(URLErrorCode::TimedOut, QStringLiteral("the request timed out")); });
    // For https, connected only means TCP is up; the request waits for encrypted, which follows
    // the handshake and certificate check.
    connect(socket_, &QSslSocket::connected, this, [this, secure] {
        if (!secure) {
            sendRequest();
        }
    });
    connect(socket_, &QSslSocket::encrypted, this, &HttpConnection::sendRequest);
    connect(socket_, &QSslSocket::readyRead, this, &HttpConnection::receive);
    connect(socket_, &QSslSocket::disconnected, this, &HttpConnection::closed);
    connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) { failed(error); });
    // This only records the refusal. The handshake then fails through errorOccurred, where the
    // flag picks ServerCertificateUntrusted over SecureConnectionFailed.
    connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) { certificateRejected_ = true; });
    // Started before connecting, so name lookup, connecting and the handshake are timed as well.
    idle_->start();
    const QString host = url_.host();
    if (secure) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.addCaCertificates(trustedCertificates_);
        socket_->setSslConfiguration(tls);
        // The host name given here is the one the certificate must name.
        socket_->connectToHostEncrypted(host, quint16(url_.port(443)));
    } else {
        socket_->connectToHost(host, quint16(url_.port(80)));
    }
}

void HttpConnection::abort(const URLError& error)
{
    // This goes through end, so it does nothing once the exchange has finished.
    end({ std::nullopt, {}, error });
}

void HttpConnection::sendRequest()
{
    QByteArray target = url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) {
        target.prepend('/');
    }
    QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal holds colons and is bracketed, as in a URL's authority.
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const bool secure = url_.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (const int port = url_.port(); port >= 0 && port != (secure ? 443 : 80)) {
        host += ':' + QByteArray::number(port);
    }
    if (!isPlainToken(target) || !isPlainToken(host)) {
        fail(URLErrorCode::BadURL, QStringLiteral("bad URL"));
        return;
    }
    // One request per connection: the answer then ends no later than the close.
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n");
}

void HttpConnection::receive()
{
    // done_ is checked each round because consume may end the exchange, after which the socket has
    // been aborted.
    while (!done_ && socket_->bytesAvailable() > 0) {
        idle_->start();
        consume(socket_->read(readChunkBytes));
    }
}

void HttpConnection::consume(QByteArrayView bytes)
{
    // The reader stops after the head and may leave bytes unread; the loop goes on reading the
    // body from the rest of the same input.
    while (!done_) {
        QByteArray raw;
        const qsizetype before = bytes.size();
        // Captured before the read. On the read that ends the head it is false, so the status line
        // and fields, which have the reader's own budget, are not counted as framing.
        const bool inBody = response_.has_value();
        const HttpResponseReader::Status status = reader_.read(bytes, raw);
        // Bytes the reader used minus the body it produced are chunk lines, breaks and trailers.
        // For example, 20 bytes taken with 10 body bytes count 10 framing bytes.
        if (inBody && !takeFraming(before - bytes.size() - raw.size())) {
            return;
        }
        if (!raw.isEmpty() && !takeBody(raw)) {
            return;
        }
        // Malformed also covers interim 1xx statuses and those above 599, which the reader
        // refuses.
        switch (status) {
        case HttpResponseReader::Status::NeedMore:
            return;
        case HttpResponseReader::Status::HeadEnded:
            // False means headEnded has already ended the exchange.
            if (!headEnded()) {
                return;
            }
            break;
        case HttpResponseReader::Status::Ended:
            complete();
            return;
        case HttpResponseReader::Status::Malformed:
        case HttpResponseReader::Status::Truncated:
            fail(URLErrorCode::BadServerResponse, QStringLiteral("bad server response"));
            return;
        }
    }
}

bool HttpConnection::headEnded()
{
    HTTPURLResponse response;
    response.url = url_;
    response.statusCode = reader_.statusCode();
    // Fields given more than once are joined, under the name as first sent.
    QHash<QByteArray, QString> names;
    for (const auto& [name, value] : reader_.fields()) {
        const QByteArray key = name.toLower();
        const QString text = QString::fromLatin1(value);
        if (const auto known = names.constFind(key); known != names.cend()) {
            QString& joined = response.allHeaderFields[*known];
            joined += (joined.isEmpty() ? QString() : QStringLiteral(", ")) + text;
        } else {
            names.insert(key, QString::fromLatin1(name));
            response.allHeaderFields.insert(QString::fromLatin1(name), text);
        }
    }
    // Kept for complete, which hands it out with the body.
    response_ = response;
    // Through a copy: the check may end this exchange, which lets go of the stored one.
    const HeadCheck check = headCheck_;
    if (check && !check(response)) {
        // The response goes out with no body and no error; end aborts the socket, so the rest is
        // never read.
        end({ std::move(response), {}, std::nullopt });
        return false;
    }
    const qint64 limit = budget_.maximumBodyBytes;
    // A null decoder leaves the body as it arrives (see takeBody).
    decoder_ = ContentDecoder::forEncoding(fieldValue(reader_, "Content-Encoding"), limit);
    // Worked: a limit of 0 keeps wireBudget_ at 0, which every check reads as no limit. A limit of
    // 1000 gives 1000 without a decoder, or 1000 + 0 + 4096 = 5096 with one.
    wireBudget_ = limit > 0 ? limit + (decoder_ ? encodedAllowance(limit) : 0) : 0;
    // A stated length over the wire budget fails before any of the body is read. The reader states
    // a length only when the body is framed by it.
    if (const std::optional<qint64> stated = reader_.statedLength();
        wireBudget_ > 0 && stated && *stated > wireBudget_) {
        fail(URLErrorCode::DataLengthExceedsMaximum, QStringLiteral("resource exceeds maximum size"));
        return false;
    }
    return true;
}

bool HttpConnection::takeBody(const QByteArray& raw)
{
    // Counted before decoding, so a compressed body can fail here on its wire size even though its
    // decoded size stays under the limit.
    bodyBytesOnTheWire_ += raw.size();
    if (wireBudget_ > 0 && bodyBytesOnTheWire_ > wireBudget_) {
        fail(URLErrorCode::DataLengthExceedsMaximum, QStringLiteral("resource exceeds maximum size"));
        return false;
    }
    if (!decoder_) {
        body_ += raw;
        return true;
    }
    // The decoder appends what it decodes to body_; its OverBudget is reported the same way as the
    // wire check.
    switch (decoder_->decode(raw, body_)) {
    case ContentDecoder::Result::Decoded:
        return true;
    case ContentDecoder::Result::OverBudget:
        fail(URLErrorCode::DataLengthExceedsMaximum, QStringLiteral("resource exceeds maximum size"));
        return false;
    case ContentDecoder::Result::Corrupt:
        break;
    }
    fail(URLErrorCode::CannotDecodeContentData, QStringLiteral("cannot decode raw data"));
    return false;
}

// Chunk lines and trailers count against the budget of the body they frame, so that one-byte chunks with long
// extensions are not read without end; room is left for a trailer section.
bool HttpConnection::takeFraming(qint64 bytes)
{
    framingBytes_ += bytes;
    // Worked: with a wire budget of 1000, framing may reach 1000 + 65536 bytes.
    if (wireBudget_ > 0 && framingBytes_ > wireBudget_ + HttpResponseReader::maximumHeadBytes) {
        fail(URLErrorCode::DataLengthExceedsMaximum, QStringLiteral("resource exceeds maximum size"));
        return false;
    }
    return true;
}

void HttpConnection::complete()
{
    // finish lets the decoder report a stream that stopped early; any result but Decoded fails the
    // exchange.
    if (decoder_ && decoder_->finish() != ContentDecoder::Result::Decoded) {
        fail(URLErrorCode::CannotDecodeContentData, QStringLiteral("cannot decode raw data"));
        return;
    }
    end({ response_, std::move(body_), std::nullopt });
}

void HttpConnection::closed()
{
    // Both the disconnected signal and failed, on RemoteHostClosedError, lead here; done_ keeps
    // the second from acting.
    if (done_) {
        return;
    }
    // What came before the close is read first.
    receive();
    // Reading the rest may itself have completed or failed the exchange.
    if (done_) {
        return;
    }
    // Only a body framed by the close ends well here. A close during the head, a chunk, or short
    // of a stated length comes back Truncated and is reported as a lost connection.
    switch (reader_.close()) {
    case HttpResponseReader::Status::Ended:
        complete();
        return;
    case HttpResponseReader::Status::Truncated:
        fail(URLErrorCode::NetworkConnectionLost, QStringLiteral("the network connection was lost"));
        return;
    default:
        fail(URLErrorCode::BadServerResponse, QStringLiteral("bad server response"));
        return;
    }
}

void HttpConnection::failed(int socketError)
{
    if (done_) {
        return;
    }
    switch (QAbstractSocket::SocketError(socketError)) {
    // A peer's close goes through closed, so a body framed by the close still completes.
    case QAbstractSocket::RemoteHostClosedError:
        closed();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(URLErrorCode::CannotConnectToHost, socket_->errorString());
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(URLErrorCode::CannotFindHost, socket_->errorString());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(URLErrorCode::TimedOut, socket_->errorString());
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        // sslErrors, earlier in the same handshake, sets certificateRejected_.
        fail(certificateRejected_ ? URLErrorCode::ServerCertificateUntrusted : URLErrorCode::SecureConnectionFailed,
            socket_->errorString());
        return;
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(URLErrorCode::SecureConnectionFailed, socket_->errorString());
        return;
    case QAbstractSocket::NetworkError:
        // After connecting, a network error is a lost connection; before that, a failure to
        // connect.
        fail(socket_->state() == QAbstractSocket::ConnectedState ? URLErrorCode::NetworkConnectionLost
                                                                 : URLErrorCode::CannotConnectToHost,
            socket_->errorString());
        return;
    default:
        fail(URLErrorCode::Unknown, socket_->errorString());
        return;
    }
}

void HttpConnection::fail(qint64 code, const QString& description)
{
    // Only the error goes out, with no response, even if the head had already been read.
    end({ std::nullopt, {}, URLError { code, description } });
}

void HttpConnection::end(Outcome&& outcome)
{
    // The first outcome wins; any later one is dropped.
    if (done_) {
        return;
    }
    done_ = true;
    if (idle_) {
        idle_->stop();
    }
    if (socket_) {
        // Disconnecting first keeps the signals abort itself raises from calling back in.
        disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
    headCheck_ = nullptr;
    // Taken into a local, so the member is empty while the callback runs.
    const Finished finished = std::move(finished_);
    finished_ = nullptr;
    // Not now: this may be inside one of the socket's signals.
    deleteLater();
    // The object lives on until the event loop runs the deletion, so the callback may still use
    // it. This runs before end returns, as abort promises.
    if (finished) {
        finished(std::move(outcome));
    }
}

} // namespace platform
