#pragma once

// What tells one state of a file from another without reading it: whether it exists, its kind, its identity
// (device and inode), size and modification time. A file replaced by a rename or written in place gets a new
// stamp.

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace platform {

struct FileStamp {
    bool exists = false;
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    // The file at the path, its final link followed; a stamp that does not exist when there is none.
    static FileStamp of(const QString& path);
    // The file an opened descriptor names (from fstat).
    static FileStamp of(const struct stat& info);
};

} // namespace platform
