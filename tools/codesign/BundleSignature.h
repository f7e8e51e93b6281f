#pragma once

// The signature of a bundle as this stand-in for the signing tool writes and checks it. Contents/_CodeSignature/
// holds "CodeResources", a manifest of everything in the bundle by paths relative to its root, sorted: the
// SHA-256 of each file ("<hex>  <path>"), each symbolic link with its target as written, each folder; and
// "CodeSignature", a detached CMS signature over the manifest that carries the signing certificate and its chain.
// An ad hoc signature has the manifest and no CMS part; nothing else may lie in that folder. A chain must end at
// an authority of the trust store ($VELMO_CODESIGN_ROOTS: a PEM file, or a folder of them), each certificate
// within its dates; without a store no authority is trusted.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace codesign {

class BundleSignature {
public:
    enum class Status { Valid, NotSigned, Missing, ResourcesModified, SignatureInvalid, NotTrusted };

    struct Details {
        Status status = Status::NotSigned;
        QString executable;
        QString identifier;
        int infoEntries = 0;
        int files = 0;
        QByteArray manifestDigest;
        qint64 signatureSize = 0;
        bool adhoc = false;
        // Common names of the verified chain, leaf first.
        QStringList authorities;
        QString teamIdentifier;
        QString problem;
    };

    explicit BundleSignature(const QString& bundlePath);

    // Signs with the identity in a PEM file (private key and certificates, leaf first), or ad hoc for "-".
    // An existing signature is kept unless force is set. Empty on success, else the message.
    QString sign(const QString& identity, bool force) const;
    Details verify() const;

private:
    // None when something in the bundle cannot be sealed (unreadable, or neither file, folder nor link).
    std::optional<QByteArray> manifest(int* files) const;
    // The signature folder is a real folder holding regular files of these names only.
    bool signatureFolderHoldsOnly(const QStringList& names) const;
    QString signatureFolder() const;

    QString path_;
};

} // namespace codesign
