#pragma once

// The signature of a bundle as this stand-in for the signing tool writes and checks it. Contents/_CodeSignature/
// holds "CodeResources", a manifest with the SHA-256 of every file of the bundle (one "<hex>  <path>" line per
// file, paths relative to the bundle, sorted; symbolic links by their target), and "CodeSignature", a detached
// CMS signature over the manifest that carries the signing certificate and its chain. An ad hoc signature has
// the manifest and no CMS part.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace codesign {

class BundleSignature {
public:
    enum class Status { Valid, NotSigned, Missing, ResourcesModified, SignatureInvalid };

    struct Details {
        Status status = Status::NotSigned;
        QString executable;
        QString identifier;
        int infoEntries = 0;
        int files = 0;
        QByteArray manifestDigest;
        qint64 signatureSize = 0;
        bool adhoc = false;
        // Common names of the chain, leaf first.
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
    QByteArray manifest(int* files) const;
    QString signatureFolder() const;

    QString path_;
};

} // namespace codesign
