// AES block cipher (FIPS-197) on single 16-byte blocks; the logon enciphers its payload with it.
#pragma once

#include <cstdint>

// Largest round-key array: 4 x (14 + 1) words for a 256-bit key.
inline constexpr int kAesMaxRoundKeyWords = 60;

// Builds the encryption schedule from keyBits (128, 192 or 256) of key; returns the number of
// rounds (10, 12, 14), or 0 for any other key length (the schedule is then unusable).
int AesSetupEncryptKey(uint32_t* roundKeys, const unsigned char* key, int keyBits);
// The decryption schedule for the equivalent inverse cipher; same result as above.
int AesSetupDecryptKey(uint32_t* roundKeys, const unsigned char* key, int keyBits);
void AesEncryptBlock(const uint32_t* roundKeys, int rounds, const unsigned char in[16], unsigned char out[16]);
void AesDecryptBlock(const uint32_t* roundKeys, int rounds, const unsigned char in[16], unsigned char out[16]);
