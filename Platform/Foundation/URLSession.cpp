#include "Platform/Foundation/URLSession.h"

#include "Platform/Foundation/HttpConnection.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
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
    int redirects = 0;
    QTimer* deadline = nullptr;
};

const URLError cancelledError { URLErrorCode::Cancelled, QStringLiteral("cancelled") };

// Where a redirect leads, when it says so: the platform follows these statuses to a Location that reads as an
// address, resolved against the address answering. Anything else is the answer, body and all.
std::optional<QUrl> redirectTarget(const HTTPURLResponse& response)
{
    if (response.statusCode != 301 && response.statusCode != 302 && response.statusCode != 303
        && response.statusCode != 307 && response.statusCode != 308) {
        return std::nullopt;
    }
    QByteArray location;
    for (auto field = response.allHeaderFields.cbegin(); field != response.allHeaderFields.cend(); ++field) {
        if (field.key().compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0) {
            location = field.value().toLatin1().trimmed();
        }
    }
    const QUrl target = QUrl::fromEncoded(location);
    if (location.isEmpty() || !target.isValid()) {
        return std::nullopt;
    }
    const QUrl next = response.url.resolved(target);
    if (!next.isValid() || next.scheme().isEmpty()) {
        return std::nullopt;
    }
    return next;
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

    void start(const std::shared_ptr<URLSessionDataTask>& task);
    // One hop of the task: a GET of the address, then the next hop, the answer or the failure.
    void send(
        const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer, const QUrl& url);
    void arrive(const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer,
        HttpConnection::Outcome&& outcome);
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

    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    int running = 0;
    bool closing = false;
};

void URLSession::Loader::start(const std::shared_ptr<URLSessionDataTask>& task)
{
    if (task->cancelled_) {
        complete(task, std::nullopt, std::nullopt, cancelledError);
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
    QObject::connect(transfer->deadline, &QTimer::timeout, transfer->deadline, [task] {
        if (task->connection_) {
            task->connection_->abort(URLError { URLErrorCode::TimedOut, QStringLiteral("the request timed out") });
        }
    });
    transfer->deadline->start(int(std::clamp(resource, 0.001, 2.0e6) * 1000.0));
    send(task, transfer, url);
}

void URLSession::Loader::send(
    const std::shared_ptr<URLSessionDataTask>& task, const std::shared_ptr<Transfer>& transfer, const QUrl& url)
{
    auto* connection = new HttpConnection(url, { task->maximumBytes_, configuration.timeoutIntervalForRequest },
        configuration.additionalTrustedCertificates, context);
    task->connection_ = connection;
    // A redirect that will be followed is left unread.
    connection->start([](const HTTPURLResponse& response) { return !redirectTarget(response); },
        [this, task, transfer](HttpConnection::Outcome&& outcome) { arrive(task, transfer, std::move(outcome)); });
}

void URLSession::Loader::arrive(const std::shared_ptr<URLSessionDataTask>& task,
    const std::shared_ptr<Transfer>& transfer, HttpConnection::Outcome&& outcome)
{
    task->connection_ = nullptr;
    // Exchanges cut short by the session's end count as cancelled.
    if (task->cancelled_ || isClosing()) {
        finish(task, transfer, std::nullopt, std::nullopt, cancelledError);
        return;
    }
    if (outcome.error) {
        finish(task, transfer, std::nullopt, std::nullopt, outcome.error);
        return;
    }
    if (const std::optional<QUrl> next = redirectTarget(*outcome.response)) {
        if (next->scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            finish(task, transfer, std::nullopt, std::nullopt,
                URLError { URLErrorCode::AppTransportSecurityRequiresSecureConnection,
                    QStringLiteral("redirect to an insecure address") });
            return;
        }
        if (++transfer->redirects > maximumRedirects) {
            finish(task, transfer, std::nullopt, std::nullopt,
                URLError { URLErrorCode::HTTPTooManyRedirects, QStringLiteral("too many HTTP redirects") });
            return;
        }
        send(task, transfer, *next);
        return;
    }
    finish(task, transfer, std::move(outcome.body), std::move(outcome.response), std::nullopt);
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
            for (HttpConnection* connection : context->findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
                connection->abort(cancelledError);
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
                if (self->connection_) {
                    self->connection_->abort(cancelledError);
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace platform
