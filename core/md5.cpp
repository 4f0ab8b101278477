#include "core/md5.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

void CMD5::Init(State& st) {
    std::memset(&st, 0, sizeof st);
    st.abcd[0] = 0x67452301;
    st.abcd[1] = 0xefcdab89;
    st.abcd[2] = 0x98badcfe;
    st.abcd[3] = 0x10325476;
}

void CMD5::Update(State& st, unsigned char byte) {
    st.block[st.index / 4] |= static_cast<uint32_t>(byte) << (8 * (st.index % 4));
    if (++st.index == 64) {
        Transform(st.abcd, st.block);
        st.index = 0;
        std::memset(st.block, 0, sizeof st.block);
    }
    st.count[0] += 8;
    if (st.count[0] < 8) ++st.count[1];
}

void CMD5::Final(State& st, unsigned char digest[16]) {
    const uint32_t lo = st.count[0];
    const uint32_t hi = st.count[1];
    Update(st, 0x80);
    while (st.index != 56) Update(st, 0);
    for (uint32_t w : {lo, hi})
        for (int i = 0; i < 4; ++i) Update(st, static_cast<unsigned char>(w >> (8 * i)));
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i) digest[4 * w + i] = static_cast<unsigned char>(st.abcd[w] >> (8 * i));
}

void CMD5::Transform(uint32_t abcd[4], const uint32_t block[16]) {
    uint32_t a = abcd[0], b = abcd[1], c = abcd[2], d = abcd[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const uint32_t next = b + Rotl(a + f + kSine[i] + block[g], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    abcd[0] += a;
    abcd[1] += b;
    abcd[2] += c;
    abcd[3] += d;
}

int CMD5::DigestBuffer(const void* data, int length, unsigned char* digest, int mode) const {
    if (length < 0 || length > kMaxLength) return kBadLength;
    unsigned char copy[kMaxLength];
    if (length > 0) std::memcpy(copy, data, static_cast<size_t>(length));
    State st;
    Init(st);
    for (int i = 0; i < length; ++i) Update(st, copy[i]);
    unsigned char out[16];
    Final(st, out);
    if (mode == kModeCompare) return std::memcmp(out, digest, 16) == 0 ? kDigestEqual : kDigestDiffers;
    std::memcpy(digest, out, 16);
    return kDigestStored;
}
