// MD5 message digest (RFC 1321) over small buffers: frame digests and the kept password digests.
#pragma once

#include <cstdint>

class CMD5 {
public:
    static constexpr int kMaxLength = 1024;
    static constexpr int kModeCompare = 2;
    static constexpr int kDigestEqual = 3;
    static constexpr int kDigestDiffers = -2;
    static constexpr int kDigestStored = 1;
    static constexpr int kBadLength = -1;

    CMD5() = default;
    virtual ~CMD5() = default;

    // Digest of length (0..1024) bytes. Mode 2 compares with digest (3 equal, -2 different);
    // any other mode writes the 16 bytes into digest (1). -1 for a bad length, digest untouched.
    int DigestBuffer(const void* data, int length, unsigned char* digest, int mode) const;

    // One 64-byte block, read little-endian, into the running state.
    static void Transform(uint32_t abcd[4], const unsigned char block[64]);
};
