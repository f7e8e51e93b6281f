/*
 * Opens a path for reading without blocking, optionally refusing a final symbolic link. It judges
 * the file by fstat on the descriptor it got, so the checks and the read concern the same file.
 * read builds on openRegular, applies the caller's admits test and the size cap, then reads to end
 * of file into a buffer that never grows past one byte over the cap. A process-wide atomic counter
 * records every open attempt.
 */
#include "Platform/Foundation/BoundedFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Only a tally that orders no other memory, so relaxed loads and increments suffice.
std::atomic<quint64> openingsSoFar { 0 };

void report(int* failure, int code)
{
    if (failure != nullptr) {
        *failure = code;
    }
}

} // namespace

int BoundedFile::openRegular(const QString& path, FinalLink finalLink, struct stat* info, int* failure)
{
    return openRegular(QFile::encodeName(path), finalLink, info, failure);
}

int BoundedFile::openRegular(const QByteArray& native, FinalLink finalLink, struct stat* info, int* failure)
{
    // A NUL would end the path early and name another file.
    if (native.isEmpty() || native.contains('\0')) {
        report(failure, ENOENT);
        return -1;
    }
    // Non-blocking: a FIFO swapped in after any look at the path opens at once and is then refused below.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (finalLink == FinalLink::refuse) {
        flags |= O_NOFOLLOW;
    }
    // Counted before the open, so failed attempts are included too.
    openingsSoFar.fetch_add(1, std::memory_order_relaxed);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        report(failure, errno);
        return -1;
    }
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        report(failure, EINVAL);
        ::close(fd);
        return -1;
    }
    if (info != nullptr) {
        *info = opened;
    }
    return fd;
}

quint64 BoundedFile::openings()
{
    return openingsSoFar.load(std::memory_order_relaxed);
}

std::optional<BoundedFile::Contents> BoundedFile::read(const QString& path, const Options& options, int* failure)
{
    Contents contents;
    const int fd = openRegular(path, options.finalLink, &contents.info, failure);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto refuse = [&](int code) -> std::optional<Contents> {
        report(failure, code);
        ::close(fd);
        return std::nullopt;
    };
    if (options.admits && !options.admits(contents.info)) {
        return refuse(EINVAL);
    }
    // A negative cap is treated as zero, so only empty files pass.
    const qint64 cap = std::max<qint64>(options.maximumSize, 0);
    if (contents.info.st_size > cap) {
        return refuse(EFBIG);
    }
    // One byte past the cap tells a file that grew while we read from one that is exactly the cap.
    QByteArray& bytes = contents.bytes;
    bytes.resize(qsizetype(contents.info.st_size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > cap) {
                return refuse(EFBIG);
            }
            // Growth doubles but stops at cap + 1. With cap 100 and a 10-byte file the buffer
            // starts at 11 and can grow to 22, 44, 88, 101; filling all 101 bytes ends in EFBIG on
            // the next pass.
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, cap + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        // An interrupted read is retried rather than failed.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return refuse(errno);
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    ::close(fd);
    bytes.truncate(total);
    return contents;
}

} // namespace platform
