#pragma once

// CommonCrypto's one-shot MD5 (CC_MD5): the 16-byte digest of the data written to md, which is returned.

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int CC_MD5_DIGEST_LENGTH = 16;

unsigned char* CC_MD5(const void* data, uint32_t length, unsigned char* md);

} // namespace platform
