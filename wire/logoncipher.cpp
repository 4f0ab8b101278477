/*
 * Turns key strings into AES-256 keys and runs the logon body through the cipher block by block.
 * The BuildLogonKey functions assemble the text in the caller's buffer, which the cipher functions
 * then take as keyString. Both cipher functions wipe the raw key as soon as the round keys exist,
 * and the round keys once the blocks are done.
 */
#include "wire/logoncipher.h"

#include <cstring>

#include "core/aes.h"
#include "wire/logonsettings.h"

namespace {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

// The 32 key bytes of a key string: its characters until it ends, then zero bytes.
void TakeKey(const char* keyString, unsigned char key[kKeyBytes]) {
    // A null string counts as already ended; once ended, no further character is read.
    bool ended = keyString == nullptr;
    for (int i = 0; i < kKeyBytes; ++i) {
        if (!ended && keyString[i] == '\0') ended = true;
        key[i] = ended ? 0 : static_cast<unsigned char>(keyString[i]);
    }
}

// The end is found with strlen, so the buffer must start zeroed. The last usable index is 254,
// since 255 keeps the terminator; characters beyond that are dropped.
void AppendChar(char* buffer, char c) {
    const size_t used = std::strlen(buffer);
    if (c == '\0' || used + 1 >= static_cast<size_t>(kLogonKeyBuffer)) return;
    buffer[used] = c;
    buffer[used + 1] = '\0';
}

}  // namespace

int EncipherLogonBlock(const uint8_t* source, int length, uint8_t* destination, int* destLength, int* padCount,
                       const char* keyString) {
    unsigned char key[kKeyBytes];
    TakeKey(keyString, key);
    uint32_t roundKeys[kAesMaxRoundKeyWords];
    const int rounds = AesSetupEncryptKey(roundKeys, key, 256);
    WipeSecret(key, sizeof key);
    int status = kCipherOk;
    if (length <= 0) {
        status = kEncipherEmpty;
    } else {
        // For length 20, remainder is 4, whole 16 and pad 12, so 32 bytes are written. A multiple
        // of 16 gets no padding block.
        const int remainder = length % kBlock;
        const int whole = length - remainder;
        const int pad = remainder != 0 ? kBlock - remainder : 0;
        *padCount = pad;
        if (pad + remainder > kBlock) {
            status = kEncipherPadding;
        } else if (length + pad > *destLength) {
            status = kCipherTooLong;
        } else {
            *destLength = length + pad;
            unsigned char in[kBlock];
            unsigned char out[kBlock];
            for (int at = 0; at < whole; at += kBlock) {
                std::memcpy(in, source + at, kBlock);
                AesEncryptBlock(roundKeys, rounds, in, out);
                std::memcpy(destination + at, out, kBlock);
            }
            if (remainder != 0) {
                // Clearing first makes the padding zeros; otherwise it would repeat plain text of
                // the preceding block.
                std::memset(in, 0, sizeof in);
                std::memcpy(in, source + whole, static_cast<size_t>(remainder));
                AesEncryptBlock(roundKeys, rounds, in, out);
                std::memcpy(destination + whole, out, kBlock);
            }
            WipeSecret(in, sizeof in);
        }
    }
    // Failures set a status instead of returning early, so the round keys are wiped on every path.
    WipeSecret(roundKeys, sizeof roundKeys);
    return status;
}

int DecipherLogonBlock(uint8_t* buffer, int* length, int dropCount, const char* keyString) {
    // All checks come before the key is expanded, so a refusal leaves nothing to wipe.
    const int entry = *length;
    if (entry > kLogonDecipherMax) return kCipherTooLong;
    if (entry <= 0) return kDecipherEmpty;
    if (entry % kBlock != 0) return kCipherTooLong;
    // The result never grows past what came in, and a negative count would.
    if (dropCount < 0 || dropCount > entry) return kDecipherBadDrop;
    unsigned char key[kKeyBytes];
    TakeKey(keyString, key);
    uint32_t roundKeys[kAesMaxRoundKeyWords];
    const int rounds = AesSetupDecryptKey(roundKeys, key, 256);
    WipeSecret(key, sizeof key);
    uint8_t work[kLogonDecipherMax];
    for (int at = 0; at < entry; at += kBlock) AesDecryptBlock(roundKeys, rounds, buffer + at, work + at);
    WipeSecret(roundKeys, sizeof roundKeys);
    // Zeroes the dropped tail too: with 32 bytes in and a drop count of 12, 20 are copied back and
    // 12 stay zero.
    std::memset(buffer, 0, static_cast<size_t>(entry));
    *length = entry - dropCount;
    std::memcpy(buffer, work, static_cast<size_t>(*length));
    WipeSecret(work, static_cast<size_t>(entry));
    return kCipherOk;
}

void BuildLogonKeyB(char* keyBuffer) {
    std::string fixed = GetLogonRequestKeyChars();
    for (char c : fixed) AppendChar(keyBuffer, c);
    WipeSecret(fixed.data(), fixed.size());
}

// A 24-character text yields eight groups of three characters plus one field byte, 32 in all. Each
// zero field byte moves what follows one place forward and shortens the key text.
void BuildLogonKeyA(char* keyBuffer, const uint8_t field22[8]) {
    std::string fixed = GetLogonAnswerKeyChars();
    size_t next = 0;
    for (int b = 0; b < 8; ++b) {
        for (int k = 0; k < kAnswerKeyStride && next < fixed.size(); ++k) AppendChar(keyBuffer, fixed[next++]);
        AppendChar(keyBuffer, static_cast<char>(field22[b]));
    }
    while (next < fixed.size()) AppendChar(keyBuffer, fixed[next++]);
    WipeSecret(fixed.data(), fixed.size());
}
