// Text and number-text helpers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"

// The limits count significant digits only: "007.10" has one integer digit and passes a limit of
// 2, and "0.000" passes with one decimal allowed because trailing zeros do not count. Limits of 0
// and 0 switch the check off, as "12345.678" shows. Blanks may surround the number or follow its
// sign, but not stand between digits, and at least one digit is needed.
TEST(TextHelpers, DecimalValidator) {
    const struct {
        const char* text;
        int maxInt, maxDec, valid;
    } cases[] = {
        {" -012.50 ", 3, 2, 1}, {"1234", 3, 2, 0}, {"1.205", 3, 2, 0}, {"5.", 3, 2, 1},    {".5", 3, 2, 1},
        {".", 3, 2, 0},         {"-", 3, 2, 0},    {"1 2", 3, 2, 0},   {"007.10", 2, 2, 1}, {"100", 2, 2, 0},
        {"1.001", 2, 2, 0},     {"+1.5", 2, 2, 1}, {"1.5-", 2, 2, 0},  {"--1", 2, 2, 0},    {"1..5", 2, 2, 0},
        {"12345.678", 0, 0, 1}, {"1e5", 0, 0, 0},  {"", 3, 2, 0},      {"- 5", 3, 2, 1},    {"0.000", 1, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtility::IsValidDecimalText(c.text, c.maxInt, c.maxDec), c.valid)
            << '"' << c.text << "\" " << c.maxInt << '/' << c.maxDec;
}

// Leading zeros are free here too: "+0042" counts as two digits against a limit of 3. A limit of 0
// means no limit. A point is refused even when only zeros follow it, and a lone sign is not a
// number.
TEST(TextHelpers, IntegerValidator) {
    const struct {
        const char* text;
        int maxDigits, valid;
    } cases[] = {
        {"+0042", 3, 1}, {"4 2", 3, 0}, {"1234", 3, 0}, {"12.0", 3, 0}, {" 7 ", 3, 1},
        {"-", 3, 0},     {"", 3, 0},    {"-1-", 3, 0},  {"99999999", 0, 1}, {"000", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtility::IsValidIntegerText(c.text, c.maxDigits), c.valid) << '"' << c.text << '"';
}

// The text is repaired in place, and the result tells whether it was already acceptable: 1 for
// unchanged, 0 when something was dropped. In "-12a.345" the letter goes first, then the third
// decimal, leaving "-12.34". In "1.2.3" the second point goes but its digit stays as a decimal,
// giving "1.23".
TEST(TextHelpers, SanitizeNumberText) {
    const struct {
        const char* in;
        int maxInt, maxDec;
        // Allows a minus, which is kept only in front: "1-2" becomes "12" even when this is TRUE.
        BOOL minus;
        // With 0 the point itself is dropped and its digits join the integer part, so "1.5"
        // becomes "15".
        int point;
        const char* out;
        int result;
    } cases[] = {
        {"-12a.345", 5, 2, TRUE, 1, "-12.34", 0},
        {"1-2", 5, 2, TRUE, 1, "12", 0},
        {"-12.3", 5, 2, TRUE, 1, "-12.3", 1},
        {"", 5, 2, TRUE, 1, "", 1},
        {"-5", 5, 2, FALSE, 1, "5", 0},
        {"1.2.3", 5, 2, TRUE, 1, "1.23", 0},
        {"1.5", 5, 2, TRUE, 0, "15", 0},
        {"123456", 3, 2, TRUE, 1, "123", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(CUtility::SanitizeNumberText(text, c.maxInt, c.maxDec, c.minus, c.point), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextHelpers, RestrictDecimalKeystrokes) {
    const struct {
        const char* before;
        // The position just behind the character typed last, which is the one removed when the
        // text breaks a limit: in "12a" with caret 3 that is the 'a' at index 2.
        int caret;
        const char* after;
        // 0 leaves the text alone, 1 takes out the typed character, and 2 clears the whole text
        // because removing one character could not bring it within the limits.
        int result;
    } cases[] = {
        {"12", 2, "12", 0},       // a digit within the limits
        {"12a", 3, "12", 1},      // not a digit
        {"12.345", 6, "12.34", 1}, // a third decimal
        {"1.2.", 4, "1.2", 1},    // a second point among the decimals
        {"1234", 4, "123", 1},    // one integer digit too many
        {"12345", 2, "", 2},      // pasted text far over the limit
        {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.before;
        int caret = c.caret;
        EXPECT_EQ(CUtility::RestrictDecimalText(text, caret, 3, 2), c.result) << c.before;
        EXPECT_EQ(text, c.after) << c.before;
    }
}

TEST(TextHelpers, ParseNumbers) {
    // -7 is a marker: a refused text must leave the caller's value as it was.
    int32_t i = -7;
    EXPECT_EQ(CUtility::ParseInteger("  42 ", &i), 1);
    EXPECT_EQ(i, 42);
    // Both ends of the 32-bit range are refused along with real overflow, so the lowest value that
    // can be read is -2147483647, checked below.
    for (const char* bad : {"42x", "", "   ", "2147483647", "-2147483648", "99999999999", "4 2"}) {
        i = -7;
        EXPECT_EQ(CUtility::ParseInteger(bad, &i), 0) << bad;
        EXPECT_EQ(i, -7);
    }
    EXPECT_EQ(CUtility::ParseInteger("-2147483647", &i), 1);
    double d = 0;
    EXPECT_EQ(CUtility::ParseDouble("\t-12.5\n", &d), 1);
    EXPECT_DOUBLE_EQ(d, -12.5);
    // 1e999 is beyond a double, and "inf" is refused although the C library's strtod would read
    // it.
    for (const char* bad : {"1e999", "inf", "1.5.2", "", "abc"}) EXPECT_EQ(CUtility::ParseDouble(bad, &d), 0) << bad;

    // The fraction is cut towards zero, so -12.99 gives -12 and not -13.
    EXPECT_EQ(CUtility::IntegerPartOf(12.99), 12);
    EXPECT_EQ(CUtility::IntegerPartOf(-12.99), -12);
    EXPECT_EQ(CUtility::IntegerPartOf(1e12), INT32_MAX);  // saturates instead of overflowing
    // The product is 123456.7, so this is rounding; cutting would give 123456.
    EXPECT_EQ(CUtility::ToTenThousandths(12.34567), 123457);
    EXPECT_EQ(CUtility::ToTenThousandths(-0.5), -5000);

    char buf[8] = "keep";
    // The third argument is the buffer size and the fourth the number base. A refused number or
    // base leaves the previous text standing, which the second "-42" check shows.
    EXPECT_EQ(CUtility::IntToTextChecked(255, buf, 8, 16), 1);
    EXPECT_STREQ(buf, "ff");
    EXPECT_EQ(CUtility::IntToTextChecked(-42, buf, 8, 10), 1);
    EXPECT_STREQ(buf, "-42");
    EXPECT_EQ(CUtility::IntToTextChecked(1234567, buf, 8, 10), 0);  // 7 characters > 8 - 2
    EXPECT_STREQ(buf, "-42");
    EXPECT_EQ(CUtility::IntToTextChecked(5, buf, 8, 1), 0);
    // Nine digits fit a 32-bit integer whatever they are; ten may not.
    EXPECT_EQ(CUtility::IsShortDigitText("123456789"), 1);
    EXPECT_EQ(CUtility::IsShortDigitText("1234567890"), 0);
    EXPECT_EQ(CUtility::IsShortDigitText(""), 0);
    EXPECT_EQ(CUtility::IsShortDigitText("12a"), 0);
}

TEST(TextHelpers, RoundedComparisons) {
    // Values compare as signed numbers after rounding to two (four) decimals.
    const struct {
        double a, b;
        // The expected answers at two and at four decimals. 10.004 and 10.001 are both 10.00 at
        // two decimals, so equal, but 10.0040 is greater than 10.0010. Likewise -0.001 and 0.001
        // both round to zero at two decimals, and the sign of that zero must not make them differ.
        int two, four;
    } rounded[] = {
        {10.004, 10.001, 0, 1},  {9.99, 10.00, -1, -1},  {10.02, 10.01, 1, 1},    {1.1234, 1.5634, -1, -1},
        {-0.5, 0.5, -1, -1},     {0.5, -0.5, 1, 1},      {-1.25, -1.75, 1, 1},    {-1.75, -1.25, -1, -1},
        {-0.25, -0.5, 1, 1},     {-0.001, 0.001, 0, -1}, {-2.5, 1.5, -1, -1},     {-0.0, 0.0, 0, 0},
        {-10.004, -10.001, 0, -1}, {-10.01, -10.02, 1, 1},
    };
    for (const auto& c : rounded) {
        EXPECT_EQ(CUtility::CompareRounded2(c.a, c.b), c.two) << c.a << " " << c.b;
        EXPECT_EQ(CUtility::CompareRounded4(c.a, c.b), c.four) << c.a << " " << c.b;
    }
    EXPECT_LT(CUtility::CompareDecimals(9.5, 10.25), 0);
    EXPECT_LT(CUtility::CompareDecimals(-3, 2), 0);
    EXPECT_LT(CUtility::CompareDecimals(-10, -9), 0);
    EXPECT_GT(CUtility::CompareDecimals(-1.5, -1.75), 0);
    // Both print as 1.0000000 with seven decimals, so the difference is lost.
    EXPECT_EQ(CUtility::CompareDecimals(1.00000001, 1.0), 0);
    // Any pair, far apart or within a unit of the seventh decimal, compares as its printed texts:
    // by sign, then by the digits of the magnitude.
    const auto byTexts = [](double a, double b) {
        char ta[64], tb[64];
        std::snprintf(ta, sizeof ta, "%0.7f", a);
        std::snprintf(tb, sizeof tb, "%0.7f", b);
        // The sign is read from the text, not from the number: -1e-9 and -0.0 both print as
        // -0.0000000 and so come before 0.0000000. The rounded comparisons above treat negative
        // zero as equal to zero instead.
        const bool na = ta[0] == '-', nb = tb[0] == '-';
        if (na != nb) return na ? -1 : 1;
        const std::string ma = ta + (na ? 1 : 0), mb = tb + (nb ? 1 : 0);
        const size_t pa = ma.find('.'), pb = mb.find('.');
        // With the signs equal, the magnitude with more integer digits is larger: 9.5 has its
        // point at 1 and 10.25 at 2, though '9' sorts after '1'. When the points line up, both
        // texts have the same length and comparing characters gives the numeric order.
        int r = pa != pb ? (pa < pb ? -1 : 1) : ma.compare(mb) < 0 ? -1 : ma.compare(mb) > 0 ? 1 : 0;
        // Among negatives the larger magnitude is the smaller number: -10 against -9 gives 1 above
        // and -1 here.
        return na ? -r : r;
    };
    const double bases[] = {0.0, -0.0, 1e-9, -1e-9, 0.00000005, 0.29, 10.25, -1.75, 123456.78, -99999.99, 2.5e9};
    const double steps[] = {0.0, 1e-9, 4e-8, 5e-8, 6e-8, 1e-7, 1.5e-7, 2e-7, 2.1e-7, 3e-7, 0.01, -1e-9, -5e-8, -1e-7,
                            -2.1e-7, -0.01, 1.0};
    for (double a : bases)
        for (double step : steps) {
            // Near 2.5e9 neighbouring doubles lie about 4.8e-7 apart, so steps up to 2.1e-7 vanish
            // there and b equals a. The expected value is therefore worked out from b itself and
            // not from the step.
            const double b = a + step;
            EXPECT_EQ(CUtility::CompareDecimals(a, b), byTexts(a, b)) << a << " " << b;
            EXPECT_EQ(CUtility::CompareDecimals(b, a), byTexts(b, a)) << b << " " << a;
        }
    // Trailing blanks do not count, and neither does anything after the fifth character.
    EXPECT_EQ(CUtility::CompareTrimmedCodes("AB   ", "AB"), 0);
    EXPECT_LT(CUtility::CompareTrimmedCodes("AA", "AB"), 0);
    EXPECT_EQ(CUtility::CompareTrimmedCodes("ABCDEX", "ABCDEY"), 0);  // 5 characters each
}

TEST(TextHelpers, TrimPadAndCut) {
    char text[32] = "  AB  ";
    CUtility::TrimLeft(text);
    EXPECT_STREQ(text, "AB  ");
    CUtility::TrimRight(text);
    EXPECT_STREQ(text, "AB");
    char blanks[8] = "   ";
    // A text of blanks only must end empty, without the backward scan going past its start.
    CUtility::TrimRight(blanks);
    EXPECT_STREQ(blanks, "");

    // The text ends with exactly the number of blanks asked for, whether it had fewer or more
    // before. A text of blanks only is the exception and comes out with two.
    const struct {
        const char* in;
        const char* out;
    } trailing[] = {{"AB", "AB "}, {"AB   ", "AB "}, {"AB ", "AB "}, {"   ", "  "}};
    for (const auto& c : trailing) {
        char buf[16];
        std::strcpy(buf, c.in);
        CUtility::SetTrailingBlanks(buf, 1);
        EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
    }

    // No terminator here: the length argument is the only bound. The blank at index 2 becomes the
    // terminator, and that index is returned.
    char cut[8] = {'A', 'B', ' ', 'C', 'D', ' ', 'E', 'F'};
    EXPECT_EQ(CUtility::CutAtFirstBlank(cut, 8), 2);
    EXPECT_STREQ(cut, "AB");
    char none[4] = {'A', 'B', 'C', 'D'};
    // Without a blank the full length comes back. The array has no room for a terminator, so the
    // length must be used and the array not read as a C string.
    EXPECT_EQ(CUtility::CutAtFirstBlank(none, 4), 4);

    std::string s = "AB  ";
    CUtility::TrimRightString(s);
    EXPECT_EQ(s, "AB");
    // Together the two zero calls add three zeros, so AppendZeros with 5 and 3 adds none here, and
    // a negative blank count adds nothing either. The text grows from "AB" to "AB  000" and then
    // gets one blank in front.
    CUtility::AppendBlanks(s, 2);
    CUtility::AppendZeroDigits(s, 3);
    CUtility::AppendZeros(s, 5, 3);
    CUtility::PrependBlanks(s, -1);
    CUtility::PrependBlanks(s, 1);
    EXPECT_EQ(s, " AB  000");
    CUtility::KeepDigitsOnly(s);
    EXPECT_EQ(s, "000");
    char pad[16] = "XY";
    // The text moves right within its own buffer, so the caller must leave room: 2 characters, 3
    // blanks and the terminator need 6 bytes.
    CUtility::PadLeftInPlace(pad, 3);
    EXPECT_STREQ(pad, "   XY");
    char longer[32] = "ABCDEFGHIJ   ";
    // The argument is trimmed in place as well, so the caller's text changes. Ten characters
    // remain and the last seven begin at 'D'.
    EXPECT_EQ(CUtility::TrimmedLastSeven(longer), "DEFGHIJ");
    EXPECT_STREQ(longer, "ABCDEFGHIJ");
    EXPECT_EQ(CUtility::CountChar("a,b,,c", ','), 3);
    // The explicit length 5 keeps the zero byte inside the string; the count stops at it.
    EXPECT_EQ(CUtility::GetLengthToNul(std::string("ab\0cd", 5)), 2);
    // Only the first three characters are looked at, so the 'x' behind them does not matter. A
    // length of 0 has nothing that is not blank and answers 1.
    EXPECT_EQ(CUtility::IsAllBlanks("   x", 3), 1);
    EXPECT_EQ(CUtility::IsAllBlanks("  x", 3), 0);
    EXPECT_EQ(CUtility::IsAllBlanks("x", 0), 1);
}

TEST(TextHelpers, SplitAndJoin) {
    std::vector<std::string> f;
    // The two splitters differ on a trailing comma: the list form ends there, while the CSV form
    // yields one more empty field. Both replace what the vector held.
    CUtility::SplitCommaList("a,,b,", f);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "", "b"}));
    CUtility::SplitCsvLine("a,,b,", f);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "", "b", ""}));
    CUtility::SplitCsvLine("x,y\r\n", f);
    EXPECT_EQ(f, (std::vector<std::string>{"x", "y"}));
    // An empty line gives no fields at all, not one empty field.
    CUtility::SplitCsvLine("", f);
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(CUtility::JoinWithCommas({"a", "", "b"}), "a,,b");
    EXPECT_EQ(CUtility::JoinWithCommas({}), "");

    std::string out = "stale";
    // Fields count from 0, and a field is found only when a delimiter closes it: "a,b,c" has no
    // field 2.
    EXPECT_EQ(CUtility::GetDelimitedField(2, "a,b,c,", out, ','), 1);
    EXPECT_EQ(out, "c");
    EXPECT_EQ(CUtility::GetDelimitedField(2, "a,b,c", out, ','), 0);
    // An empty field is reported as not found, and the output is cleared.
    EXPECT_EQ(CUtility::GetDelimitedField(1, "a,,c,", out, ','), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(CUtility::GetDelimitedField(0, "a|b|", out, '|'), 1);
    EXPECT_EQ(out, "a");

    RECT r{};
    EXPECT_EQ(CUtility::ParseRectText("10,20,110,220", &r), 1);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    // The order is left, top, right, bottom; a right edge of 5 lies before the left edge of 10, so
    // the rectangle is refused.
    EXPECT_EQ(CUtility::ParseRectText("10,20,5,220", &r), 0);
    EXPECT_EQ(CUtility::ParseRectText("", &r), 0);

    std::string ip, dp;
    // Without a point the whole text goes to the second output and the first is emptied. With
    // several points the first one splits.
    CUtility::SplitAtPoint(ip, dp, "123");
    EXPECT_EQ(ip, "");
    EXPECT_EQ(dp, "123");
    CUtility::SplitAtPoint(ip, dp, "12.5.6");
    EXPECT_EQ(ip, "12");
    EXPECT_EQ(dp, "5.6");
    CUtility::JoinAtPoint("12", "50", out);
    EXPECT_EQ(out, "12.50");
    CUtility::MakeNumberPairKey(12, 345, out);
    EXPECT_EQ(out, "12345");
}

TEST(TextHelpers, CharacterTestsFormatsAndExtensions) {
    EXPECT_EQ(CUtility::IsDigit('7'), 1);
    EXPECT_EQ(CUtility::IsAlpha('_'), 0);
    EXPECT_EQ(CUtility::IsAlphaNumeric('z'), 1);
    EXPECT_EQ(CUtility::IsUpper('a'), 0);
    EXPECT_EQ(CUtility::IsGraphic(' '), 0);
    EXPECT_EQ(CUtility::IsGraphic('~'), 1);
    // Values above 255 must not be cut to a byte: 300 would become 44, a comma, and count as
    // graphic. In the same way 0x120 would become a blank for IsSpace.
    EXPECT_EQ(CUtility::IsGraphic(300), 0);
    EXPECT_EQ(CUtility::IsSpace('\v'), 1);
    EXPECT_EQ(CUtility::IsSpace(0x120), 0);
    EXPECT_EQ(CUtility::IsZeroOrOne(0x10001), 1);  // taken as 16 bits
    EXPECT_EQ(CUtility::IsZeroOrOne(2), 0);
    EXPECT_EQ(IsBetween1And1000(1000), 1);
    EXPECT_EQ(IsBetween1And1000(0), 0);

    std::string fmt;
    // With TRUE the width written is 7, which is 10 less the two decimals and the point. With
    // FALSE the width goes in as given, and -1 leaves out the width or the decimals.
    BuildFloatFormat(fmt, 10, 2, TRUE);
    EXPECT_EQ(fmt, "%7.2f");
    BuildFloatFormat(fmt, -1, -1, FALSE);
    EXPECT_EQ(fmt, "%f");
    BuildFloatFormat(fmt, 9, -1, FALSE);
    EXPECT_EQ(fmt, "%9f");
    BuildFloatFormat(fmt, -1, 3, FALSE);
    EXPECT_EQ(fmt, "%.3f");

    std::string typed = "error in INDEX broadcast";
    // The match ignores case and replaces the text with the resource's own spelling. When it fails
    // the text is still changed: it comes back in upper case.
    EXPECT_EQ(CUtility::MatchStringResource(typed, 61445), 1);
    EXPECT_EQ(typed, "Error in Index Broadcast");
    typed = "other text";
    EXPECT_EQ(CUtility::MatchStringResource(typed, 61445), 0);
    EXPECT_EQ(typed, "OTHER TEXT");
    typed.clear();
    EXPECT_EQ(CUtility::MatchStringResource(typed, 61445), 1);

    const std::vector<std::string> exts = {".txt", ".csv"};
    EXPECT_EQ(CUtility::HasFileExtension("Orders.CSV", exts), 1);
    // Only the last extension counts, and case does not matter.
    EXPECT_EQ(CUtility::HasFileExtension("a.txt.bak", exts), 0);
    EXPECT_EQ(CUtility::HasFileExtension("noext", exts), 0);
}

TEST(TextHelpers, SecurityRecordTests) {
    unsigned char rec[296] = {};
    rec[52] = '1';
    EXPECT_EQ(CUtility::IsFirstMarketEligible(rec), 1);
    rec[52] = '0';
    EXPECT_EQ(CUtility::IsFirstMarketEligible(rec), 0);
    const int16_t three = 3;
    // memcpy stores the number in the PC's own byte order without assuming that the byte array is
    // aligned. The same is done for the window's two dates below.
    std::memcpy(rec + 54, &three, 2);
    EXPECT_EQ(CUtility::IsMarketStatusThree(rec, 1), 1);
    EXPECT_EQ(CUtility::IsMarketStatusThree(rec, 0), 0);
    // An index far outside the markets must answer 0 and not be used to address the record.
    EXPECT_EQ(CUtility::IsMarketStatusThree(rec, 1000), 0);
    rec[46] = '1';
    EXPECT_EQ(CUtility::IsFlagTextOne(rec), 1);
    // The flag is compared as a text: "1" followed by a zero byte passes, "11" does not.
    rec[47] = '1';
    EXPECT_EQ(CUtility::IsFlagTextOne(rec), 0);

    // A start of 0 means there is no window, and an end of 0 means it stays open. The end day
    // itself is outside: 50 to 100 does not hold on day 100.
    const struct {
        int32_t start, end, today, inside;
    } windows[] = {{0, 0, 100, 0}, {50, 0, 100, 1}, {50, 200, 100, 1}, {50, 100, 100, 0}, {150, 0, 100, 0}};
    for (const auto& w : windows) {
        std::memcpy(rec + 116, &w.start, 4);
        std::memcpy(rec + 120, &w.end, 4);
        EXPECT_EQ(CUtility::IsTodayInSecurityWindow(rec, w.today), w.inside) << w.start << ' ' << w.end;
    }
}

// Number texts keep the point when the process runs in a locale with a decimal comma.
TEST(TextHelpers, NumberTextsIgnoreTheProcessLocale) {
    // The name is copied because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale here";
    double d = 0;
    // A reader that followed this locale would stop at the point and give 12 for the text.
    EXPECT_EQ(CUtility::ParseDouble("12.5", &d), 1);
    EXPECT_DOUBLE_EQ(d, 12.5);
    EXPECT_EQ(CUtility::ToTenThousandths(12.34567), 123457);
    EXPECT_EQ(CUtility::CompareRounded2(9.99, 10.00), -1);
    EXPECT_LT(CUtility::CompareDecimals(9.5, 10.25), 0);
    EXPECT_EQ(CUtility::IntegerPartOf(-12.99), -12);
    // The locale belongs to the whole process. The checks above do not leave the test when they
    // fail, so this line is still reached.
    std::setlocale(LC_ALL, previous.c_str());
}
