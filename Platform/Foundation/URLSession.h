#pragma once

// URL loading (NSURLSession) on an HTTP/1.1 client of our own over QSslSocket, one connection per request. A
// session has one loader thread of its own; requests run there and so do their completions, which hand any
// further work to the main queue. As on the platform, an HTTP error status is a response, not an error; a
// failure carries the platform's error code. Certificates are always verified; extra trusted authorities are a
// session setting. Only http and https addresses load; redirects are followed only to https, at most 16 of them.
// A task ends at its resource timeout however steadily its bytes come; an interim (1xx) status, framing that
// cannot be trusted or a head past its budget (HttpResponseReader) is a bad server response, and a body that
// does not decode is an error. The byte limit holds for the decoded body, so a compressed body stops there.
// Tasks are shared objects (std::shared_ptr); a session's tasks hold it weakly.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class HttpConnection;

// NSURLErrorDomain
namespace URLErrorCode {
inline constexpr qint64 Unknown = -1;
inline constexpr qint64 Cancelled = -999;
inline constexpr qint64 BadURL = -1000;
inline constexpr qint64 TimedOut = -1001;
inline constexpr qint64 UnsupportedURL = -1002;
inline constexpr qint64 CannotFindHost = -1003;
inline constexpr qint64 CannotConnectToHost = -1004;
inline constexpr qint64 NetworkConnectionLost = -1005;
inline constexpr qint64 HTTPTooManyRedirects = -1007;
inline constexpr qint64 NotConnectedToInternet = -1009;
inline constexpr qint64 BadServerResponse = -1011;
inline constexpr qint64 CannotDecodeContentData = -1015;
inline constexpr qint64 AppTransportSecurityRequiresSecureConnection = -1022;
inline constexpr qint64 DataLengthExceedsMaximum = -1103;
inline constexpr qint64 SecureConnectionFailed = -1200;
inline constexpr qint64 ServerCertificateUntrusted = -1202;
} // namespace URLErrorCode

struct URLError {
    qint64 code = URLErrorCode::Unknown;
    QString localizedDescription;
};

// NSHTTPURLResponse: the final address, the status and the header fields (names as sent).
struct HTTPURLResponse {
    QUrl url;
    int statusCode = 0;
    QMap<QString, QString> allHeaderFields;
};

struct URLSessionConfiguration {
    // Seconds a request may go without receiving anything.
    double timeoutIntervalForRequest = 60;
    // Seconds a whole task may take, redirects included (the platform's seven days).
    double timeoutIntervalForResource = 7 * 86400;
    // Authorities trusted beside the system's (tests: a certificate made for the loopback server).
    QList<QSslCertificate> additionalTrustedCertificates;
};

class URLSessionDataTask;

class URLSession {
public:
    // Runs on the session's loader thread once: data and response on an answer, an error otherwise.
    using Completion = std::function<void(const std::optional<QByteArray>& data,
        const std::optional<HTTPURLResponse>& response, const std::optional<URLError>& error)>;

    // The process's shared session; use it at once rather than keeping the reference.
    static URLSession& shared();
    // Tests: replaces the shared session by one with these settings; the old one's tasks are cancelled.
    static void configureShared(const URLSessionConfiguration& configuration);

    explicit URLSession(const URLSessionConfiguration& configuration = {});
    // Cancels what is still running (each completion runs, with Cancelled) and stops the loader thread.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const URLSessionConfiguration& configuration() const;

    // A GET of the address, suspended until resumed.
    std::shared_ptr<URLSessionDataTask> dataTask(const QUrl& url, Completion completion);

    // Tests: waits, at most that many seconds, until no task of the session is running; false on timeout.
    bool waitUntilIdle(double seconds) const;

    struct Loader;

private:
    std::shared_ptr<Loader> loader_;
};

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

    QUrl originalURL() const { return url_; }
    State state() const;
    // A reply body longer than this fails the task with DataLengthExceedsMaximum; 0 means no limit.
    void setMaximumResponseBytes(qint64 bytes) { maximumBytes_ = bytes; }
    qint64 maximumResponseBytes() const { return maximumBytes_; }
    // Seconds the whole task may take when that is less than the session's resource timeout; 0: the session's.
    // Set before resume().
    void setResourceTimeout(double seconds) { resourceTimeout_ = seconds; }
    double resourceTimeout() const { return resourceTimeout_; }

    void resume();
    // The completion runs with Cancelled unless the task has already completed.
    void cancel();

    URLSessionDataTask(std::weak_ptr<URLSession::Loader> loader, const QUrl& url, URLSession::Completion completion);

private:
    friend struct URLSession::Loader;

    std::weak_ptr<URLSession::Loader> loader_;
    QUrl url_;
    URLSession::Completion completion_;
    std::atomic<qint64> maximumBytes_ { 0 };
    std::atomic<double> resourceTimeout_ { 0 };
    std::atomic<State> state_ { State::Suspended };
    std::atomic<bool> cancelled_ { false };
    QPointer<HttpConnection> connection_; // loader thread only; the hop under way
};

} // namespace platform
