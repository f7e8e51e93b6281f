#include "Platform/Foundation/InsecureMD5.h"

#include "Platform/Foundation/EvpAlgorithms.h"

namespace platform::Insecure {

QByteArray MD5::hash(const void* data, size_t size)
{
    return EvpAlgorithms::digest(EvpAlgorithms::md5(), byteCount, data, size);
}

QByteArray MD5::hash(const QByteArray& data)
{
    return hash(data.constData(), size_t(data.size()));
}

} // namespace platform::Insecure
