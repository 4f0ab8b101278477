/*
 * Turns a password into a random salt and a short digest, and later tests a typed password against
 * that pair without the password being kept. Making and testing both go through Derive, so the
 * same salt, password and length limit must reach it to give equal digests.
 */
#include "core/passwordcheck.h"

#include <cstring>

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include "platform/wipe.h"

namespace {

// Part of what a digest depends on: a check made with one count does not match under another.
constexpr int kRounds = 20000;
constexpr int kBlock = 64;   // SHA-256's block: the HMAC key's length
constexpr int kLength = 32;  // SHA-256's digest

// PBKDF2 with HMAC-SHA-256 (RFC 8018), giving the first 8 bytes of its first block: the digest
// QPasswordDigestor gives, with the two hash states reused through the rounds (Qt's makes new
// hash objects in every round: sixty thousand allocations a check).
void Derive(const uint8_t salt[8], const char* password, size_t maxLength, uint8_t out[8]) {
    // A null password counts as empty, and characters past maxLength are ignored.
    const size_t length = password != nullptr ? strnlen(password, maxLength) : 0;
    uint8_t key[kBlock] = {};
    uint8_t innerPad[kBlock];
    uint8_t outerPad[kBlock];
    uint8_t u[kLength];
    uint8_t sum[kLength];
    ScopedWipe wipes[] = {{key, sizeof key}, {innerPad, sizeof innerPad}, {outerPad, sizeof outerPad},
                          {u, sizeof u}, {sum, sizeof sum}};
    QCryptographicHash inner(QCryptographicHash::Sha256);
    QCryptographicHash outer(QCryptographicHash::Sha256);
    // A key longer than the block is replaced by its digest; one of exactly 64 bytes is used as it
    // is. Shorter keys keep the zeros behind them.
    if (length > kBlock) {
        inner.addData(QByteArrayView(password, static_cast<qsizetype>(length)));
        std::memcpy(key, inner.resultView().data(), kLength);
    } else if (length > 0) {
        std::memcpy(key, password, length);
    }
    for (int i = 0; i < kBlock; ++i) {
        innerPad[i] = static_cast<uint8_t>(key[i] ^ 0x36);
        outerPad[i] = static_cast<uint8_t>(key[i] ^ 0x5c);
    }
    const auto view = [](const uint8_t* p, qsizetype n) { return QByteArrayView(reinterpret_cast<const char*>(p), n); };
    // u = HMAC(key, first || second)
    const auto hmac = [&](QByteArrayView first, QByteArrayView second) {
        inner.reset();
        inner.addData(view(innerPad, kBlock));
        inner.addData(first);
        inner.addData(second);
        outer.reset();
        outer.addData(view(outerPad, kBlock));
        outer.addData(inner.resultView());
        // u is written last because the rounds pass u itself as input.
        std::memcpy(u, outer.resultView().data(), kLength);
    };
    static const uint8_t kFirstBlock[4] = {0, 0, 0, 1};
    hmac(view(salt, 8), view(kFirstBlock, 4));
    std::memcpy(sum, u, kLength);
    // Starts at 1 because the salted call above was the first round.
    for (int round = 1; round < kRounds; ++round) {
        hmac(view(u, kLength), {});
        for (int i = 0; i < kLength; ++i) sum[i] ^= u[i];
    }
    std::memcpy(out, sum, 8);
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
    // Gathers the differences of all eight bytes without stopping early, so the loop's length does
    // not depend on where they differ.
    for (int i = 0; i < 8; ++i) diff = static_cast<uint8_t>(diff | (digest[i] ^ check.digest[i]));
    return diff == 0;
}
