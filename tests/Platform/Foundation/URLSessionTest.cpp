#include "Platform/Foundation/URLSession.h"

#include "TlsServer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace URLErrorCode = platform::URLErrorCode;
using platform::URLSession;
using platform::URLSessionConfiguration;
using testsupport::TlsServer;

namespace {

struct Outcome {
    std::optional<QByteArray> data;
    std::optional<platform::HTTPURLResponse> response;
    std::optional<platform::URLError> error;
    bool onMainThread = true;
};

class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isValid()); }

    URLSessionConfiguration trusting(double timeout = 60) const
    {
        URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = timeout;
        configuration.additionalTrustedCertificates = { server.certificate() };
        return configuration;
    }

    // Runs one task to its end; the completion must come within ten seconds.
    static Outcome fetch(URLSession& session, const QString& url, qint64 limit = 0)
    {
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> result = promise->get_future();
        auto task = session.dataTask(QUrl(url), [promise](const auto& data, const auto& response, const auto& error) {
            promise->set_value({ data, response, error, QThread::currentThread() == qApp->thread() });
        });
        task->setMaximumResponseBytes(limit);
        task->resume();
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion for " << url.toStdString();
            return {};
        }
        return result.get();
    }

    static qint64 errorCode(const Outcome& outcome) { return outcome.error ? outcome.error->code : 0; }

    TlsServer server;
};

TEST_F(URLSessionTest, AnswersOnTheLoaderThread)
{
    server.on("/hello", TlsServer::text("hello"));
    URLSession session(trusting());
    const Outcome outcome = fetch(session, server.url("/hello?x=1"));
    ASSERT_TRUE(outcome.data.has_value());
    EXPECT_EQ(*outcome.data, "hello");
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->allHeaderFields.value("Content-Type"), "text/plain");
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_FALSE(outcome.onMainThread);
    EXPECT_EQ(server.targets(), QList<QString> { "/hello?x=1" });
}

TEST_F(URLSessionTest, AnHttpErrorStatusIsAResponse)
{
    server.on("/missing", TlsServer::text("<html>not here</html>", 404, "text/html"));
    URLSession session(trusting());
    const Outcome outcome = fetch(session, server.url("/missing"));
    EXPECT_FALSE(outcome.error.has_value());
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->statusCode, 404);
    EXPECT_EQ(outcome.data, "<html>not here</html>");
}

struct FailureCase {
    const char* name;
    std::function<void(TlsServer&)> serve;
    QString target;
    qint64 limit;
    double timeout;
    qint64 expected;
};

class URLSessionFailureTest : public URLSessionTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(URLSessionFailureTest, FailsWithThePlatformsCode)
{
    GetParam().serve(server);
    URLSession session(trusting(GetParam().timeout));
    const Outcome outcome = fetch(session, server.url(GetParam().target), GetParam().limit);
    EXPECT_EQ(errorCode(outcome), GetParam().expected);
    EXPECT_FALSE(outcome.data.has_value());
    EXPECT_FALSE(outcome.response.has_value());
}

const std::string megabyte(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, URLSessionFailureTest,
    ::testing::Values(
        FailureCase { "OverTheLimitByLength", [](TlsServer& s) { s.on("/big", TlsServer::text(megabyte + "x")); },
            "/big", 1 << 20, 60, URLErrorCode::DataLengthExceedsMaximum },
        FailureCase { "OverTheLimitChunked",
            [](TlsServer& s) {
                s.on("/chunked", [](const httplib::Request&, httplib::Response& response) {
                    response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                        if (offset > 3 * 65536) {
                            sink.done();
                            return true;
                        }
                        const std::string piece(65536, 'y');
                        return sink.write(piece.data(), piece.size());
                    });
                });
            },
            "/chunked", 100000, 60, URLErrorCode::DataLengthExceedsMaximum },
        FailureCase {
            "Stalled", [](TlsServer& s) { s.on("/stall", s.stall()); }, "/stall", 0, 0.3, URLErrorCode::TimedOut },
        FailureCase { "ClosedMidReply", [](TlsServer& s) { s.on("/close", TlsServer::closeMidReply()); }, "/close", 0,
            60, URLErrorCode::NetworkConnectionLost },
        FailureCase { "RedirectToPlainHttp",
            [](TlsServer& s) {
                s.on("/away", [&s](const httplib::Request&, httplib::Response& response) {
                    response.set_redirect("http://" + s.host().toStdString() + "/hello");
                });
            },
            "/away", 0, 60, URLErrorCode::AppTransportSecurityRequiresSecureConnection }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(URLSessionTest, ExactlyTheLimitAndRedirectsToHttpsPass)
{
    server.on("/big", TlsServer::text(megabyte));
    server.on("/away", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.url("/big").toStdString());
    });
    URLSession session(trusting());
    const Outcome outcome = fetch(session, server.url("/away"), 1 << 20);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.data->size(), 1 << 20);
    EXPECT_EQ(outcome.response->url, QUrl(server.url("/big")));
}

TEST_F(URLSessionTest, UntrustedCertificateFails)
{
    server.on("/hello", TlsServer::text("hello"));
    URLSession session;
    const Outcome outcome = fetch(session, server.url("/hello"));
    EXPECT_EQ(errorCode(outcome), URLErrorCode::ServerCertificateUntrusted);
    EXPECT_TRUE(server.targets().isEmpty());
}

TEST_F(URLSessionTest, AddressesItCannotLoad)
{
    URLSession session(trusting());
    EXPECT_EQ(errorCode(fetch(session, "file:///etc/hostname")), URLErrorCode::UnsupportedURL);
    EXPECT_EQ(errorCode(fetch(session, "")), URLErrorCode::BadURL);
    // Port 1 on the loopback address has no listener.
    EXPECT_EQ(errorCode(fetch(session, "https://127.0.0.1:1/")), URLErrorCode::CannotConnectToHost);
}

TEST_F(URLSessionTest, CancelAndSessionEndCompleteOnceWithCancelled)
{
    server.on("/stall", server.stall());
    auto session = std::make_unique<URLSession>(trusting());
    std::atomic<int> calls { 0 };
    std::atomic<qint64> codes[2] {};
    const auto completion = [&](int index) {
        return [&, index](const auto&, const auto&, const std::optional<platform::URLError>& error) {
            ++calls;
            codes[index] = error ? error->code : 0;
        };
    };
    auto cancelled = session->dataTask(QUrl(server.url("/stall")), completion(0));
    cancelled->resume();
    cancelled->cancel();
    cancelled->cancel();
    auto running = session->dataTask(QUrl(server.url("/stall")), completion(1));
    running->resume();
    EXPECT_FALSE(session->waitUntilIdle(0.0));
    session.reset();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(codes[0], URLErrorCode::Cancelled);
    EXPECT_EQ(codes[1], URLErrorCode::Cancelled);
    EXPECT_EQ(cancelled->state(), platform::URLSessionDataTask::State::Completed);
}

TEST_F(URLSessionTest, TheSharedSessionTakesNewSettings)
{
    server.on("/hello", TlsServer::text("hello"));
    URLSession::configureShared({});
    EXPECT_EQ(errorCode(fetch(URLSession::shared(), server.url("/hello"))), URLErrorCode::ServerCertificateUntrusted);
    URLSession::configureShared(trusting());
    EXPECT_EQ(fetch(URLSession::shared(), server.url("/hello")).data, "hello");
    URLSession::configureShared({});
    EXPECT_EQ(URLSession::shared().configuration().timeoutIntervalForRequest, 60);
}

} // namespace
