#pragma once

// The one read of a file that another program may have put in our way: opened without blocking (a FIFO or a
// device never holds the caller), optionally without following a final link, checked on the opened descriptor
// (a regular file within the cap) and read to no more than the cap, even when the file grows meanwhile.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace platform {

class BoundedFile {
public:
    enum class FinalLink { follow, refuse };

    struct Options {
        qint64 maximumSize = 0;
        FinalLink finalLink = FinalLink::follow;
        // Further demands on the opened file (owner, mode); the read is refused when it says no.
        std::function<bool(const struct stat&)> admits;
    };

    // What was read, and the identity of the very file it came from.
    struct Contents {
        QByteArray bytes;
        struct stat info { };
    };

    // None when the path names no regular file that the options admit, or the read fails; failure then holds
    // an errno: ENOENT for a missing file, ELOOP for a refused link, EINVAL for a file of another kind or one
    // the options turn away, EFBIG past the cap.
    static std::optional<Contents> read(const QString& path, const Options& options, int* failure = nullptr);

    // The opened descriptor of a regular file, for a caller that streams it (a digest) instead of keeping it;
    // -1 when refused. The caller closes it.
    static int openRegular(const QString& path, FinalLink finalLink, struct stat* info, int* failure = nullptr);
    // The same for a path in the file system's own bytes, as a folder listing gives it.
    static int openRegular(
        const QByteArray& nativePath, FinalLink finalLink, struct stat* info, int* failure = nullptr);

    // How many files this process has opened through here: what a cache of their contents saves is counted.
    static quint64 openings();
};

} // namespace platform
