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

    // Working state of one digest; it lives only for one call.
    struct State {
        uint32_t abcd[4];
        uint32_t count[2];  // bits processed, low word first
        uint32_t block[16]; // filled little-endian
        uint32_t index;     // bytes in the block, 0..63
    };

    CMD5() = default;
    virtual ~CMD5() = default;

    // Digest of length (0..1024) bytes. Mode 2 compares with digest (3 equal, -2 different);
    // any other mode writes the 16 bytes into digest (1). -1 for a bad length, digest untouched.
    int DigestBuffer(const void* data, int length, unsigned char* digest, int mode) const;

    static void Init(State& st);
    static void Update(State& st, unsigned char byte);
    static void Final(State& st, unsigned char digest[16]);
    static void Transform(uint32_t abcd[4], const uint32_t block[16]);
};
