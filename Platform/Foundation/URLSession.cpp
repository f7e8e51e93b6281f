#include "Platform/Foundation/URLSession.h"

#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// As on the platform: the 17th redirect of a task fails it.
constexpr int maximumRedirects = 16;

// What one task has seen so far, across its redirects; loader thread only.
struct Transfer {
    QByteArray body;
    int redirects = 0;
    bool overLimit = false;
    bool pastDeadline = false;
    bool badFraming = false;
    QTimer* deadline = nullptr;
};

// Qt reports an HTTP error status as an error; the platform hands it over as a response with its body. Below
// 400 Qt reports no status error, so any error there is about the transfer (a body that does not decompress).
bool isStatusAnswer(QNetworkReply::NetworkError error, int status)
{
    using E = QNetworkReply::NetworkError;
    if (error == E::NoError) {
        return true;
    }
    if (status < 400) {
        return false;
    }
    return (error >= E::ContentAccessDenied && error <= E::UnknownContentError && error != E::ContentReSendError)
        || error == E::ProtocolInvalidOperationError
        || (error >= E::InternalServerError && error <= E::UnknownServerError);
}

qint64 platformCode(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return URLErrorCode::CannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
        return URLErrorCode::NetworkConnectionLost;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return URLErrorCode::CannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
    case E::OperationCanceledError: // only the transfer timeout cancels a request the caller did not
        return URLErrorCode::TimedOut;
    case E::SslHandshakeFailedError:
        return URLErrorCode::ServerCertificateUntrusted;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
        return URLErrorCode::NotConnectedToInternet;
    case E::TooManyRedirectsError:
        return URLErrorCode::HTTPTooManyRedirects;
    case E::InsecureRedirectError:
        return URLErrorCode::AppTransportSecurityRequiresSecureConnection;
    case E::ProtocolUnknownError:
        return URLErrorCode::UnsupportedURL;
    case E::ProtocolFailure:
        return URLErrorCode::BadServerResponse;
    case E::UnknownContentError: // the body did not decompress
        return URLErrorCode::CannotDecodeContentData;
    default:
        return URLErrorCode::Unknown;
    }
}

// The length a reply states, when it states one: every Content-Length header (Qt joins repeated ones with ", ")
// must be the same plain decimal within range. False when the framing cannot be trusted.
bool statedLengthIsSound(const QNetworkReply& reply)
{
    if (!reply.hasRawHeader("Content-Length")) {
        return true;
    }
    std::optional<QByteArray> first;
    for (const QByteArray& part : reply.rawHeader("Content-Length").split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = !digits.isEmpty()
            && std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
        if (ok) {
            digits.toLongLong(&ok);
        }
        if (!ok || (first && *first != digits)) {
            return false;
        }
        first = digits;
    }
    return true;
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Lives for the process; replaced by tests and stopped with the application object.
URLSession*& sharedSession()
{
    static URLSession* session = nullptr;
    return session;
}

void stopSharedSession()
{
    URLSession* session = nullptr;
    {
        std::lock_guard lock(sharedMutex());
        std::swap(session, sharedSession());
    }
    delete session;
}

} // namespace

struct URLSession::Loader {
    explicit Loader(const URLSessionConfiguration& settings)
        : configuration(settings)
    {
        RunLoop::main(); // made here, on the caller's thread, before a completion posts to it
        thread.setObjectName(QStringLiteral("URLSession loader"));
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }

    // Loader thread.
    QNetworkAccessManager& network()
    {
        if (!manager) {
            manager = new QNetworkAccessManager(context);
        }
        return *manager;
    }

    void start(const std::shared_ptr<URLSessionDataTask>& task);
    // One hop of the task: a GET of the address, then the next hop, the answer or the failure.
    void send(
        const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer, const QUrl& url);
    void finish(const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer,
        const std::optional<QByteArray>& data, const std::optional<HTTPURLResponse>& response,
        const std::optional<URLError>& error);
    void complete(const std::shared_ptr<URLSessionDataTask>& task, const std::optional<QByteArray>& data,
        const std::optional<HTTPURLResponse>& response, const std::optional<URLError>& error);
    void shutDown();
    bool isClosing() const
    {
        std::lock_guard lock(mutex);
        return closing;
    }

    const URLSessionConfiguration configuration;
    QThread thread;
    QObject* context = nullptr;
    QNetworkAccessManager* manager = nullptr;

    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    int running = 0;
    bool closing = false;
};

void URLSession::Loader::start(const std::shared_ptr<URLSessionDataTask>& task)
{
    if (task->cancelled_) {
        complete(task, std::nullopt, std::nullopt, URLError { URLErrorCode::Cancelled, QStringLiteral("cancelled") });
        return;
    }
    const QUrl url = task->url_;
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        complete(task, std::nullopt, std::nullopt,
            URLError { URLErrorCode::UnsupportedURL, QStringLiteral("unsupported URL") });
        return;
    }
    if (!url.isValid() || scheme.isEmpty() || url.host().isEmpty()) {
        complete(task, std::nullopt, std::nullopt, URLError { URLErrorCode::BadURL, QStringLiteral("bad URL") });
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    // The whole task, redirects included, ends by this time however steadily the bytes come.
    double resource = configuration.timeoutIntervalForResource;
    if (const double stated = task->resourceTimeout_; stated > 0) {
        resource = std::min(resource, stated);
    }
    transfer->deadline = new QTimer(context);
    transfer->deadline->setSingleShot(true);
    transfer->deadline->setTimerType(Qt::CoarseTimer);
    QObject::connect(transfer->deadline, &QTimer::timeout, transfer->deadline, [task, transfer] {
        transfer->pastDeadline = true;
        if (task->reply_) {
            task->reply_->abort();
        }
    });
    transfer->deadline->start(int(std::clamp(resource, 0.001, 2.0e6) * 1000.0));
    send(task, transfer, url);
}

void URLSession::Loader::send(
    const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer, const QUrl& url)
{
    QNetworkRequest request(url);
    // Qt's transfer timeout restarts with every byte: the platform's idle timeout.
    request.setTransferTimeout(int(std::clamp(configuration.timeoutIntervalForRequest, 0.001, 2.0e6) * 1000.0));
    // Redirects are followed here, hop by hop, so that each target is checked and counted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!configuration.additionalTrustedCertificates.isEmpty()) {
        tls.addCaCertificates(configuration.additionalTrustedCertificates);
    }
    request.setSslConfiguration(tls);

    QNetworkReply* reply = network().get(request);
    task->reply_ = reply;
    transfer->body.clear();
    const qint64 limit = task->maximumBytes_;

    const auto failOverLimit = [reply, transfer] {
        transfer->overLimit = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, limit, failOverLimit] {
        if (!reply->isFinished() && !statedLengthIsSound(*reply)) {
            transfer->badFraming = true;
            reply->abort();
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (limit > 0 && !reply->isFinished() && length.isValid() && length.toLongLong() > limit) {
            failOverLimit();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, limit, failOverLimit] {
        if (reply->isFinished() || transfer->overLimit || transfer->pastDeadline || transfer->badFraming
            || !reply->isOpen()) {
            return;
        }
        transfer->body += reply->readAll();
        if (limit > 0 && transfer->body.size() > limit) {
            failOverLimit();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, transfer, limit, task] {
        reply->deleteLater();
        const auto fail = [&](qint64 code, const QString& description) {
            finish(task, transfer, std::nullopt, std::nullopt, URLError { code, description });
        };
        // Replies cut short by the session's end count as cancelled.
        const bool cancelled = task->cancelled_ || isClosing();
        if (!transfer->overLimit && !transfer->pastDeadline && !transfer->badFraming && !cancelled && reply->isOpen()) {
            transfer->body += reply->readAll();
            transfer->overLimit = limit > 0 && transfer->body.size() > limit;
        }
        if (transfer->badFraming) {
            fail(URLErrorCode::BadServerResponse, QStringLiteral("bad server response"));
            return;
        }
        if (transfer->overLimit) {
            fail(URLErrorCode::DataLengthExceedsMaximum, QStringLiteral("resource exceeds maximum size"));
            return;
        }
        if (transfer->pastDeadline) {
            fail(URLErrorCode::TimedOut, QStringLiteral("the request timed out"));
            return;
        }
        if (cancelled) {
            fail(URLErrorCode::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.isValid() ? status.toInt() : 0;
        if (status.isValid() && !statedLengthIsSound(*reply)) {
            fail(URLErrorCode::BadServerResponse, QStringLiteral("bad server response"));
            return;
        }
        // A redirect without a target is handed over as the answer, body and all, as the platform does.
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        const bool hasTarget
            = target.isValid() && !target.toUrl().isEmpty() && !reply->rawHeader("Location").trimmed().isEmpty();
        if (code >= 300 && code < 400 && hasTarget && reply->error() == QNetworkReply::NoError) {
            const QUrl next = reply->url().resolved(target.toUrl());
            if (next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
                fail(URLErrorCode::AppTransportSecurityRequiresSecureConnection,
                    QStringLiteral("redirect to an insecure address"));
                return;
            }
            if (++transfer->redirects > maximumRedirects) {
                fail(URLErrorCode::HTTPTooManyRedirects, QStringLiteral("too many HTTP redirects"));
                return;
            }
            send(task, transfer, next);
            return;
        }
        // An interim status is never the answer to a request.
        if (status.isValid() && code < 200) {
            fail(URLErrorCode::BadServerResponse, QStringLiteral("bad server response"));
            return;
        }
        if (status.isValid() && isStatusAnswer(reply->error(), code)) {
            HTTPURLResponse response;
            response.url = reply->url();
            response.statusCode = code;
            for (const auto& [name, value] : reply->rawHeaderPairs()) {
                response.allHeaderFields.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            }
            finish(task, transfer, transfer->body, response, std::nullopt);
            return;
        }
        fail(platformCode(reply->error()), reply->errorString());
    });
}

void URLSession::Loader::finish(const std::shared_ptr<URLSessionDataTask>& task,
    const std::shared_ptr<Transfer>& transfer, const std::optional<QByteArray>& data,
    const std::optional<HTTPURLResponse>& response, const std::optional<URLError>& error)
{
    if (transfer->deadline) {
        transfer->deadline->stop();
        transfer->deadline->deleteLater();
        transfer->deadline = nullptr;
    }
    complete(task, data, response, error);
}

void URLSession::Loader::complete(const std::shared_ptr<URLSessionDataTask>& task,
    const std::optional<QByteArray>& data, const std::optional<HTTPURLResponse>& response,
    const std::optional<URLError>& error)
{
    URLSession::Completion completion = std::move(task->completion_);
    task->completion_ = nullptr;
    task->state_ = URLSessionDataTask::State::Completed;
    if (completion) {
        completion(data, response, error);
        // What the completion holds is released on the main thread.
        RunLoop::main().post([done = std::move(completion)] {});
    }
    {
        std::lock_guard lock(mutex);
        --running;
    }
    idle.notify_all();
}

void URLSession::Loader::shutDown()
{
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    // Requests queued before this point start first; then every live one is cancelled.
    QMetaObject::invokeMethod(
        context,
        [this] {
            if (manager) {
                for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>()) {
                    reply->abort();
                }
                delete manager;
                manager = nullptr;
            }
        },
        thread.isRunning() ? Qt::BlockingQueuedConnection : Qt::DirectConnection);
    thread.quit();
    thread.wait();
    delete context;
    context = nullptr;
}

URLSession& URLSession::shared()
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSession()) {
        sharedSession() = new URLSession();
        static const bool routine = [] {
            qAddPostRoutine(stopSharedSession);
            return true;
        }();
        Q_UNUSED(routine);
    }
    return *sharedSession();
}

void URLSession::configureShared(const URLSessionConfiguration& configuration)
{
    stopSharedSession();
    std::lock_guard lock(sharedMutex());
    sharedSession() = new URLSession(configuration);
}

URLSession::URLSession(const URLSessionConfiguration& configuration)
    : loader_(std::make_shared<Loader>(configuration))
{
}

URLSession::~URLSession()
{
    loader_->shutDown();
}

const URLSessionConfiguration& URLSession::configuration() const
{
    return loader_->configuration;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(const QUrl& url, Completion completion)
{
    return std::make_shared<URLSessionDataTask>(loader_, url, std::move(completion));
}

bool URLSession::waitUntilIdle(double seconds) const
{
    std::unique_lock lock(loader_->mutex);
    return loader_->idle.wait_for(
        lock, std::chrono::duration<double>(seconds), [this] { return loader_->running == 0; });
}

URLSessionDataTask::URLSessionDataTask(
    std::weak_ptr<URLSession::Loader> loader, const QUrl& url, URLSession::Completion completion)
    : loader_(std::move(loader))
    , url_(url)
    , completion_(std::move(completion))
{
}

URLSessionDataTask::State URLSessionDataTask::state() const
{
    return state_;
}

void URLSessionDataTask::resume()
{
    State expected = State::Suspended;
    if (!state_.compare_exchange_strong(expected, State::Running)) {
        return;
    }
    const std::shared_ptr<URLSession::Loader> loader = loader_.lock();
    bool accepted = false;
    if (loader) {
        std::lock_guard lock(loader->mutex);
        if (!loader->closing) {
            ++loader->running;
            accepted = true;
        }
    }
    if (!accepted) {
        // The session is gone: nothing will run the request.
        cancelled_ = true;
        state_ = State::Completed;
        if (URLSession::Completion completion = std::move(completion_)) {
            completion_ = nullptr;
            completion(std::nullopt, std::nullopt, URLError { URLErrorCode::Cancelled, QStringLiteral("cancelled") });
        }
        return;
    }
    QMetaObject::invokeMethod(
        loader->context, [loader, self = shared_from_this()] { loader->start(self); }, Qt::QueuedConnection);
}

void URLSessionDataTask::cancel()
{
    if (state_ == State::Completed || cancelled_.exchange(true)) {
        return;
    }
    if (state_ == State::Suspended) {
        resume();
        state_ = State::Canceling;
        return;
    }
    state_ = State::Canceling;
    if (const std::shared_ptr<URLSession::Loader> loader = loader_.lock()) {
        QMetaObject::invokeMethod(
            loader->context,
            [self = shared_from_this()] {
                if (self->reply_) {
                    self->reply_->abort();
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace platform
