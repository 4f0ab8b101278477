// The form in which a password is kept on disk: never the text itself, but a random salt and
// the start of a slow salted digest of it (PBKDF2 with HMAC-SHA-256), so that a stolen file
// gives no password back and a guess costs many thousand digest rounds.
#pragma once

#include <cstddef>
#include <cstdint>

struct PASSWORD_CHECK {
    uint8_t salt[8];
    uint8_t digest[8];
};

// A check value of the password text (at most maxLength characters, up to its first NUL) with
// a fresh random salt.
PASSWORD_CHECK MakePasswordCheck(const char* password, size_t maxLength);

// True when the text gives the check value's digest under its salt; compared in constant time.
bool PasswordMatchesCheck(const PASSWORD_CHECK& check, const char* password, size_t maxLength);
