#include <gtest/gtest.h>

#include <QByteArray>
#include <QPasswordDigestor>

#include <string>

#include "core/passwordcheck.h"

namespace {

// The reference digest: Qt's PBKDF2 with HMAC-SHA-256, as the checks stored so far were made.
QByteArray Reference(const PASSWORD_CHECK& check, const std::string& text) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray::fromStdString(text),
                                              QByteArray(reinterpret_cast<const char*>(check.salt), 8), 20000, 8);
}

QByteArray Digest(const PASSWORD_CHECK& check) { return QByteArray(reinterpret_cast<const char*>(check.digest), 8); }

}  // namespace

// A check stored by an earlier run (salt 1..8, "Deal@025") still matches its password only.
TEST(PasswordCheck, AStoredCheckMatchesItsPasswordOnly) {
    const PASSWORD_CHECK stored{{1, 2, 3, 4, 5, 6, 7, 8}, {0xaf, 0xdd, 0x1e, 0x31, 0xc4, 0xea, 0x75, 0xf4}};
    EXPECT_TRUE(PasswordMatchesCheck(stored, "Deal@025", 8));
    EXPECT_TRUE(PasswordMatchesCheck(stored, "Deal@025 and more", 8));  // beyond maxLength
    EXPECT_FALSE(PasswordMatchesCheck(stored, "Deal@026", 8));
    EXPECT_FALSE(PasswordMatchesCheck(stored, "Deal@02", 8));
    EXPECT_FALSE(PasswordMatchesCheck(stored, "", 8));
    EXPECT_FALSE(PasswordMatchesCheck(stored, nullptr, 8));
}

// Fresh checks give the reference digest under their own salt, for passwords up to the HMAC
// key's block and beyond it (a longer key is hashed first), cut at maxLength or their NUL.
TEST(PasswordCheck, FreshChecksGiveTheReferenceDigestUnderTheirSalt) {
    const struct {
        std::string password;
        size_t maxLength;
        std::string counted;
    } cases[] = {
        {"", 8, ""},
        {"Deal@025", 8, "Deal@025"},
        {"Deal@025XYZ", 8, "Deal@025"},
        {std::string(64, 'k'), 100, std::string(64, 'k')},
        {std::string(65, 'k'), 100, std::string(65, 'k')},
        {std::string(90, 'q'), 80, std::string(80, 'q')},
    };
    for (const auto& c : cases) {
        const PASSWORD_CHECK check = MakePasswordCheck(c.password.c_str(), c.maxLength);
        EXPECT_EQ(Digest(check), Reference(check, c.counted)) << c.password.size() << " " << c.maxLength;
        EXPECT_TRUE(PasswordMatchesCheck(check, c.counted.c_str(), c.maxLength));
        EXPECT_FALSE(PasswordMatchesCheck(check, (c.counted + "!").c_str(), c.maxLength + 1));
    }
    const PASSWORD_CHECK none = MakePasswordCheck(nullptr, 8);
    EXPECT_EQ(Digest(none), Reference(none, ""));
    // Two checks of one password differ in salt and digest.
    const PASSWORD_CHECK a = MakePasswordCheck("Deal@025", 8);
    const PASSWORD_CHECK b = MakePasswordCheck("Deal@025", 8);
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(a.salt), 8), QByteArray(reinterpret_cast<const char*>(b.salt), 8));
    EXPECT_NE(Digest(a), Digest(b));
}
