#include "BundleSignature.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SHA256.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace codesign {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

void freeCertStack(STACK_OF(X509) * stack)
{
    sk_X509_pop_free(stack, X509_free);
}
using CertStack = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertStack>>;

const QString manifestName = QStringLiteral("CodeResources");
const QString signatureName = QStringLiteral("CodeSignature");

Bio memoryBio(const QByteArray& bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QString nameEntry(const X509* cert, int nid)
{
    const X509_NAME* name = X509_get_subject_name(cert);
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0) {
        return {};
    }
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        return {};
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

bool issued(X509* issuer, X509* subject)
{
    return X509_check_issued(issuer, subject) == X509_V_OK && X509_verify(subject, X509_get0_pubkey(issuer)) == 1;
}

// Paths go one to a line: line ends and "%" are escaped.
QString escaped(const QString& path)
{
    QString out = path;
    out.replace(u'%', QStringLiteral("%25"));
    out.replace(u'\n', QStringLiteral("%0A"));
    out.replace(u'\r', QStringLiteral("%0D"));
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

BundleSignature::BundleSignature(const QString& bundlePath)
    : path_(QDir::cleanPath(bundlePath))
{
}

QString BundleSignature::signatureFolder() const
{
    return path_ + QStringLiteral("/Contents/_CodeSignature");
}

QByteArray BundleSignature::manifest(int* files) const
{
    QStringList lines;
    const QString excluded = signatureFolder() + u'/';
    QDirIterator it(
        path_, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.startsWith(excluded)) {
            continue;
        }
        const QFileInfo info = it.fileInfo();
        const QString relative = escaped(QDir(path_).relativeFilePath(file));
        if (info.isSymLink()) {
            lines << QStringLiteral("symlink  %1 -> %2").arg(relative, escaped(info.symLinkTarget()));
            continue;
        }
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            lines << QStringLiteral("unreadable  %1").arg(relative);
            continue;
        }
        lines << QStringLiteral("%1  %2").arg(
            QString::fromLatin1(platform::SHA256::hash(in.readAll()).toHex()), relative);
    }
    // Symbolic links to folders are listed as links above; folders themselves carry no content.
    lines.sort();
    if (files != nullptr) {
        *files = int(lines.size());
    }
    return lines.join(u'\n').toUtf8() + '\n';
}

QString BundleSignature::sign(const QString& identity, bool force) const
{
    if (!QFileInfo(path_).isDir()) {
        return path_ + QStringLiteral(": No such file or directory");
    }
    if (!force && QFileInfo::exists(signatureFolder() + u'/' + manifestName)) {
        return path_ + QStringLiteral(": is already signed");
    }
    const QByteArray content = manifest(nullptr);
    QByteArray signature;
    if (identity != u"-") {
        QFile pem(identity);
        if (!pem.open(QIODevice::ReadOnly)) {
            return identity + QStringLiteral(": no identity found");
        }
        const QByteArray pemBytes = pem.readAll();
        Bio keyIn = memoryBio(pemBytes);
        Key key(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
        Bio certIn = memoryBio(pemBytes);
        std::vector<Cert> certs;
        while (X509* cert = PEM_read_bio_X509(certIn.get(), nullptr, nullptr, nullptr)) {
            certs.emplace_back(cert);
        }
        if (!key || certs.empty() || X509_check_private_key(certs.front().get(), key.get()) != 1) {
            return identity + QStringLiteral(": no identity found");
        }
        CertStack chain(sk_X509_new_null());
        for (size_t i = 1; i < certs.size(); ++i) {
            X509_up_ref(certs[i].get());
            sk_X509_push(chain.get(), certs[i].get());
        }
        Bio data = memoryBio(content);
        Cms cms(CMS_sign(certs.front().get(), key.get(), chain.get(), data.get(), CMS_DETACHED | CMS_BINARY));
        Bio out(BIO_new(BIO_s_mem()));
        if (!cms || i2d_CMS_bio(out.get(), cms.get()) != 1) {
            return path_ + QStringLiteral(": signing failed");
        }
        char* bytes = nullptr;
        const long size = BIO_get_mem_data(out.get(), &bytes);
        signature = QByteArray(bytes, int(size));
    }
    if (!QDir().mkpath(signatureFolder())) {
        return path_ + QStringLiteral(": cannot write the signature");
    }
    QFile::remove(signatureFolder() + u'/' + signatureName);
    if (!writeFile(signatureFolder() + u'/' + manifestName, content)
        || (!signature.isEmpty() && !writeFile(signatureFolder() + u'/' + signatureName, signature))) {
        return path_ + QStringLiteral(": cannot write the signature");
    }
    return {};
}

BundleSignature::Details BundleSignature::verify() const
{
    Details details;
    if (!QFileInfo(path_).isDir()) {
        details.status = Status::Missing;
        return details;
    }
    const QVariantMap info = platform::PropertyList::read(path_ + QStringLiteral("/Contents/Info.plist")).toMap();
    details.infoEntries = int(info.size());
    details.identifier = info.value(QStringLiteral("CFBundleIdentifier")).toString();
    const QString executableName = info.value(QStringLiteral("CFBundleExecutable")).toString();
    if (!executableName.isEmpty()) {
        details.executable = path_ + QStringLiteral("/Contents/MacOS/") + executableName;
    }

    QFile stored(signatureFolder() + u'/' + manifestName);
    if (!stored.open(QIODevice::ReadOnly)) {
        details.status = Status::NotSigned;
        return details;
    }
    const QByteArray content = stored.readAll();
    details.manifestDigest = platform::SHA256::hash(content);

    QFile signatureFile(signatureFolder() + u'/' + signatureName);
    if (!signatureFile.exists()) {
        details.adhoc = true;
    } else {
        if (!signatureFile.open(QIODevice::ReadOnly)) {
            details.status = Status::SignatureInvalid;
            return details;
        }
        const QByteArray der = signatureFile.readAll();
        details.signatureSize = der.size();
        Bio derIn = memoryBio(der);
        Cms cms(d2i_CMS_bio(derIn.get(), nullptr));
        Bio data = memoryBio(content);
        // The chain is checked link by link below, against the certificates the signature carries.
        if (!cms
            || CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY)
                != 1) {
            details.status = Status::SignatureInvalid;
            return details;
        }
        // The signer stack borrows its certificates from the signature.
        STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
        X509* leaf = signers != nullptr && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
        sk_X509_free(signers);
        CertStack certs(CMS_get1_certs(cms.get()));
        if (leaf == nullptr || !certs) {
            details.status = Status::SignatureInvalid;
            return details;
        }
        details.teamIdentifier = nameEntry(leaf, NID_organizationalUnitName);
        X509* current = leaf;
        bool complete = false;
        for (int depth = 0; depth < 10 && current != nullptr; ++depth) {
            details.authorities << nameEntry(current, NID_commonName);
            if (issued(current, current)) {
                complete = true;
                break;
            }
            X509* next = nullptr;
            for (int i = 0; i < sk_X509_num(certs.get()); ++i) {
                X509* candidate = sk_X509_value(certs.get(), i);
                if (candidate != current && issued(candidate, current)) {
                    next = candidate;
                    break;
                }
            }
            current = next;
        }
        if (!complete) {
            details.status = Status::SignatureInvalid;
            details.problem = QStringLiteral("the signing certificate chain does not verify");
            return details;
        }
    }
    if (manifest(&details.files) != content) {
        details.status = Status::ResourcesModified;
        return details;
    }
    details.status = Status::Valid;
    return details;
}

} // namespace codesign
