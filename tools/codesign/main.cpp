// codesign: a stand-in for the platform's signing tool, with its arguments and its lines on standard error.
//   codesign -dv [--verbose=N] <bundle>...   shows the signature after checking it (exit 1 when it fails)
//   codesign -v <bundle>...                  checks it, silent on success
//   codesign -s <identity> [-f] <bundle>...  signs: identity "-" is ad hoc, else a PEM file with the private key
//                                            and the certificates, leaf first (what a keychain identity holds)

#include "BundleSignature.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void line(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usage()
{
    line(QStringLiteral("Usage: codesign -s identity [-f] path ...\n       codesign -v [--verbose=N] path ...\n"
                        "       codesign -d [--verbose=N] path ..."));
    return 2;
}

int check(const QString& path, bool display)
{
    using Status = codesign::BundleSignature::Status;
    const auto details = codesign::BundleSignature(path).verify();
    switch (details.status) {
    case Status::Missing:
        line(path + QStringLiteral(": No such file or directory"));
        return 1;
    case Status::NotSigned:
        line(path + QStringLiteral(": code object is not signed at all"));
        return 1;
    case Status::SignatureInvalid:
        line(path + QStringLiteral(": invalid signature (code or signature have been modified)"));
        if (!details.problem.isEmpty()) {
            line(QStringLiteral("In architecture: ") + details.problem);
        }
        return 1;
    case Status::NotTrusted:
        line(path + QStringLiteral(": ") + details.problem);
        return 1;
    case Status::ResourcesModified:
        line(path + QStringLiteral(": a sealed resource is missing or invalid"));
        return 1;
    case Status::Valid:
        break;
    }
    if (!display) {
        return 0;
    }
    const QString cdhash = QString::fromLatin1(details.manifestDigest.toHex().left(40));
    line(QStringLiteral("Executable=") + details.executable);
    line(QStringLiteral("Identifier=") + details.identifier);
    line(QStringLiteral("Format=app bundle with generic"));
    line(QStringLiteral("CodeDirectory v=20500 size=%1 flags=0x%2(%3) hashes=%4+3 location=embedded")
             .arg(88 + details.files * 32)
             .arg(details.adhoc ? 2 : 0, 0, 16)
             .arg(details.adhoc ? QStringLiteral("adhoc") : QStringLiteral("none"))
             .arg(details.files));
    line(QStringLiteral("Hash type=sha256 size=32"));
    line(QStringLiteral("CandidateCDHash sha256=") + cdhash);
    line(QStringLiteral("CandidateCDHashFull sha256=") + QString::fromLatin1(details.manifestDigest.toHex()));
    line(QStringLiteral("Hash choices=sha256"));
    line(QStringLiteral("CDHash=") + cdhash);
    if (details.adhoc) {
        line(QStringLiteral("Signature=adhoc"));
    } else {
        line(QStringLiteral("Signature size=%1").arg(details.signatureSize));
        for (const QString& authority : details.authorities) {
            line(QStringLiteral("Authority=") + authority);
        }
    }
    line(QStringLiteral("Info.plist entries=%1").arg(details.infoEntries));
    line(QStringLiteral("TeamIdentifier=")
        + (details.teamIdentifier.isEmpty() ? QStringLiteral("not set") : details.teamIdentifier));
    line(QStringLiteral("Sealed Resources version=2 rules=13 files=%1").arg(details.files));
    line(QStringLiteral("Internal requirements count=0 size=12"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool display = false;
    bool verify = false;
    bool force = false;
    QString identity;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"-s" || arg == u"--sign") {
            if (i + 1 >= args.size()) {
                return usage();
            }
            identity = args.at(++i);
        } else if (arg == u"-f" || arg == u"--force") {
            force = true;
        } else if (arg == u"-d" || arg == u"--display") {
            display = true;
        } else if (arg == u"-v" || arg == u"--verify") {
            verify = true;
        } else if (arg == u"--verbose" || arg.startsWith(QStringLiteral("--verbose="))) {
            // Every line is shown at any verbosity.
        } else if (arg.startsWith(u'-') && arg.size() > 1 && !arg.startsWith(QStringLiteral("--"))) {
            // Bundled short flags such as -dv or -dvvvv.
            for (const QChar c : arg.mid(1)) {
                if (c == u'd') {
                    display = true;
                } else if (c == u'v') {
                    verify = true;
                } else if (c == u'f') {
                    force = true;
                } else {
                    return usage();
                }
            }
        } else if (arg.startsWith(QStringLiteral("--"))) {
            return usage();
        } else {
            paths << arg;
        }
    }
    if (paths.isEmpty() || (identity.isEmpty() && !display && !verify)) {
        return usage();
    }
    int status = 0;
    for (const QString& path : paths) {
        if (!identity.isEmpty()) {
            const QString problem = codesign::BundleSignature(path).sign(identity, force);
            if (!problem.isEmpty()) {
                line(problem);
                status = 1;
            }
            continue;
        }
        if (check(path, display) != 0) {
            status = 1;
        }
    }
    return status;
}
