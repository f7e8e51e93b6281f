#pragma once

// An error as the platform reports it (NSError): a domain, a code and user information, with the platform's
// description ("Error Domain=<domain> Code=<code> "<localized description>"") for lines written out. A value.

#include <QString>
#include <QVariantMap>

namespace platform {

namespace ErrorDomains {
inline const QString cocoa = QStringLiteral("NSCocoaErrorDomain");
inline const QString posix = QStringLiteral("NSPOSIXErrorDomain");
inline const QString appleScript = QStringLiteral("NSAppleScriptErrorDomain");
} // namespace ErrorDomains

namespace ErrorKeys {
inline const QString localizedDescription = QStringLiteral("NSLocalizedDescription");
inline const QString filePath = QStringLiteral("NSFilePath");
} // namespace ErrorKeys

// Codes of the Cocoa domain.
namespace CocoaError {
constexpr qint64 fileNoSuchFile = 4;
constexpr qint64 fileReadUnknown = 256;
constexpr qint64 fileReadInvalidFileName = 258;
constexpr qint64 fileReadCorruptFile = 259;
constexpr qint64 fileReadNoSuchFile = 260;
constexpr qint64 fileWriteUnknown = 512;
} // namespace CocoaError

class Error {
public:
    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {})
        : domain_(std::move(domain))
        , code_(code)
        , userInfo_(std::move(userInfo))
    {
    }
    // A Cocoa-domain error with the platform's text for the code (and the file's name where it has one).
    static Error cocoa(qint64 code, const QString& filePath = {});

    const QString& domain() const { return domain_; }
    qint64 code() const { return code_; }
    const QVariantMap& userInfo() const { return userInfo_; }
    // The user information's description, else a text built from the domain and code.
    QString localizedDescription() const;
    QString description() const;

    bool operator==(const Error& other) const { return domain_ == other.domain_ && code_ == other.code_; }

private:
    QString domain_;
    qint64 code_ = 0;
    QVariantMap userInfo_;
};

} // namespace platform
