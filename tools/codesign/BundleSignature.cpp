#include "BundleSignature.h"

#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SHA256.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace codesign {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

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

// Paths go one to a line: line ends and "%" are escaped, and ">", so that " -> " parts a link from its target.
QString escaped(const QString& path)
{
    QString out = path;
    out.replace(u'%', QStringLiteral("%25"));
    out.replace(u'\n', QStringLiteral("%0A"));
    out.replace(u'\r', QStringLiteral("%0D"));
    out.replace(u'>', QStringLiteral("%3E"));
    return out;
}

std::optional<QString> linkTarget(const QByteArray& path)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size()) {
        return std::nullopt;
    }
    return QFile::decodeName(target.left(length));
}

std::optional<QByteArray> fileDigest(const QByteArray& path)
{
    // Not following a link swapped in since it was listed, nor waiting on a pipe.
    const int fd = platform::BoundedFile::openRegular(path, platform::BoundedFile::FinalLink::refuse, nullptr);
    if (fd < 0) {
        return std::nullopt;
    }
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) && hash.addData(&file);
    if (!file.isOpen()) {
        ::close(fd);
    }
    if (!read) {
        return std::nullopt;
    }
    return hash.result();
}

// The manifest lists one line per item of the bundle; the CMS part holds a few certificates.
constexpr qint64 maximumManifestBytes = 16 * 1024 * 1024;
constexpr qint64 maximumSignatureBytes = 1024 * 1024;

enum class Stored { Read, Absent, Refused };

// A file of the signature folder: a regular file within the cap, opened without following a link or waiting on
// a pipe, and read to no more than the cap even when it grows meanwhile.
Stored readStoredFile(const QString& path, qint64 cap, QByteArray& bytes)
{
    int failure = 0;
    auto contents = platform::BoundedFile::read(
        path, { .maximumSize = cap, .finalLink = platform::BoundedFile::FinalLink::refuse }, &failure);
    bytes = contents ? std::move(contents->bytes) : QByteArray();
    return contents ? Stored::Read : failure == ENOENT ? Stored::Absent : Stored::Refused;
}

std::optional<QStringList> folderEntries(const QByteArray& path)
{
    DIR* folder = ::opendir(path.constData());
    if (folder == nullptr) {
        return std::nullopt;
    }
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names << QFile::decodeName(name);
        }
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

// The authorities the stand-in trusts: $VELMO_CODESIGN_ROOTS, a PEM file or a folder of them. None without it.
Store trustedRoots()
{
    Store store(X509_STORE_new());
    const QString path = qEnvironmentVariable("VELMO_CODESIGN_ROOTS");
    if (!store || path.isEmpty()) {
        return store;
    }
    QStringList files { path };
    if (QFileInfo(path).isDir()) {
        files.clear();
        const QDir folder(path);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
            files << folder.filePath(name);
        }
    }
    for (const QString& file : files) {
        X509_STORE_load_file(store.get(), QFile::encodeName(file).constData());
    }
    ERR_clear_error();
    return store;
}

QString trustProblem(int error)
{
    switch (error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("CSSMERR_TP_CERT_EXPIRED");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("CSSMERR_TP_CERT_NOT_VALID_YET");
    default:
        return QStringLiteral("CSSMERR_TP_NOT_TRUSTED");
    }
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

std::optional<QByteArray> BundleSignature::manifest(int* files) const
{
    // Names relative to the bundle root, so that the seal holds through any path to it and after a move.
    const QString excluded = QStringLiteral("Contents/_CodeSignature");
    QStringList lines;
    int sealed = 0;
    QStringList pending { QString() };
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        const auto names = folderEntries(QFile::encodeName(folder.isEmpty() ? path_ : path_ + u'/' + folder));
        if (!names) {
            return std::nullopt;
        }
        for (const QString& name : *names) {
            const QString relative = folder.isEmpty() ? name : folder + u'/' + name;
            if (relative == excluded) {
                continue;
            }
            const QByteArray absolute = QFile::encodeName(path_ + u'/' + relative);
            struct stat info { };
            if (::lstat(absolute.constData(), &info) != 0) {
                return std::nullopt;
            }
            if (S_ISDIR(info.st_mode)) {
                // Every folder, so that an empty one added or taken away shows.
                lines << QStringLiteral("folder  ") + escaped(relative);
                pending << relative;
                continue;
            }
            std::optional<QString> entry;
            if (S_ISLNK(info.st_mode)) {
                // The target as written, so that a link inside the bundle holds after a move.
                if (const auto target = linkTarget(absolute)) {
                    entry = QStringLiteral("symlink  %1 -> %2").arg(escaped(relative), escaped(*target));
                }
            } else if (const auto digest = fileDigest(absolute)) {
                entry = QStringLiteral("%1  %2").arg(QString::fromLatin1(digest->toHex()), escaped(relative));
            }
            if (!entry) {
                // Unreadable, or neither file, folder nor link.
                return std::nullopt;
            }
            lines << *entry;
            ++sealed;
        }
    }
    lines.sort();
    if (files != nullptr) {
        *files = sealed;
    }
    return lines.join(u'\n').toUtf8() + '\n';
}

bool BundleSignature::signatureFolderHoldsOnly(const QStringList& names) const
{
    const QFileInfo folder(signatureFolder());
    const auto entries = folderEntries(QFile::encodeName(signatureFolder()));
    if (folder.isSymLink() || !entries) {
        return false;
    }
    for (const QString& name : *entries) {
        const QFileInfo info(signatureFolder() + u'/' + name);
        if (!names.contains(name) || info.isSymLink() || !info.isFile()) {
            return false;
        }
    }
    return true;
}

QString BundleSignature::sign(const QString& identity, bool force) const
{
    if (!QFileInfo(path_).isDir()) {
        return path_ + QStringLiteral(": No such file or directory");
    }
    if (!force && QFileInfo::exists(signatureFolder() + u'/' + manifestName)) {
        return path_ + QStringLiteral(": is already signed");
    }
    const QFileInfo folder(signatureFolder());
    if ((folder.exists() || folder.isSymLink()) && !signatureFolderHoldsOnly({ manifestName, signatureName })) {
        return path_ + QStringLiteral(": unsealed contents present in the signature folder");
    }
    const auto sealed = manifest(nullptr);
    if (!sealed) {
        return path_ + QStringLiteral(": cannot read every file of the bundle");
    }
    const QByteArray& content = *sealed;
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

    QByteArray content;
    switch (readStoredFile(signatureFolder() + u'/' + manifestName, maximumManifestBytes, content)) {
    case Stored::Absent:
        details.status = Status::NotSigned;
        return details;
    case Stored::Refused:
        details.status = Status::ResourcesModified;
        return details;
    case Stored::Read:
        break;
    }
    details.manifestDigest = platform::SHA256::hash(content);

    QByteArray der;
    const Stored signature = readStoredFile(signatureFolder() + u'/' + signatureName, maximumSignatureBytes, der);
    details.adhoc = signature == Stored::Absent;
    // Nothing but the manifest and its signature: anything else there would be unsealed.
    if (!signatureFolderHoldsOnly(
            details.adhoc ? QStringList { manifestName } : QStringList { manifestName, signatureName })) {
        details.status = Status::ResourcesModified;
        return details;
    }
    if (!details.adhoc) {
        if (signature != Stored::Read) {
            details.status = Status::SignatureInvalid;
            return details;
        }
        details.signatureSize = der.size();
        Bio derIn = memoryBio(der);
        Cms cms(d2i_CMS_bio(derIn.get(), nullptr));
        Bio data = memoryBio(content);
        // The signature over the manifest here; the signer's chain against the trusted roots below.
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
        // Up to a root of the trust store, each certificate within its dates; the signature's own certificates
        // serve only as intermediates.
        const Store roots = trustedRoots();
        StoreContext context(X509_STORE_CTX_new());
        if (!roots || !context || X509_STORE_CTX_init(context.get(), roots.get(), leaf, certs.get()) != 1) {
            details.status = Status::SignatureInvalid;
            return details;
        }
        if (X509_verify_cert(context.get()) != 1) {
            details.status = Status::NotTrusted;
            details.problem = trustProblem(X509_STORE_CTX_get_error(context.get()));
            ERR_clear_error();
            return details;
        }
        CertStack chain(X509_STORE_CTX_get1_chain(context.get()));
        for (int i = 0; chain && i < sk_X509_num(chain.get()); ++i) {
            details.authorities << nameEntry(sk_X509_value(chain.get(), i), NID_commonName);
        }
    }
    const auto sealed = manifest(&details.files);
    if (!sealed || *sealed != content) {
        details.status = Status::ResourcesModified;
        return details;
    }
    details.status = Status::Valid;
    return details;
}

} // namespace codesign
