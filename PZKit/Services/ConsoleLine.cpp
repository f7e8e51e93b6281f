#include "PZKit/Services/ConsoleLine.h"

#include <cstdio>
#include <mutex>

namespace pz {

void printConsoleLine(const QString& text)
{
    static std::mutex mutex;
    const QByteArray bytes = text.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace pz
