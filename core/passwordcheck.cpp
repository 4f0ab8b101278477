#include "core/passwordcheck.h"

#include <cstring>

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "platform/wipe.h"

namespace {

constexpr int kRounds = 20000;

void Derive(const uint8_t salt[8], const char* password, size_t maxLength, uint8_t out[8]) {
    QByteArray text(password != nullptr ? password : "",
                    password != nullptr ? static_cast<qsizetype>(strnlen(password, maxLength)) : 0);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, text, QByteArray(reinterpret_cast<const char*>(salt), 8), kRounds, 8);
    // The copy of the password made here goes as soon as the digest is made.
    WipeSecret(text.data(), static_cast<size_t>(text.size()));
    std::memset(out, 0, 8);
    if (key.size() == 8) std::memcpy(out, key.constData(), 8);
}

}  // namespace

PASSWORD_CHECK MakePasswordCheck(const char* password, size_t maxLength) {
    PASSWORD_CHECK check{};
    quint32 salt[2];
    QRandomGenerator::system()->fillRange(salt, 2);
    std::memcpy(check.salt, salt, sizeof check.salt);
    Derive(check.salt, password, maxLength, check.digest);
    return check;
}

bool PasswordMatchesCheck(const PASSWORD_CHECK& check, const char* password, size_t maxLength) {
    uint8_t digest[8];
    Derive(check.salt, password, maxLength, digest);
    uint8_t diff = 0;
    for (int i = 0; i < 8; ++i) diff = static_cast<uint8_t>(diff | (digest[i] ^ check.digest[i]));
    return diff == 0;
}
