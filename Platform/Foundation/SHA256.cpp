#include "Platform/Foundation/SHA256.h"

#include "Platform/Foundation/EvpAlgorithms.h"

namespace platform {

QByteArray SHA256::hash(const void* data, size_t size)
{
    return EvpAlgorithms::digest(EvpAlgorithms::sha256(), byteCount, data, size);
}

QByteArray SHA256::hash(const QByteArray& data)
{
    return hash(data.constData(), size_t(data.size()));
}

} // namespace platform
