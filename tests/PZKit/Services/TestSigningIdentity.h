#pragma once

// Test certificate chains made on the spot under test certification authorities, written as the PEM identity
// file the signing stand-in takes (private key, then the certificates, leaf first); the root may be installed in
// a folder the stand-in trusts.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// Seconds from now.
struct SigningValidity {
    long from = -3600;
    long to = 3600L * 24 * 365;
};

class TestSigningIdentity {
public:
    using Validity = SigningValidity;

    // Names from the root down to the leaf; each certificate is issued by the one before it, the first is
    // self-signed. The team identifier goes into the leaf's organisational unit. With a trust folder the root
    // goes there too, beside the file.
    static bool write(const QString& path, const QStringList& rootToLeaf, const QString& team = {},
        const QString& trustFolder = {}, Validity leafValidity = {})
    {
        std::vector<EVP_PKEY*> keys;
        std::vector<X509*> certs;
        bool ok = !rootToLeaf.isEmpty();
        for (qsizetype i = 0; ok && i < rootToLeaf.size(); ++i) {
            EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
            const bool leaf = i + 1 == rootToLeaf.size();
            X509* cert = key ? make(rootToLeaf[i], leaf ? team : QString(), key, i == 0 ? nullptr : certs.back(),
                             i == 0 ? key : keys.back(), !leaf, i + 1, leaf ? leafValidity : Validity {})
                             : nullptr;
            keys.push_back(key);
            certs.push_back(cert);
            ok = key != nullptr && cert != nullptr;
        }
        ok = ok && writePem(path, keys.back(), { certs.rbegin(), certs.rend() });
        if (ok && !trustFolder.isEmpty()) {
            ok = QDir().mkpath(trustFolder)
                && writePem(
                    trustFolder + "/" + QFileInfo(path).completeBaseName() + ".pem", nullptr, { certs.front() });
        }
        for (X509* cert : certs) {
            X509_free(cert);
        }
        for (EVP_PKEY* key : keys) {
            EVP_PKEY_free(key);
        }
        return ok;
    }

private:
    // The key, when given, then the certificates in order.
    static bool writePem(const QString& path, EVP_PKEY* key, const std::vector<X509*>& certs)
    {
        BIO* out = BIO_new(BIO_s_mem());
        bool ok = key == nullptr || PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        for (X509* cert : certs) {
            ok = ok && PEM_write_bio_X509(out, cert) == 1;
        }
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        QFile file(path);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
        BIO_free(out);
        return ok;
    }

    static X509* make(const QString& commonName, const QString& unit, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
        bool authority, long serial, Validity validity)
    {
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert), validity.from);
        X509_gmtime_adj(X509_getm_notAfter(cert), validity.to);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        const QByteArray cn = commonName.toUtf8();
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
        if (!unit.isEmpty()) {
            const QByteArray ou = unit.toUtf8();
            X509_NAME_add_entry_by_txt(
                name, "OU", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(ou.constData()), -1, -1, 0);
        }
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        // Key identifiers tie each certificate to its issuer among authorities of the same name.
        const std::pair<int, const char*> extensions[] = {
            { NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE" },
            { NID_subject_key_identifier, "hash" },
            { NID_authority_key_identifier, "keyid:always" },
        };
        for (const auto& [nid, value] : extensions) {
            if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
                X509_add_ext(cert, extension, -1);
                X509_EXTENSION_free(extension);
            }
        }
        if (X509_sign(cert, issuerKey, EVP_sha256()) == 0) {
            X509_free(cert);
            return nullptr;
        }
        return cert;
    }
};

} // namespace testsupport
