#include "Platform/Foundation/Error.h"

#include <QFileInfo>

namespace platform {

Error Error::cocoa(qint64 code, const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    QString text;
    switch (code) {
    case CocoaError::fileNoSuchFile:
    case CocoaError::fileReadNoSuchFile:
        text = name.isEmpty()
            ? QStringLiteral("The file couldn’t be opened because there is no such file.")
            : QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name);
        break;
    case CocoaError::fileReadCorruptFile:
        text = name.isEmpty()
            ? QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")
            : QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.").arg(name);
        break;
    case CocoaError::fileReadInvalidFileName:
        text = name.isEmpty() ? QStringLiteral("The file couldn’t be opened because the file name is invalid.")
                              : QStringLiteral("The file name “%1” is invalid.").arg(name);
        break;
    case CocoaError::fileWriteUnknown:
        text = name.isEmpty() ? QStringLiteral("The file couldn’t be saved.")
                              : QStringLiteral("The file “%1” couldn’t be saved.").arg(name);
        break;
    default:
        text = name.isEmpty() ? QStringLiteral("The file couldn’t be opened.")
                              : QStringLiteral("The file “%1” couldn’t be opened.").arg(name);
        break;
    }
    QVariantMap info { { ErrorKeys::localizedDescription, text } };
    if (!filePath.isEmpty()) {
        info.insert(ErrorKeys::filePath, filePath);
    }
    return Error(ErrorDomains::cocoa, code, info);
}

QString Error::localizedDescription() const
{
    const QString text = userInfo_.value(ErrorKeys::localizedDescription).toString();
    if (!text.isEmpty()) {
        return text;
    }
    return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)").arg(domain_).arg(code_);
}

QString Error::description() const
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain_).arg(code_).arg(localizedDescription());
}

} // namespace platform
