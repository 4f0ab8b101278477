// Text services: character tests, blank-padded fields, delimited texts and number texts.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "core/systime.h"
#include "core/fixedtext.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "platform/resource.h"

namespace {

// Used by IsValidDecimalText and IsValidIntegerText to skip blanks. It is narrower than IsSpace,
// so a line end inside a number text makes it invalid.
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The C locale on this thread while a number text is printed or read: the point is '.' even
// when the process runs in a locale with a decimal comma.
class CNumericScope {
public:
    // uselocale switches only the calling thread and returns the locale that was in force, which
    // is kept for the destructor to put back.
    CNumericScope() : m_previous(uselocale(CLocale())) {}
    ~CNumericScope() { uselocale(m_previous); }
    // A copy would restore the saved locale a second time, possibly after the thread had moved on
    // to another one.
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    static locale_t CLocale() {
        // Created once at first use and kept for the life of the process, because a thread may be
        // inside a scope at any moment.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_previous;
};

// The format must consume exactly one double. The buffer holds the largest double printed with
// seven decimals: 309 integer digits, the sign, the point and the decimals.
std::string Printf(const char* format, double v) {
    CNumericScope numeric;
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Reduces the result of a string compare, whose size is unspecified, to -1, 0 or 1.
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The value as printed with format, read back: both sides of a comparison rounded the same way.
// The value as "%.*f" prints it with that many decimals, read back. to_chars gives printf's digits
// without its machinery (a watch compares a two-leg row's spread so at every result).
double RoundedAsPrinted(double v, int decimals) {
    char text[400];  // room for any double's integer digits and a few decimals
    // A nonzero result means that shown already holds the rounded value, so the general conversion
    // below is skipped.
    if (double shown = 0; ShortFixedText(v, decimals, text, &shown) != 0) return shown;
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    double out = 0.0;
    // Reads back only the characters to_chars wrote, as it adds no terminator. If the conversion
    // failed, out stays 0.0.
    if (ec == std::errc{}) std::from_chars(text, end, out);
    return out;
}

// Compares the two values rounded as printf prints them, as signed numbers: -0.5 is below 0.5
// and -1.75 below -1.25 (comparing the printed integer and decimal parts apart lost both).
int CompareRounded(double a, double b, int decimals) {
    // Both values are rounded before they are compared, so differences beyond the kept decimals
    // vanish. With two decimals -0.001 and 0.001 become -0.0 and 0.0, which compare equal.
    const double ra = RoundedAsPrinted(a, decimals), rb = RoundedAsPrinted(b, decimals);
    return ra > rb ? 1 : ra < rb ? -1 : 0;
}

}  // namespace

// The character tests from here to IsSpace use fixed ASCII ranges, so they do not change with the
// locale, and a negative char value simply fails them.
int CUtility::IsDigit(int c) { return c >= '0' && c <= '9'; }
int CUtility::IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int CUtility::IsAlphaNumeric(int c) { return IsAlpha(c) || IsDigit(c); }
int CUtility::IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
int CUtility::IsGraphic(int c) { return c > ' ' && c < 127; }
// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
int CUtility::IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int CUtility::IsZeroOrOne(int value) {
    // Only the low 16 bits are judged: 65536 becomes 0 and passes.
    const int16_t v = static_cast<int16_t>(value);
    return v == 0 || v == 1;
}
int IsBetween1And1000(int value) { return value > 0 && value <= 1000; }

// Tests exactly n characters without stopping at a NUL, which counts as non-blank. The caller must
// own n characters, and n of zero or less gives 1.
int CUtility::IsAllBlanks(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != ' ') return 0;
    return 1;
}

// Returns 1 for an empty text or one equal to the string resource regardless of case. In the
// second case the buffer is rewritten with the resource's own spelling, so the text may change. A
// null buffer or zero size gives 0.
int CUtility::IsEmptyOrPlaceholder(char* text, size_t size, UINT stringId) {
    if (text == nullptr || size == 0) return 0;
    const size_t length = strnlen(text, size);
    if (length == 0) return 1;
    const std::string placeholder = LoadString(stringId);
    // Equal lengths let the loop below compare position by position, and a length below size
    // leaves room for the terminator that memcpy writes.
    if (placeholder.empty() || placeholder.size() != length || placeholder.size() >= size) return 0;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(placeholder[i])))
            return 0;
    std::memcpy(text, placeholder.c_str(), placeholder.size() + 1);
    return 1;
}

void CUtility::TrimLeft(char* text) {
    size_t k = 0;
    while (text[k] == ' ') ++k;
    // The ranges overlap, hence memmove. The extra 1 carries the terminator along.
    if (k) std::memmove(text, text + k, std::strlen(text + k) + 1);
}

void CUtility::TrimRight(char* text) {
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    text[len] = '\0';
}

int CUtility::TrimRightInPlace(char* text) {
    TrimRight(text);
    return static_cast<int>(std::strlen(text));
}

void CUtility::TrimRightString(std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    // With no non-blank character the find gives npos, and the whole text is erased.
    text.erase(end == std::string::npos ? 0 : end + 1);
}

void CUtility::TrimRightIfBlanks(std::string& text) { TrimRightString(text); }
void CUtility::TrimRightCopy(std::string& text) { TrimRightString(text); }

// Brings the blanks at the end towards n: a text without any gets n, one with more than n is cut
// back to n, and one with 1 to n is left alone. For example "AB" followed by three blanks, with n
// = 1, keeps one. The buffer must have room for n more characters and the terminator.
void CUtility::SetTrailingBlanks(char* text, int n) {
    const size_t len = std::strlen(text);
    if (len == 0 || n < 0) return;
    // The first character counts as the last non-blank one of an all-blank text.
    size_t last = 0;
    // The loop stops before index 0, so last keeps its 0 when all later characters are blank.
    for (size_t i = len - 1; i > 0; --i)
        if (text[i] != ' ') {
            last = i;
            break;
        }
    const size_t trailing = len - 1 - last;
    if (trailing == 0) {
        std::memset(text + len, ' ', static_cast<size_t>(n));
        text[len + static_cast<size_t>(n)] = '\0';
    } else if (trailing > static_cast<size_t>(n)) {
        text[last + 1 + static_cast<size_t>(n)] = '\0';
    }
}

// Returns the length of the part before the blank, or n with the text unchanged when the first n
// characters hold none. It does not stop at a NUL, so n must lie within the buffer.
int CUtility::CutAtFirstBlank(char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] == ' ') {
            text[i] = '\0';
            return i;
        }
    return n;
}

// Counts up to the first NUL, which can be less than size() when the string was filled like a
// fixed buffer.
int CUtility::GetLengthToNul(const std::string& text) { return static_cast<int>(std::strlen(text.c_str())); }

void CUtility::AppendBlanks(std::string& text, int n) {
    // The test also keeps a negative n from turning into a huge count in the cast.
    if (n > 0) text.append(static_cast<size_t>(n), ' ');
}

void CUtility::AppendZeroDigits(std::string& text, int n) {
    if (n > 0) text.append(static_cast<size_t>(n), '0');
}

void CUtility::AppendZeros(std::string& text, int first, int last) {
    // Adds last - first zeros, as for positions first up to but not including last: 2 and 5 add
    // three.
    if (last > first) text.append(static_cast<size_t>(last - first), '0');
}

void CUtility::PrependBlanks(std::string& text, int n) {
    if (n > 0) text.insert(0, static_cast<size_t>(n), ' ');
}

void CUtility::PadLeftInPlace(char* text, int n) {
    if (n <= 0) return;
    // The text moves before the blanks are written, since they land where it stood. The buffer
    // must have room for n more characters.
    std::memmove(text + n, text, std::strlen(text) + 1);
    std::memset(text, ' ', static_cast<size_t>(n));
}

void CUtility::KeepDigitsOnly(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !IsDigit(c); }), text.end());
}

// Also trims the caller's buffer, not only the returned copy. "AB1234567" followed by blanks
// returns "1234567", and a text of seven characters or fewer comes back whole.
std::string CUtility::TrimmedLastSeven(char* text) {
    TrimRight(text);
    const size_t len = std::strlen(text);
    return std::string(text + (len > 7 ? len - 7 : 0));
}

int CUtility::CountChar(const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

std::string CUtility::TextToString(const char* text, int) { return text ? std::string(text) : std::string(); }

// Empty fields between commas are kept, but nothing is added after a final comma: "a,,b," gives
// "a", "" and "b". SplitCsvLine does keep that last empty field.
void CUtility::SplitCommaList(const std::string& text, std::vector<std::string>& fields) {
    fields.clear();
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    if (start < text.size()) fields.push_back(text.substr(start));
}

void CUtility::SplitCsvLine(const std::string& text, std::vector<std::string>& fields) {
    fields.clear();
    if (text.empty()) return;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    // The rest after the last comma is added even when empty, so a non-empty line gives one field
    // more than it has commas: "a,b," gives "a", "b" and "".
    std::string last = text.substr(start);
    // Line-end characters are taken out of the last field only, so "a,b\r\n" ends in "b".
    last.erase(std::remove_if(last.begin(), last.end(), [](char c) { return c == '\r' || c == '\n'; }), last.end());
    fields.push_back(last);
}

std::string CUtility::JoinWithCommas(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += fields[i];
    }
    return out;
}

// Fields count from 0, and each must be closed by a separator. In "a,b" field 1 is not found,
// while in "a,b," it is "b". An empty field ends the search, so later fields cannot be reached
// either. On failure out is empty.
int CUtility::GetDelimitedField(int n, const std::string& text, std::string& out, char sep) {
    out.clear();
    size_t start = 0;
    for (int index = 0;; ++index) {
        const size_t end = text.find(sep, start);
        if (end == std::string::npos || end == start) return 0;  // no separator, or an empty field
        if (index == n) {
            out = text.substr(start, end - start);
            return 1;
        }
        start = end + 1;
    }
}

int CUtility::ParseRectText(const std::string& text, RECT* rect) {
    // GetDelimitedField finds only fields followed by a separator, so without this comma the
    // bottom side would be lost.
    const std::string withSep = text + ",";
    LONG* sides[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
    for (int i = 0; i < 4; ++i) {
        std::string field;
        *sides[i] = GetDelimitedField(i, withSep, field, ',') ? std::atoi(field.c_str()) : 0;
    }
    // The rectangle is filled in even when the result is 0. "10,20,300,200" gives width 290 and
    // height 180, so it is accepted.
    return rect->right - rect->left > 0 && rect->bottom - rect->top > 0;
}

void CUtility::SplitAtPoint(std::string& integerPart, std::string& decimals, const std::string& number) {
    const size_t point = number.find('.');
    // A number without a point goes whole into decimals and leaves integerPart empty: "12" gives
    // "" and "12".
    if (point == std::string::npos) {
        integerPart.clear();
        decimals = number;
    } else {
        integerPart = number.substr(0, point);
        decimals = number.substr(point + 1);
    }
}

void CUtility::JoinAtPoint(const std::string& integerPart, const std::string& decimals, std::string& out) {
    out = integerPart + "." + decimals;
}

void CUtility::MakeNumberPairKey(int32_t a, int32_t b, std::string& out) { out = std::to_string(a) + std::to_string(b); }

// One pass over the text: blanks, an optional sign, digits with at most one point, then blanks
// only. At least one digit is needed, so "5." and ".5" pass but "." does not. A limit of zero or
// less means no limit.
int CUtility::IsValidDecimalText(const char* text, int maxInt, int maxDec) {
    bool sign = false, point = false, digit = false, trailing = false;
    int intDigits = 0, decDigits = 0, pendingZeros = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (IsBlankOrTab(c)) {
            // Blanks before the first digit or point are skipped, also after a sign. Later ones
            // close the number, and anything but a blank after them is refused.
            if (digit || point) trailing = true;
        } else if (c == '+' || c == '-') {
            if (sign || digit || point || trailing) return 0;
            sign = true;
        } else if (c == '.') {
            if (point || trailing) return 0;
            point = true;
        } else if (IsDigit(c)) {
            if (trailing) return 0;
            digit = true;
            if (!point) {
                // Leading zeros do not count against maxInt: intDigits stays 0 until the first
                // other digit, so "007" uses one place.
                if (maxInt > 0 && !(c == '0' && intDigits == 0) && ++intDigits > maxInt) return 0;
            } else if (maxDec > 0) {
                if (c == '0') {
                    ++pendingZeros;
                } else {
                    // Zeros count only once a nonzero digit follows them. "1.2500" uses two
                    // decimals, while "1.2005" uses four: 1 for the 2, then the two held zeros and
                    // the 5.
                    decDigits += pendingZeros + 1;
                    pendingZeros = 0;
                    if (decDigits > maxDec) return 0;
                }
            }
        } else {
            return 0;
        }
    }
    return digit;
}

// The same scan as IsValidDecimalText without a point. Leading zeros are not counted, and a
// maxDigits of zero or less sets no limit.
int CUtility::IsValidIntegerText(const char* text, int maxDigits) {
    bool sign = false, digit = false, trailing = false;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (IsBlankOrTab(c)) {
            if (digit) trailing = true;
        } else if (c == '+' || c == '-') {
            if (sign || digit || trailing) return 0;
            sign = true;
        } else if (IsDigit(c)) {
            if (trailing) return 0;
            digit = true;
            if (!(c == '0' && digits == 0) && ++digits > maxDigits && maxDigits > 0) return 0;
        } else {
            return 0;
        }
    }
    return digit;
}

// Returns 1 when the text may stand as it is, and 0 when characters were dropped and the text
// rewritten. With limits 3 and 2 and the point allowed, "12a34.567" becomes "123.56": the letter,
// the fourth integer digit and the third decimal go.
int CUtility::SanitizeNumberText(std::string& text, int maxInt, int maxDec, BOOL minusAllowed, int pointAllowed) {
    if (text.empty()) return 1;
    std::string sign, integerPart, pointPart, decimals;
    bool dropped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && minusAllowed) {
            if (i == 0)
                sign = "-";
            else
                dropped = true;
        } else if (IsDigit(c)) {
            // pointPart also serves as the flag that the point was seen, which sends later digits
            // to the decimals.
            std::string& part = pointPart.empty() ? integerPart : decimals;
            const int limit = pointPart.empty() ? maxInt : maxDec;
            if (static_cast<int>(part.size()) < limit)
                part += c;
            else
                dropped = true;
        } else if (c == '.' && pointAllowed == 1 && pointPart.empty()) {
            pointPart = ".";
        } else {
            dropped = true;
        }
    }
    if (!dropped) return 1;
    text = sign + integerPart + pointPart + decimals;
    return 0;
}

// Checks an edit field after a keystroke, taking the character before the caret as the one just
// typed. Returns 0 when nothing changed, 1 when that character was removed, and 2 when the whole
// text was cleared.
int CUtility::RestrictDecimalText(std::string& text, int& caret, int maxInt, int maxDec) {
    const int p = caret;
    if (p <= 0 || text.empty() || p > static_cast<int>(text.size())) return 0;
    const char c = text[static_cast<size_t>(p - 1)];
    const size_t q = text.find('.');
    const size_t decimals = q == std::string::npos ? 0 : text.size() - q - 1;
    bool undo = !IsDigit(c) && c != '.';
    // Applies only when the typed character stands to the right of the first point: it is undone
    // if it makes too many decimals or is a second point.
    if (!undo && q != std::string::npos && static_cast<int>(q) + 1 < p)
        undo = static_cast<int>(decimals) > maxDec || (c == '.' && static_cast<size_t>(p - 1) != q);
    if (!undo) {
        const size_t integerLength = q == std::string::npos ? text.size() : q;
        // Exactly one digit too many can be blamed on the keystroke. With maxInt 3, "1234" and the
        // caret at 4 becomes "123" with the caret at 3.
        undo = static_cast<int>(integerLength) == maxInt + 1;
    }
    if (undo) {
        text.erase(static_cast<size_t>(p - 1), 1);
        caret = std::min(p, static_cast<int>(text.size()));
        return 1;
    }
    // Reached when removing one character is not the answer, as after a paste: with maxInt 3,
    // "12345" is cleared.
    if ((q == std::string::npos && static_cast<int>(text.size()) > maxInt) ||
        (q != std::string::npos && static_cast<int>(decimals) > maxDec)) {
        text.clear();
        caret = 0;
        return 2;
    }
    return 0;
}

int CUtility::IsShortDigitText(const char* text) {
    const size_t len = std::strlen(text);
    // Nine digits are at most 999999999, which fits a 32-bit integer.
    if (len < 1 || len > 9) return 0;
    for (size_t i = 0; i < len; ++i)
        if (!IsDigit(text[i])) return 0;
    return 1;
}

namespace {
// The text with white space cut at both ends.
std::string TrimmedNumberText(const char* text) {
    // A null text is read as an empty one, which ParseDouble and ParseInteger refuse.
    std::string s = text ? text : "";
    size_t a = 0, b = s.size();
    while (a < b && CUtility::IsSpace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && CUtility::IsSpace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}
}  // namespace

// Accepts a number only if it fills the whole trimmed text. *value is written on success only, so
// a caller's default survives a failure.
int CUtility::ParseDouble(const char* text, double* value) {
    const std::string s = TrimmedNumberText(text);
    if (s.empty()) return 0;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise be
    // taken for this call's.
    errno = 0;
    char* end = nullptr;
    double v;
    {
        CNumericScope numeric;
        v = std::strtod(s.c_str(), &end);
    }
    // ERANGE catches numbers too large for a double; isinf also catches the text "inf", which
    // strtod reads without an error.
    if (errno == ERANGE || std::isinf(v)) return 0;
    if (end != s.c_str() + s.size()) return 0;
    *value = v;
    return 1;
}

int CUtility::ParseInteger(const char* text, int32_t* value) {
    const std::string s = TrimmedNumberText(text);
    if (s.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    // Read into 64 bits so that the 32-bit limits can be tested before the value is narrowed.
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The two extreme 32-bit values count as out of range too.
    if (errno == ERANGE || v >= INT32_MAX || v <= INT32_MIN) return 0;
    // Refuses leftovers: "12.5" stops at the point and returns 0.
    if (end != s.c_str() + s.size()) return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

namespace {
int32_t ClampedInt32(const std::string& digits) {
    // Very long digit texts saturate in strtoll and are then clamped to the 32-bit range. A text
    // that does not start with a number, such as a printed infinity, gives 0.
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

// The value is rounded to six decimals before the decimals are cut, so 2.9999999 prints as
// 3.000000 and gives 3, while 2.9 gives 2 and -1.5 gives -1.
int32_t CUtility::IntegerPartOf(double value) {
    const std::string text = Printf("%f", value);
    return ClampedInt32(text.substr(0, text.find('.')));
}

int32_t CUtility::ToTenThousandths(double value) {
    std::string text = Printf("%.4f", value);
    // With exactly four decimals printed, dropping the point multiplies by 10000: 12.3456 gives
    // 123456, and -0.5 becomes "-05000", read as -5000.
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return ClampedInt32(text);
}

// On failure it returns 0 and leaves the buffer untouched.
int CUtility::IntToTextChecked(int value, char* buffer, int n, int radix) {
    if (radix < 2 || radix > 36 || n < 2) return 0;
    // Room for the longest case, the 32 digits of radix 2.
    char digits[40];
    int len = 0;
    // Radix 10 prints a sign; other radices print the value's bits as unsigned.
    const bool negative = radix == 10 && value < 0;
    // Negating in unsigned arithmetic also works for INT_MIN, whose positive value does not fit an
    // int.
    uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs once even for 0, which gives "0". Digits come out lowest first and are
    // reversed when copied to the buffer.
    do {
        const uint32_t d = v % static_cast<uint32_t>(radix);
        digits[len++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= static_cast<uint32_t>(radix);
    } while (v);
    if (negative) digits[len++] = '-';
    // Asks for one place more than the digits and the terminator need: "123" requires n of at
    // least 5.
    if (len > n - 2) return 0;
    for (int i = 0; i < len; ++i) buffer[i] = digits[len - 1 - i];
    buffer[len] = '\0';
    return 1;
}

// A width or precision of -1 leaves that part out of the format: 8 and 2 give "%8.2f", -1 and 2
// give "%.2f". force7 replaces the width only.
void BuildFloatFormat(std::string& out, int width, int precision, BOOL force7) {
    if (force7) width = 7;
    char buf[64];
    if (width == -1 && precision == -1)
        std::snprintf(buf, sizeof buf, "%%f");
    else if (precision == -1)
        std::snprintf(buf, sizeof buf, "%%%df", width);
    else if (width == -1)
        std::snprintf(buf, sizeof buf, "%%.%df", precision);
    else
        std::snprintf(buf, sizeof buf, "%%%d.%df", width, precision);
    out = buf;
}

int CUtility::CompareRounded2(double a, double b) { return CompareRounded(a, b, 2); }
int CUtility::CompareRounded4(double a, double b) { return CompareRounded(a, b, 4); }

int CUtility::CompareDecimals(double a, double b) {
    // Values further apart than a unit of the seventh decimal print apart, in their own order,
    // and equal ones print alike: only the close ones need their texts (the grid's cells compare
    // every quote this way).
    constexpr double kApart = 2e-7, kLargest = 1e15;
    // The size limit keeps the subtraction below meaningful, since doubles near 1e15 are already
    // 0.125 apart. A NaN fails these tests and goes on to the texts.
    if (std::fabs(a) < kLargest && std::fabs(b) < kLargest) {
        // 0.0 and -0.0 are equal as numbers but print with different signs, so they need the
        // texts, where -0.0 ranks below 0.0.
        if (a == b && std::signbit(a) == std::signbit(b)) return 0;
        if (b - a > kApart) return -1;
        if (a - b > kApart) return 1;
    }
    std::string ta = Printf("%0.7f", a), tb = Printf("%0.7f", b);
    // The signs are taken off so that the rest compares magnitudes; the order is turned round at
    // the end when both are negative.
    const bool na = !ta.empty() && ta[0] == '-', nb = !tb.empty() && tb[0] == '-';
    if (na) ta.erase(0, 1);
    if (nb) tb.erase(0, 1);
    if (na && !nb) return -1;
    if (nb && !na) return 1;
    const size_t pa = ta.find('.'), pb = tb.find('.');
    const std::string ia = ta.substr(0, pa), ib = tb.substr(0, pb);
    int r = 0;
    // printf writes no leading zeros, so the longer integer part is the larger one. Comparing text
    // alone would put "9" above "10".
    if (ia.size() != ib.size())
        r = ia.size() < ib.size() ? -1 : 1;
    else
        r = Sign(ia.compare(ib));
    // Both sides have seven decimals, so text order is number order.
    if (r == 0) r = Sign(ta.substr(pa + 1).compare(tb.substr(pb + 1)));
    // For -1.0000002 and -1.0000001 the first magnitude is larger, r is 1, and the result is -1.
    return na && nb ? -r : r;
}

int CUtility::CompareTrimmedCodes(const char* a, const char* b) {
    // The sixth byte stays NUL because strncpy copies five at most, so fields without a terminator
    // work. Only five characters count, and blanks at their end do not.
    char ca[6] = {}, cb[6] = {};
    std::strncpy(ca, a, 5);
    std::strncpy(cb, b, 5);
    TrimRight(ca);
    TrimRight(cb);
    return std::strcmp(ca, cb);
}

int CUtility::MatchStringResource(std::string& text, UINT id) {
    if (text.empty()) return 1;
    auto upper = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return t;
    };
    // The caller's text stays in upper case when there is no match. On a match it takes the
    // resource's own spelling. An empty text counts as a match and is not touched.
    text = upper(text);
    const std::string resource = LoadStringText(id);
    if (resource.empty() || upper(resource) != text) return 0;
    text = resource;
    return 1;
}

// Only the file name is put in lower case, so the listed extensions must be in lower case and
// include the point, as ".csv".
int CUtility::HasFileExtension(const std::string& fileName, const std::vector<std::string>& extensions) {
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The last point decides: "a.tar.gz" has the extension ".gz".
    const size_t point = lower.rfind('.');
    if (point == std::string::npos) return 0;
    const std::string ext = lower.substr(point);
    for (const auto& e : extensions)
        if (ext == e) return 1;
    return 0;
}

namespace {
constexpr size_t kSecurityRecordSize = 296;
int32_t RecordInt32(const void* record, size_t off) {
    int32_t v;
    // Copied byte by byte because the offset in the record need not be aligned for an int32_t.
    std::memcpy(&v, static_cast<const char*>(record) + off, sizeof v);
    return v;
}
}  // namespace

int CUtility::IsFirstMarketEligible(const void* security) { return static_cast<const char*>(security)[52] != '0'; }

int CUtility::IsMarketStatusThree(const void* security, int index) {
    if (index < 0) return 0;
    const size_t off = 50 + 4 * static_cast<size_t>(index);
    // Keeps the two-byte read inside the record: index 61 reads bytes 294 and 295, the last ones,
    // and index 62 gives 0.
    if (off + 2 > kSecurityRecordSize) return 0;
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(security) + off, sizeof v);
    return v == 3;
}

int CUtility::IsFlagTextOne(const void* security) {
    const char* field = static_cast<const char*>(security) + 46;
    // The NUL is part of the test, so "10" or a "1" padded with a blank does not count.
    return field[0] == '1' && field[1] == '\0';
}

int CUtility::IsTodayInSecurityWindow(const void* security) {
    int32_t today = 0;
    // Without today's time the security counts as outside its window.
    if (!GetTodaySeconds(&today)) return 0;
    return IsTodayInSecurityWindow(security, today);
}

// Takes today from the caller, so a run over many securities can use one clock reading. It must be
// in the same unit as the record's two times.
int CUtility::IsTodayInSecurityWindow(const void* security, int32_t today) {
    const int32_t start = RecordInt32(security, 116);
    const int32_t end = RecordInt32(security, 120);
    // The start is included and the end is not: with 100 and 200, 100 is inside and 200 is
    // outside. A start of 0 means no window, and an end of 0 leaves it open.
    return start != 0 && today >= start && (end == 0 || today < end);
}

void CUtility::FormatCurrentTime(std::string& out, const char* format) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    struct tm tmv {};
    // struct tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
    // months from 1. The weekday needs no shift, as both count from Sunday as 0.
    tmv.tm_year = st.wYear - 1900;
    tmv.tm_mon = st.wMonth - 1;
    tmv.tm_mday = st.wDay;
    tmv.tm_hour = st.wHour;
    tmv.tm_min = st.wMinute;
    tmv.tm_sec = st.wSecond;
    tmv.tm_wday = st.wDayOfWeek;
    char buf[256];
    const size_t n = FormatTimeInCLocale(buf, sizeof buf, format, &tmv);
    // The returned count sets the length of out, so the buffer's terminator is not relied on.
    out.assign(buf, n);
}
