/*
 * Checks the AES block functions and the running CRC-32 against published values and against
 * themselves. Each AES key is expanded twice, into an encrypting and a decrypting schedule, and
 * the round count that the expansion returns goes on to the block calls. The CRC table is built
 * first because each update reads it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/aes.h"
#include "core/utility.h"

namespace {

// Takes two digits per byte and drops an odd last one: "0a1" gives the single byte 10, as the loop
// stops at i = 2.
std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

// FIPS-197 Appendix C: the same plaintext under the 128-, 192- and 256-bit example keys.
TEST(Aes, Fips197AppendixC) {
    const auto plain = FromHex("00112233445566778899aabbccddeeff");
    const struct {
        int bits;
        const char* key;
        const char* cipher;
        int rounds;
    } cases[] = {
        {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089",
         14},
    };
    for (const auto& c : cases) {
        const auto key = FromHex(c.key);
        const auto expected = FromHex(c.cipher);
        uint32_t enc[kAesMaxRoundKeyWords], dec[kAesMaxRoundKeyWords];
        ASSERT_EQ(AesSetupEncryptKey(enc, key.data(), c.bits), c.rounds);
        ASSERT_EQ(AesSetupDecryptKey(dec, key.data(), c.bits), c.rounds);
        unsigned char out[16], back[16];
        AesEncryptBlock(enc, c.rounds, plain.data(), out);
        EXPECT_EQ(0, std::memcmp(out, expected.data(), 16)) << c.bits;
        // Decrypts the block just made, not the published one, so a wrong encryption does not by
        // itself fail this check.
        AesDecryptBlock(dec, c.rounds, out, back);
        EXPECT_EQ(0, std::memcmp(back, plain.data(), 16)) << c.bits;
    }
}

TEST(Aes, BadKeyLengthAndRoundTrip) {
    uint32_t rk[kAesMaxRoundKeyWords];
    unsigned char key[32];
    for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 7 + 3);
    EXPECT_EQ(AesSetupEncryptKey(rk, key, 100), 0);
    EXPECT_EQ(AesSetupDecryptKey(rk, key, 0), 0);

    uint32_t enc[kAesMaxRoundKeyWords], dec[kAesMaxRoundKeyWords];
    const int rounds = AesSetupEncryptKey(enc, key, 256);
    ASSERT_EQ(AesSetupDecryptKey(dec, key, 256), rounds);
    for (int trial = 0; trial < 50; ++trial) {
        unsigned char block[16], out[16], back[16];
        // The sum outgrows a byte and the cast keeps its low eight bits: trial 49 with i = 15
        // gives 1714, stored as 178.
        for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(trial * 31 + i * 13);
        AesEncryptBlock(enc, rounds, block, out);
        EXPECT_NE(0, std::memcmp(out, block, 16));
        AesDecryptBlock(dec, rounds, out, back);
        ASSERT_EQ(0, std::memcmp(back, block, 16));
    }
}

TEST(Crc32, TableAndCheckValue) {
    uint32_t table[256];
    CUtility::BuildCrc32Table(table);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    // Index 128 shifts down to 1 in seven steps and the eighth applies the polynomial once, so
    // this entry is the reflected polynomial itself.
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);

    const char* check = "123456789";
    // The update does not invert anything itself: the caller starts from all ones and complements
    // the result. That is also why a returned value can be fed straight into the next call.
    EXPECT_EQ(~CUtility::UpdateCrc32(9, 0xFFFFFFFFu, check, table), 0xCBF43926u);
    EXPECT_EQ(CUtility::UpdateCrc32(0, 123456u, check, table), 123456u);
    // Running updates chain: two halves give the value of the whole.
    const uint32_t whole = CUtility::UpdateCrc32(9, 123456u, check, table);
    EXPECT_EQ(CUtility::UpdateCrc32(5, CUtility::UpdateCrc32(4, 123456u, check, table), check + 4, table), whole);
}
