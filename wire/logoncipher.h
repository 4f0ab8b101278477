// The logon payload cipher: the body of the sign-on request and of its answer travel enciphered
// with AES-256 in electronic-codebook mode (each 16-byte block by itself, no chaining, no
// initialisation vector). Bytes in, bytes out: no I/O, no state between calls.
//
// A key string is NUL-terminated text in a zeroed buffer of kLogonKeyBuffer bytes; its first 32
// characters are the key, a shorter string filled up with zero bytes. The fixed characters of
// both keys come from the logon settings (wire/logonsettings.h); the terminal and the host build
// them alike. Key buffers live only for the one call that uses them and are wiped after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wipe.h"

inline constexpr int kLogonKeyBuffer = 256;
// The largest body that can be deciphered.
inline constexpr int kLogonDecipherMax = 2048;

// Statuses.
inline constexpr int kCipherOk = 0;
inline constexpr int kDecipherEmpty = 1;         // length 0 or negative
inline constexpr int kCipherTooLong = 2;         // encipher: padded length over the capacity;
                                                 // decipher: over 2048 or not a multiple of 16
inline constexpr int kEncipherEmpty = 3;         // source length 0 or negative
inline constexpr int kEncipherPadding = 4;       // cannot arise; kept as a guard
inline constexpr int kDecipherBadDrop = 5;       // drop count negative or beyond the length

// Enciphers length bytes of source into destination. destLength: capacity in, enciphered length
// out; padCount: the zero bytes that filled the last block.
int EncipherLogonBlock(const uint8_t* source, int length, uint8_t* destination, int* destLength, int* padCount,
                       const char* keyString);
// Deciphers the buffer in place; length: cipher-text length in, plain-text length out (less the
// drop count, whose bytes are zeroed). On any status but kCipherOk the buffer and length are
// untouched.
int DecipherLogonBlock(uint8_t* buffer, int* length, int dropCount, const char* keyString);

// Appends the request key to a zeroed key buffer.
void BuildLogonKeyB(char* keyBuffer);
// Appends the answer key to a zeroed key buffer: fixed characters interleaved with the bytes of
// the 8-byte field at offset 22 of the answer's header (a zero byte adds nothing).
void BuildLogonKeyA(char* keyBuffer, const uint8_t field22[8]);
