// The version record's text and number.
#include <gtest/gtest.h>

#include "session/zpversion.h"

namespace {

// Checks that the record joins its three texts unchanged and reads the result as a decimal number:
// "01", "53", "00" give "015300" and 15300, and a text that starts with no digit gives 0.
TEST(VersionRecord, JoinsItsTextsAndReadsThemAsANumber) {
    struct Case {
        const char* major;
        const char* minor;
        const char* build;
        const char* text;
        int32_t number;
    };
    const Case cases[] = {
        {"01", "53", "00", "015300", 15300},
        {"01", "5x", "00", "015x00", 15},  // digits up to the first non-digit
        {"ab", "53", "00", "ab5300", 0},
        {"", "", "", "", 0},
    };
    for (const Case& c : cases) {
        const CZPVersion v(c.major, c.minor, c.build);
        EXPECT_EQ(v.GetText(), c.text);
        EXPECT_EQ(v.ToNumber(), c.number) << c.text;
    }
}

}  // namespace
