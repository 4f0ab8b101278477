/*
 * Implements the AES block cipher on single 16-byte blocks, with key schedules for 128, 192 and
 * 256 bits. A caller first expands the key with the setup function for the wanted direction, then
 * passes the words and the returned round count to the matching block function. The two schedules
 * are not interchangeable, because the decryption keys are reversed and partly transformed. The
 * S-boxes are constants computed from the field arithmetic, and no writable state is shared
 * between calls.
 */
#include "core/aes.h"

#include <array>

namespace {

// Doubles a value in GF(2^8); a bit shifted out at the top is folded back in with 0x1b, so 0x57
// gives 0xae and 0x80 gives 0x1b.
constexpr uint8_t XTime(uint8_t v) { return static_cast<uint8_t>((v << 1) ^ ((v & 0x80) ? 0x1b : 0)); }

// Shift-and-add multiplication in which XOR is the addition: 0x57 times 3 is 0x57 ^ 0xae = 0xf9.
constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

struct SBoxes {
    std::array<uint8_t, 256> fwd{};
    std::array<uint8_t, 256> inv{};
};

// S-box from its definition: multiplicative inverse in GF(2^8), then the affine map.
constexpr SBoxes MakeSBoxes() {
    // The powers of 3 run through every non-zero element, and the inverse of 3^k is 3^(255-k):
    // a table walk instead of a search, which a compiler's constant evaluation can afford.
    std::array<uint8_t, 255> power{};
    std::array<int, 256> logarithm{};
    uint8_t p = 1;
    for (int k = 0; k < 255; ++k) {
        power[k] = p;
        logarithm[p] = k;
        p = GfMul(p, 3);
    }
    SBoxes s;
    for (int i = 0; i < 256; ++i) {
        // Zero has no inverse and is mapped to 0. The modulo is needed for element 1, whose
        // logarithm 0 would otherwise give index 255, one past the end of the table.
        const uint8_t inv = i ? power[(255 - logarithm[i]) % 255] : 0;
        uint8_t x = inv, y = inv;
        // The affine map is the XOR of the value with its four left rotations and 0x63, so an
        // input of 0 gives 0x63.
        for (int k = 0; k < 4; ++k) {
            y = static_cast<uint8_t>((y << 1) | (y >> 7));
            x ^= y;
        }
        x ^= 0x63;
        s.fwd[i] = x;
        s.inv[x] = static_cast<uint8_t>(i);
    }
    return s;
}

constexpr SBoxes kBox = MakeSBoxes();

uint32_t SubWord(uint32_t w) {
    return (uint32_t{kBox.fwd[w >> 24]} << 24) | (uint32_t{kBox.fwd[(w >> 16) & 0xff]} << 16) |
           (uint32_t{kBox.fwd[(w >> 8) & 0xff]} << 8) | kBox.fwd[w & 0xff];
}

int RoundsFor(int keyBits) {
    // The 0 for other lengths is the failure result that both setup functions return, before they
    // write to rk.
    switch (keyBits) {
    case 128: return 10;
    case 192: return 12;
    case 256: return 14;
    default: return 0;
    }
}

using State = std::array<uint8_t, 16>;  // column-major: byte r + 4c

void AddRoundKey(State& s, const uint32_t* rk) {
    // A round-key word holds row 0 in its top byte, so row r is found 24 - 8r bits up.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) s[r + 4 * c] ^= static_cast<uint8_t>(rk[c] >> (24 - 8 * r));
}

void ShiftRows(State& s, bool inverse) {
    // Reading from a copy keeps bytes already moved from being used again. Row 0 does not move,
    // and the + 4 keeps the index from going negative: column 0 in row 3 reads column 1 in the
    // inverse case.
    State t = s;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            s[r + 4 * c] = t[r + 4 * from];
        }
}

void MixColumn(uint8_t* col, bool inverse) {
    const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    if (!inverse) {
        col[0] = static_cast<uint8_t>(GfMul(a0, 2) ^ GfMul(a1, 3) ^ a2 ^ a3);
        col[1] = static_cast<uint8_t>(a0 ^ GfMul(a1, 2) ^ GfMul(a2, 3) ^ a3);
        col[2] = static_cast<uint8_t>(a0 ^ a1 ^ GfMul(a2, 2) ^ GfMul(a3, 3));
        col[3] = static_cast<uint8_t>(GfMul(a0, 3) ^ a1 ^ a2 ^ GfMul(a3, 2));
    } else {
        // These factors form the inverse of the 2, 3, 1, 1 matrix above, so the two branches undo
        // each other.
        col[0] = static_cast<uint8_t>(GfMul(a0, 14) ^ GfMul(a1, 11) ^ GfMul(a2, 13) ^ GfMul(a3, 9));
        col[1] = static_cast<uint8_t>(GfMul(a0, 9) ^ GfMul(a1, 14) ^ GfMul(a2, 11) ^ GfMul(a3, 13));
        col[2] = static_cast<uint8_t>(GfMul(a0, 13) ^ GfMul(a1, 9) ^ GfMul(a2, 14) ^ GfMul(a3, 11));
        col[3] = static_cast<uint8_t>(GfMul(a0, 11) ^ GfMul(a1, 13) ^ GfMul(a2, 9) ^ GfMul(a3, 14));
    }
}

uint32_t InvMixWord(uint32_t w) {
    uint8_t col[4] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                      static_cast<uint8_t>(w)};
    MixColumn(col, true);
    return (uint32_t{col[0]} << 24) | (uint32_t{col[1]} << 16) | (uint32_t{col[2]} << 8) | col[3];
}

}  // namespace

// rk must have room for 4 * (rounds + 1) words, which is 44, 52 or 60 for the three key sizes, and
// key must hold keyBits / 8 bytes.
int AesSetupEncryptKey(uint32_t* rk, const unsigned char* key, int keyBits) {
    const int rounds = RoundsFor(keyBits);
    if (!rounds) return 0;
    const int nk = keyBits / 32;
    for (int i = 0; i < nk; ++i)
        rk[i] = (uint32_t{key[4 * i]} << 24) | (uint32_t{key[4 * i + 1]} << 16) | (uint32_t{key[4 * i + 2]} << 8) |
                key[4 * i + 3];
    uint8_t rcon = 1;
    for (int i = nk; i < 4 * (rounds + 1); ++i) {
        uint32_t t = rk[i - 1];
        if (i % nk == 0) {
            // The first word of each group of nk is rotated by one byte, substituted and XORed
            // with the round constant, which doubles in the field each time.
            t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t{rcon} << 24);
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Reached only with 256-bit keys, where nk is 8: the middle word of each group is
            // substituted as well.
            t = SubWord(t);
        }
        rk[i] = rk[i - nk] ^ t;
    }
    return rounds;
}

int AesSetupDecryptKey(uint32_t* rk, const unsigned char* key, int keyBits) {
    uint32_t enc[kAesMaxRoundKeyWords];
    const int rounds = AesSetupEncryptKey(enc, key, keyBits);
    if (!rounds) return 0;
    for (int r = 0; r <= rounds; ++r)
        for (int c = 0; c < 4; ++c) {
            // The round keys are taken in reverse order: with 10 rounds, decryption key 0 is words
            // 40 to 43 of the encryption schedule.
            const uint32_t w = enc[4 * (rounds - r) + c];
            // AesDecryptBlock adds each inner key after the inverse column mix, so the key has to
            // go through the same mix. The first and last keys meet no such step and stay as they
            // are.
            rk[4 * r + c] = (r == 0 || r == rounds) ? w : InvMixWord(w);
        }
    return rounds;
}

void AesEncryptBlock(const uint32_t* rk, int rounds, const unsigned char in[16], unsigned char out[16]) {
    State s;
    // The whole input is read before out is written, so both may be the same buffer.
    for (int i = 0; i < 16; ++i) s[i] = in[i];
    AddRoundKey(s, rk);
    for (int r = 1; r <= rounds; ++r) {
        for (auto& b : s) b = kBox.fwd[b];
        ShiftRows(s, false);
        // The last round has no column mix, as AES defines it; the decryption schedule relies on
        // this.
        if (r != rounds)
            for (int c = 0; c < 4; ++c) MixColumn(&s[4 * c], false);
        AddRoundKey(s, rk + 4 * r);
    }
    for (int i = 0; i < 16; ++i) out[i] = s[i];
}

void AesDecryptBlock(const uint32_t* rk, int rounds, const unsigned char in[16], unsigned char out[16]) {
    State s;
    for (int i = 0; i < 16; ++i) s[i] = in[i];
    AddRoundKey(s, rk);
    for (int r = 1; r <= rounds; ++r) {
        // Substitution works on single bytes and the row shift only moves them, so these two steps
        // can run in the same order as in encryption.
        for (auto& b : s) b = kBox.inv[b];
        ShiftRows(s, true);
        if (r != rounds)
            for (int c = 0; c < 4; ++c) MixColumn(&s[4 * c], true);
        AddRoundKey(s, rk + 4 * r);
    }
    for (int i = 0; i < 16; ++i) out[i] = s[i];
}
