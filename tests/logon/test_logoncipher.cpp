// The logon payload cipher on bytes: block layout, statuses, the built keys against AES-256
// known answers (computed from FIPS-197 AES outside this code), and the keys' settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/registry.h"
#include "session/appregistry.h"
#include "tests/common/settings_fixture.h"
#include "wire/logoncipher.h"
#include "wire/logonsettings.h"

namespace {

// Takes the digits in pairs, so "0011" gives the bytes 0x00 and 0x11. The loop ends when either
// half of a pair is the terminator, which means an odd last digit is dropped.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on. As 7 is odd, no value repeats within 256
// bytes, so a block that is shifted or swapped with a neighbour shows in a comparison.
std::vector<uint8_t> Pattern(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// The first 32 characters end at the comma; the cipher ignores the rest.
const char* kKey = "the logon key of the test suite, longer than 32";

class LogonCipher : public SettingsFixture {};

}  // namespace

TEST_F(LogonCipher, BuiltKeysEncipherAsAes256DoesUnderTheirBytes) {
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        const char* name;
        std::vector<uint8_t> field;  // empty: the request key
        const char* expected;
    } cases[] = {
        {"request key", {}, "088aaa1fe9590bd0d9b3c66912d0b3b2"},
        // A zero byte of the header field adds nothing to the answer key.
        {"answer key, sequence 5", {0, 0, 0, 0, 0, 0, 0, 5}, "ac85124dc71677273645afcb0be1bdb8"},
        {"answer key, all bytes set", {1, 2, 3, 4, 5, 6, 7, 8}, "85ed2a5d81ef38b39b58e9b6513d5a52"},
    };
    for (const Case& c : cases) {
        char key[kLogonKeyBuffer] = {};
        // This key is built from the request key setting, so the known answer holds only while the
        // built-in default is in force.
        if (c.field.empty()) BuildLogonKeyB(key);
        else BuildLogonKeyA(key, c.field.data());
        uint8_t out[16];
        // Goes in as the room in the buffer and comes back as the enciphered length.
        int outLength = sizeof out;
        // Starts at a value the call can't report, so the 0 expected below proves that it was
        // written. Sixteen bytes fill one block exactly and no further block of padding is added.
        int pad = -1;
        ASSERT_EQ(EncipherLogonBlock(plain.data(), 16, out, &outLength, &pad, key), kCipherOk) << c.name;
        EXPECT_EQ(pad, 0);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(c.expected)) << c.name;
        int length = 16;
        ASSERT_EQ(DecipherLogonBlock(out, &length, 0, key), kCipherOk);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), plain) << c.name;
    }
}

TEST_F(LogonCipher, RoundTripsEverySizeAndCutsThePaddingWithTheDropCount) {
    // The sizes lie on and beside block boundaries, up to 2048, the largest accepted. For example
    // 17 bytes become 32 with a pad of 15, and 238 become 240 with a pad of 2.
    for (int n : {1, 15, 16, 17, 238, 240, 2047, 2048}) {
        const auto source = Pattern(n);
        std::vector<uint8_t> buffer(2064, 0xEE);
        int length = static_cast<int>(buffer.size());
        int pad = -1;
        ASSERT_EQ(EncipherLogonBlock(source.data(), n, buffer.data(), &length, &pad, kKey), kCipherOk) << n;
        EXPECT_EQ(length % 16, 0);
        EXPECT_EQ(pad, length - n);
        // Key and pattern are fixed, so this comes out the same on each run, even for n = 1 where
        // a single byte is compared.
        EXPECT_NE(std::memcmp(buffer.data(), source.data(), static_cast<size_t>(std::min(n, 16))), 0);
        // Deciphering overwrites length with n, so the enciphered length is kept to check that the
        // dropped tail reads as zeros.
        const int entry = length;
        ASSERT_EQ(DecipherLogonBlock(buffer.data(), &length, pad, kKey), kCipherOk) << n;
        ASSERT_EQ(length, n);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), source) << n;
        for (int i = n; i < entry; ++i) EXPECT_EQ(buffer[static_cast<size_t>(i)], 0) << n << " at " << i;
    }
}

TEST_F(LogonCipher, BlocksAreEnciphereddByThemselvesAndKeysUseOnlyTheirFirst32Characters) {
    std::vector<uint8_t> twice(32);
    // Two equal plain blocks must give two equal enciphered blocks. Any chaining from one block to
    // the next would make them differ.
    for (int i = 0; i < 16; ++i) twice[static_cast<size_t>(i)] = twice[static_cast<size_t>(i + 16)] = static_cast<uint8_t>(i);
    uint8_t a[32];
    uint8_t b[32];
    int la = 32, lb = 32, pad = 0;
    ASSERT_EQ(EncipherLogonBlock(twice.data(), 32, a, &la, &pad, "0123456789abcdef0123456789abcdefXYZ"), kCipherOk);
    EXPECT_EQ(std::memcmp(a, a + 16, 16), 0);
    // lb is both room and result. It comes back as 32, so the next call can use it again without
    // setting it.
    ASSERT_EQ(EncipherLogonBlock(twice.data(), 32, b, &lb, &pad, "0123456789abcdef0123456789abcdef"), kCipherOk);
    EXPECT_EQ(std::memcmp(a, b, 32), 0);
    // A 31-character key ends in a zero byte: the same as the key that spells that byte out is not.
    ASSERT_EQ(EncipherLogonBlock(twice.data(), 32, b, &lb, &pad, "0123456789abcdef0123456789abcde"), kCipherOk);
    EXPECT_NE(std::memcmp(a, b, 32), 0);
}

TEST_F(LogonCipher, RefusalsLeaveTheBuffersAsTheyWere) {
    const auto source = Pattern(240);
    std::vector<uint8_t> dest(240, 0xAB);
    // 238 bytes need 240 once padded, so 239 is one byte short. The pad of 2 is reported even
    // though the call is refused.
    int length = 239;
    int pad = -1;
    EXPECT_EQ(EncipherLogonBlock(source.data(), 238, dest.data(), &length, &pad, kKey), kCipherTooLong);
    EXPECT_EQ(length, 239);
    EXPECT_EQ(pad, 2);
    EXPECT_EQ(dest, std::vector<uint8_t>(240, 0xAB));
    length = 240;
    EXPECT_EQ(EncipherLogonBlock(source.data(), 0, dest.data(), &length, &pad, kKey), kEncipherEmpty);
    EXPECT_EQ(dest, std::vector<uint8_t>(240, 0xAB));

    // 2049 is over the largest size, while 17 is no whole number of blocks; both give the same
    // status. Zero and negative lengths count as empty.
    struct Case {
        int length;
        int drop;
        int status;
    } cases[] = {
        {2049, 0, kCipherTooLong}, {17, 0, kCipherTooLong}, {0, 0, kDecipherEmpty}, {-16, 0, kDecipherEmpty},
        // A negative drop count would lengthen the result; one beyond the length would wrap it.
        {240, -1, kDecipherBadDrop}, {240, 241, kDecipherBadDrop},
    };
    std::vector<uint8_t> buffer(2064, 0x5A);
    for (const Case& c : cases) {
        int n = c.length;
        EXPECT_EQ(DecipherLogonBlock(buffer.data(), &n, c.drop, kKey), c.status) << c.length << "/" << c.drop;
        EXPECT_EQ(n, c.length);
        EXPECT_EQ(buffer, std::vector<uint8_t>(2064, 0x5A));
    }
    // Dropping the whole length is the limit that is still allowed and leaves 0 bytes; 241 was
    // refused above. The buffer can be used again because the refusals left it unchanged.
    int n = 240;
    EXPECT_EQ(DecipherLogonBlock(buffer.data(), &n, 240, kKey), kCipherOk);
    EXPECT_EQ(n, 0);
}

TEST_F(LogonCipher, SecretsComeFromTheLogonSettingsWithBuiltInDefaultsThatAreNeverWrittenBack) {
    EXPECT_EQ(GetDefaultInitialPassword(1), "Lmpq@ZR4");
    EXPECT_EQ(GetDefaultInitialPassword(0), "QHWVBD");
    EXPECT_EQ(GetLogonRequestKeyChars(), DefaultLogonRequestKeyChars());
    const std::string key = std::string(kApplicationSettingsKey) + "\\" + kLogonSettingsKey;
    // Has to follow the reads above: it shows that falling back to a default does not even create
    // the key.
    EXPECT_EQ(StoredValue(key, kRequestKeySetting), "<no key>");

    {
        CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, kLogonSettingsKey, TRUE);
        settings.WriteString(kDefaultPasswordSettingCO, "Other@12");
        settings.WriteString(kRequestKeySetting, "a request key of this installation");
    }
    // The same call gave the default a moment ago, so the setting is looked up on each call and
    // not kept from the first.
    EXPECT_EQ(GetDefaultInitialPassword(1), "Other@12");
    char configured[kLogonKeyBuffer] = {};
    BuildLogonKeyB(configured);
    // This text has 34 characters, and the built key holds them all; the cut to 32 belongs to the
    // cipher, not to the key's building.
    EXPECT_STREQ(configured, "a request key of this installation");
    // An empty value counts as missing.
    {
        CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, kLogonSettingsKey, TRUE);
        settings.WriteString(kRequestKeySetting, "");
    }
    char builtIn[kLogonKeyBuffer] = {};
    BuildLogonKeyB(builtIn);
    EXPECT_EQ(std::string(builtIn), DefaultLogonRequestKeyChars());
}
