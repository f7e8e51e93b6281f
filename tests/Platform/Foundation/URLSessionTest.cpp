#include "Platform/Foundation/URLSession.h"

#include "Platform/Foundation/HttpResponseReader.h"

#include "TlsServer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    URLSessionConfiguration trusting(double timeout = 60, double resource = 7 * 86400) const
    {
        URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = timeout;
        configuration.timeoutIntervalForResource = resource;
        configuration.additionalTrustedCertificates = { server.certificate() };
        return configuration;
    }

    // Runs one task to its end; the completion must come within ten seconds.
    static Outcome fetch(URLSession& session, const QString& url, qint64 limit = 0, double resource = 0)
    {
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> result = promise->get_future();
        auto task = session.dataTask(QUrl(url), [promise](const auto& data, const auto& response, const auto& error) {
            promise->set_value({ data, response, error, QThread::currentThread() == qApp->thread() });
        });
        task->setMaximumResponseBytes(limit);
        task->setResourceTimeout(resource);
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
            "/away", 0, 60, URLErrorCode::AppTransportSecurityRequiresSecureConnection },
        FailureCase { "RedirectToPlainHttpOnTheThirdHop",
            [](TlsServer& s) {
                s.on("/one", [&s](const httplib::Request&, httplib::Response& r) {
                    r.set_redirect(s.url("/two").toStdString());
                });
                s.on("/two", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/three", 307); });
                s.on("/three", [&s](const httplib::Request&, httplib::Response& r) {
                    r.set_redirect("http://" + s.host().toStdString() + "/hello", 301);
                });
            },
            "/one", 0, 60, URLErrorCode::AppTransportSecurityRequiresSecureConnection },
        FailureCase { "RedirectLoop",
            [](TlsServer& s) {
                s.on("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
            },
            "/loop", 0, 60, URLErrorCode::HTTPTooManyRedirects },
        FailureCase { "BodyThatDoesNotDecompress",
            [](TlsServer& s) {
                s.on("/gzip", [](const httplib::Request&, httplib::Response& r) {
                    r.set_header("Content-Encoding", "gzip");
                    // A type the server would not compress again.
                    r.set_content("this is no gzip stream", "application/octet-stream");
                });
            },
            "/gzip", 0, 60, URLErrorCode::CannotDecodeContentData }),
    [](const auto& info) { return std::string(info.param.name); });

// A plain HTTP server on the loopback that answers each connection with the bytes given, as they are, then with
// the pieces a generator makes (told how much of its output went out) until it makes none or the client goes
// away, then closes: framing no well-behaved server library would write, and replies that do not end.
class RawHttpServer {
public:
    using Generator = std::function<std::string(size_t sent)>;

    explicit RawHttpServer(std::string reply, Generator more = {})
        : reply_(std::move(reply))
        , more_(std::move(more))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) {
                    return;
                }
                // A small send buffer keeps what the kernel holds for a client that went away close to nothing.
                const int buffer = 16 << 10;
                ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_) {
                        ::close(client);
                        return;
                    }
                    client_ = client;
                }
                char request[4096];
                std::string seen;
                while (seen.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::read(client, request, sizeof(request));
                    if (n <= 0) {
                        break;
                    }
                    seen.append(request, size_t(n));
                }
                if (sendAll(client, reply_) && more_) {
                    size_t generated = 0;
                    for (std::string piece = more_(0); !piece.empty(); piece = more_(generated)) {
                        if (!sendAll(client, piece)) {
                            break;
                        }
                        generated += piece.size();
                    }
                }
                {
                    std::lock_guard lock(mutex_);
                    client_ = -1;
                }
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
            }
        });
    }
    ~RawHttpServer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Ends a write to a client that stopped reading.
            if (client_ >= 0) {
                ::shutdown(client_, SHUT_RDWR);
            }
        }
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    // What the kernel took from the server for its clients.
    size_t bytesSent() const { return sent_; }

private:
    bool sendAll(int client, const std::string& bytes)
    {
        for (size_t offset = 0; offset < bytes.size();) {
            const ssize_t n = ::send(client, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            offset += size_t(n);
            sent_ += size_t(n);
        }
        return true;
    }

    std::string reply_;
    Generator more_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<size_t> sent_ { 0 };
    std::mutex mutex_;
    int client_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

// Deflated with zlib's window bits: 31 for gzip, 15 for the zlib wrapper, -15 for the bare stream.
std::string deflated(const std::string& bytes, int windowBits)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Pieces of a header value or chunk extension that never ends.
std::string endless(size_t)
{
    return std::string(64 << 10, 'a');
}

// A reply whose length cannot be trusted is a bad server response, not an answer; a redirect without a target
// is the answer, body and all, fetched once; framing a server may lawfully send still reads. What comes before
// the body is bounded: a head, chunk-size line or trailer without end is refused once it passes the cap, with
// the server stopped after sending a small multiple of it; so are the chunk lines of a body, within its limit.
// The idle timeout is long, so that only the bound can end the endless ones within the fetch's ten seconds.
TEST_F(URLSessionTest, FramingThatCannotBeTrustedIsABadServerResponse)
{
    constexpr size_t headCap = platform::HttpResponseReader::maximumHeadBytes;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string manyFields = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i <= platform::HttpResponseReader::maximumHeaderFields; ++i) {
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    }
    manyFields += "Content-Length: 5\r\n\r\nhello";
    const std::string bomb = deflated(std::string(64 << 20, '\0'), 31);
    const auto deflateReply = [](int windowBits) {
        const std::string body = deflated("hello", windowBits);
        return "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body;
    };
    const struct {
        const char* what;
        std::string reply;
        qint64 expected;
        int status;
        std::string body = {};
        RawHttpServer::Generator more = {};
        qint64 limit = 0;
    } cases[] = {
        { "two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello",
            URLErrorCode::BadServerResponse, 0 },
        { "a length of 2^70", "HTTP/1.1 200 OK\r\nContent-Length: 1180591620717411303424\r\n\r\nhello",
            URLErrorCode::BadServerResponse, 0 },
        { "a signed length", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", URLErrorCode::BadServerResponse, 0 },
        { "the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", 0, 200,
            "hello" },
        { "a chunk with an extension", chunked + "5;name=value\r\nhello\r\n0\r\n\r\n", 0, 200, "hello" },
        { "a folded header", "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 5\r\n\r\nhello", 0, 200, "hello" },
        { "a length beside chunks",
            "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 0, 200,
            "hello" },
        { "a body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhello",
            URLErrorCode::NetworkConnectionLost, 0 },
        { "a redirect without a target", "HTTP/1.1 302 Found\r\nContent-Length: 5\r\n\r\nmoved", 0, 302, "moved" },
        { "a redirect to an empty target", "HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 5\r\n\r\nmoved", 0, 302,
            "moved" },
        { "a deflate body", deflateReply(15), 0, 200, "hello" },
        { "a bare deflate body", deflateReply(-15), 0, 200, "hello" },
        { "a stated length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\nhello",
            URLErrorCode::DataLengthExceedsMaximum, 0, {}, {}, 100 },
        { "a chunk size of 2^64-1", chunked + "ffffffffffffffff\r\nhello\r\n0\r\n\r\n", URLErrorCode::BadServerResponse,
            0 },
        { "a chunk size of 17 hex digits", chunked + "10000000000000005\r\nhello\r\n0\r\n\r\n",
            URLErrorCode::BadServerResponse, 0 },
        { "a chunk size that is not hex", chunked + "0x5\r\nhello\r\n0\r\n\r\n", URLErrorCode::BadServerResponse, 0 },
        { "an interim status", "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
            URLErrorCode::BadServerResponse, 0 },
        { "a status line of another protocol", "ICY 200 OK\r\nContent-Length: 5\r\n\r\nhello",
            URLErrorCode::BadServerResponse, 0 },
        { "one header field more than allowed", manyFields, URLErrorCode::BadServerResponse, 0 },
        { "a 64 MiB header", "HTTP/1.1 200 OK\r\nX-Big: ", URLErrorCode::BadServerResponse, 0, {},
            [](size_t sent) {
                return sent < (64 << 20) ? std::string(64 << 10, 'a')
                    : sent == (64 << 20) ? std::string("\r\nContent-Length: 5\r\n\r\nhello")
                                         : std::string();
            } },
        { "a header line without end", "HTTP/1.1 200 OK\r\nX-Endless: ", URLErrorCode::BadServerResponse, 0, {},
            endless },
        { "a chunk extension without end", chunked + "5;name=", URLErrorCode::BadServerResponse, 0, {}, endless },
        { "trailers without end", chunked + "5\r\nhello\r\n0\r\nX-Trailer: ", URLErrorCode::BadServerResponse, 0, {},
            endless },
        { "one-byte chunks with long extensions, without end", chunked, URLErrorCode::DataLengthExceedsMaximum, 0, {},
            [](size_t) { return "1;" + std::string(4000, 'e') + "\r\nx\r\n"; }, 4096 },
        { "a gzip bomb",
            "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n\r\n"
                + bomb,
            URLErrorCode::DataLengthExceedsMaximum, 0, {}, {}, 1 << 20 },
    };
    URLSession session(trusting(30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpServer raw(c.reply, c.more);
        const Outcome outcome = fetch(session, raw.url("/framing"), c.limit);
        EXPECT_EQ(errorCode(outcome), c.expected);
        EXPECT_EQ(outcome.response ? outcome.response->statusCode : 0, c.status);
        EXPECT_EQ(outcome.data.has_value(), c.expected == 0);
        EXPECT_EQ(outcome.data.value_or(QByteArray()).toStdString(), c.body);
        if (c.more) {
            EXPECT_LT(raw.bytesSent(), 8 * headCap);
        }
    }
}

// A redirect that names no target is the answer, with its body, and nothing is fetched again.
TEST_F(URLSessionTest, ARedirectWithoutATargetIsTheAnswer)
{
    server.on("/nowhere", TlsServer::text("moved, but not said where", 302));
    URLSession session(trusting());
    const Outcome outcome = fetch(session, server.url("/nowhere"));
    EXPECT_FALSE(outcome.error.has_value());
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->statusCode, 302);
    EXPECT_EQ(outcome.data, "moved, but not said where");
    EXPECT_EQ(server.targets(), QList<QString> { "/nowhere" });
}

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

// Serves /hop/N as a redirect to /hop/N-1, and /hop/0 as the answer.
void serveHops(TlsServer& server)
{
    server.on(R"(/hop/(\d+))", [&server](const httplib::Request& request, httplib::Response& response) {
        const int left = std::stoi(request.matches[1].str());
        if (left == 0) {
            response.set_content("arrived", "text/plain");
            return;
        }
        // Absolute and relative targets, and each redirect status the platform follows.
        const int statuses[] = { 301, 302, 303, 307, 308 };
        const std::string next = "/hop/" + std::to_string(left - 1);
        response.set_redirect(
            left % 2 ? server.url(QString::fromStdString(next)).toStdString() : next, statuses[left % 5]);
    });
}

TEST_F(URLSessionTest, FollowsRedirectChainsUpToTheLimit)
{
    serveHops(server);
    URLSession session(trusting());
    for (const int hops : { 1, 2, 3, 4, 5, 16 }) {
        const Outcome outcome = fetch(session, server.url(QStringLiteral("/hop/%1").arg(hops)));
        EXPECT_FALSE(outcome.error.has_value()) << hops << " hops: " << errorCode(outcome);
        EXPECT_EQ(outcome.data, "arrived") << hops << " hops";
        ASSERT_TRUE(outcome.response.has_value()) << hops << " hops";
        EXPECT_EQ(outcome.response->statusCode, 200) << hops << " hops";
        EXPECT_EQ(outcome.response->url, QUrl(server.url("/hop/0"))) << hops << " hops";
    }
    const Outcome tooMany = fetch(session, server.url("/hop/17"));
    EXPECT_EQ(errorCode(tooMany), URLErrorCode::HTTPTooManyRedirects);
    EXPECT_FALSE(tooMany.response.has_value());
}

TEST_F(URLSessionTest, ATricklingReplyEndsAtTheResourceTimeout)
{
    // One byte per write, without end: the idle timeout never comes.
    server.on("/trickle", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/plain", [](size_t, httplib::DataSink& sink) { return sink.write("x", 1); });
    });
    serveHops(server);
    // The session's bound, and a task's shorter one.
    URLSession bounded(trusting(60, 0.5));
    EXPECT_EQ(errorCode(fetch(bounded, server.url("/trickle"))), URLErrorCode::TimedOut);
    URLSession unbounded(trusting());
    const Outcome stated = fetch(unbounded, server.url("/trickle"), 0, 0.5);
    EXPECT_EQ(errorCode(stated), URLErrorCode::TimedOut);
    EXPECT_FALSE(stated.data.has_value());
    // A longer stated bound leaves the session's shorter one in force.
    EXPECT_EQ(errorCode(fetch(bounded, server.url("/trickle"), 0, 3600)), URLErrorCode::TimedOut);
    // The deadline spans a task's redirects and ends with it.
    EXPECT_EQ(fetch(bounded, server.url("/hop/3")).data, "arrived");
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
