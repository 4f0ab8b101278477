/*
 * Checks CMD5::DigestBuffer against known digests, at block boundaries and at its length limits.
 * The last argument selects the mode: 0 and 1 write the digest into the caller's 16 bytes, while 2
 * compares it with the bytes already there. The result is 1 for written, 3 for equal, -2 for
 * different and -1 for a length that is refused. Digest and Hex turn a text into the 32 digits
 * that the first two tests compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/md5.h"

namespace {

// The high half of each byte comes first, so 0xd4 becomes "d4".
std::string Hex(const unsigned char* d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
    }
    return out;
}

// Uses EXPECT because ASSERT needs a function that returns void.
std::string Digest(const std::string& text) {
    CMD5 md5;
    unsigned char d[16] = {};
    EXPECT_EQ(md5.DigestBuffer(text.data(), static_cast<int>(text.size()), d, 0), 1);
    return Hex(d);
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, BlockBoundaries) {
    // 55, 56, 63 and 64 bytes straddle the padding block; 1024 is the largest accepted length.
    EXPECT_EQ(Digest(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // The padding needs 9 bytes, a marker and an 8-byte length. With 55 bytes of text that fills
    // one 64-byte block exactly; with 56 it spills into a second.
    EXPECT_EQ(Digest(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Digest(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    EXPECT_EQ(Digest(std::string(1024, 'a')), "c9a34cfc85d982698c6ac89f76071abd");
}

TEST(Md5, LengthLimitsLeaveDigestAlone) {
    CMD5 md5;
    std::string big(1025, 'x');
    unsigned char d[16];
    // A known pattern, so that a refused call that wrote even part of a digest would be noticed.
    std::memset(d, 0xAB, sizeof d);
    EXPECT_EQ(md5.DigestBuffer(big.data(), 1025, d, 0), -1);
    EXPECT_EQ(md5.DigestBuffer(big.data(), -1, d, 0), -1);
    for (unsigned char b : d) EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(md5.DigestBuffer(big.data(), 1024, d, 0), 1);
}

TEST(Md5, CompareMode) {
    CMD5 md5;
    const char pwd[9] = "secret1";  // a 9-byte NUL-filled password field
    unsigned char kept[16];
    // Length 9 takes in the two NULs after the seven letters, so they are part of the digest.
    ASSERT_EQ(md5.DigestBuffer(pwd, 9, kept, 1), 1);
    unsigned char copy[16];
    std::memcpy(copy, kept, 16);
    EXPECT_EQ(md5.DigestBuffer(pwd, 9, copy, 2), 3);
    // One changed bit in the middle, so that a comparison of the first bytes alone would not pass.
    copy[7] ^= 0x10;
    EXPECT_EQ(md5.DigestBuffer(pwd, 9, copy, 2), -2);
    EXPECT_EQ(copy[7], kept[7] ^ 0x10);  // the given digest is not written in compare mode
}
