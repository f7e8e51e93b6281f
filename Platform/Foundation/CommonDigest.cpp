#include "Platform/Foundation/CommonDigest.h"

#include "Platform/Foundation/InsecureMD5.h"

#include <cstring>

namespace platform {

unsigned char* CC_MD5(const void* data, uint32_t length, unsigned char* md)
{
    const QByteArray digest = Insecure::MD5::hash(data, length);
    if (digest.size() == CC_MD5_DIGEST_LENGTH) {
        std::memcpy(md, digest.constData(), CC_MD5_DIGEST_LENGTH);
    }
    return md;
}

} // namespace platform
