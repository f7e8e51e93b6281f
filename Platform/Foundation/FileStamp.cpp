#include "Platform/Foundation/FileStamp.h"

#include <QFile>

namespace platform {

FileStamp FileStamp::of(const QString& path)
{
    struct stat info { };
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0) {
        return {};
    }
    return of(info);
}

FileStamp FileStamp::of(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNanoseconds = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace platform
