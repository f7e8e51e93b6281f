#pragma once

// An HTTPS server on 127.0.0.1 for tests, with a certificate for that address made here (P-256, self-signed,
// valid for a day). Handlers run on the server's threads; a stalled one waits until the server stops.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class TlsServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TlsServer()
        : key_(EVP_EC_gen("P-256"))
        , certificate_(makeCertificate(key_))
        , server_(certificate_, key_)
    {
        // One request per connection: a kept-alive connection would hold the server's shutdown for seconds.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        std::promise<void> ended;
        ended_ = ended.get_future();
        thread_ = std::thread([this, ended = std::move(ended)]() mutable {
            server_.listen_after_bind();
            ended.set_value();
        });
    }

    ~TlsServer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        // stop() does nothing until the listening thread has begun, which 0.11 does not tell: ask again.
        do {
            server_.stop();
        } while (ended_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
        thread_.join();
        X509_free(certificate_);
        EVP_PKEY_free(key_);
    }

    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool isValid() const { return port_ > 0 && server_.is_valid(); }
    int port() const { return port_; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url(const QString& target) const { return QStringLiteral("https://") + host() + target; }

    // The certificate, to be trusted by the client.
    QSslCertificate certificate() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, certificate_);
        char* bytes = nullptr;
        const long size = BIO_get_mem_data(bio, &bytes);
        const QSslCertificate result(QByteArray(bytes, int(size)), QSsl::Pem);
        BIO_free(bio);
        return result;
    }

    // Answers GET requests for the path; each request's target (path and query) is recorded.
    void on(const std::string& path, Handler handler)
    {
        server_.Get(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                targets_.append(QString::fromStdString(request.target));
            }
            handler(request, response);
        });
    }

    QList<QString> targets() const
    {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    static Handler text(std::string body, int status = 200, std::string type = "text/plain")
    {
        return [body, status, type](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, type.c_str());
        };
    }

    // Never answers; released when the server stops.
    Handler stall()
    {
        return [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return stopping_; });
            response.status = 503;
        };
    }

    // Sends the status line and a length, then closes the connection without the body.
    static Handler closeMidReply()
    {
        return [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        };
    }

private:
    static X509* makeCertificate(EVP_PKEY* key)
    {
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        for (const auto& [nid, value] :
            { std::pair(NID_subject_alt_name, "IP:127.0.0.1"), std::pair(NID_basic_constraints, "critical,CA:TRUE") }) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
        X509_sign(certificate, key, EVP_sha256());
        return certificate;
    }

    EVP_PKEY* key_;
    X509* certificate_;
    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
    std::future<void> ended_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    QList<QString> targets_;
};

} // namespace testsupport
