#pragma once

// One exchange of a URL session: a GET over a connection of its own (TCP, or TLS with the peer's certificate
// verified against the system's authorities and the session's extra ones, host name included), its answer read
// within the task's budgets. It lives on the session's loader thread, and deletes itself later once finished.

#include "Platform/Foundation/ContentDecoder.h"
#include "Platform/Foundation/HttpResponseReader.h"
#include "Platform/Foundation/URLSession.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QSslSocket;
class QTimer;

namespace platform {

class HttpConnection : public QObject {
    Q_OBJECT

public:
    struct Budget {
        // Decoded body bytes; 0: no limit.
        qint64 maximumBodyBytes = 0;
        // Seconds the exchange may go without receiving anything.
        double idleTimeout = 60;
    };
    // An answer (response and body) or a failure.
    struct Outcome {
        std::optional<HTTPURLResponse> response;
        QByteArray body;
        std::optional<URLError> error;
    };
    // Told the head once it has ended; false when the body is not wanted (a redirect about to be followed):
    // the exchange then finishes with the response alone.
    using HeadCheck = std::function<bool(const HTTPURLResponse&)>;
    using Finished = std::function<void(Outcome&& outcome)>;

    HttpConnection(const QUrl& url, Budget budget, QList<QSslCertificate> trustedCertificates, QObject* parent);
    ~HttpConnection() override;

    // Finished runs once, on this thread.
    void start(HeadCheck headCheck, Finished finished);
    // Ends the exchange with that error; finished runs before this returns, unless it already has.
    void abort(const URLError& error);

private:
    void sendRequest();
    void receive();
    void consume(QByteArrayView bytes);
    bool headEnded();
    bool takeBody(const QByteArray& raw);
    bool takeFraming(qint64 bytes);
    void complete();
    void closed();
    void failed(int socketError);
    void fail(qint64 code, const QString& description);
    void end(Outcome&& outcome);

    const QUrl url_;
    const Budget budget_;
    const QList<QSslCertificate> trustedCertificates_;
    HeadCheck headCheck_;
    Finished finished_;
    QSslSocket* socket_ = nullptr;
    QTimer* idle_ = nullptr;
    HttpResponseReader reader_;
    std::unique_ptr<ContentDecoder> decoder_;
    std::optional<HTTPURLResponse> response_;
    QByteArray body_;
    qint64 bodyBytesOnTheWire_ = 0;
    qint64 framingBytes_ = 0;
    qint64 wireBudget_ = 0;
    bool certificateRejected_ = false;
    bool done_ = false;
};

} // namespace platform
