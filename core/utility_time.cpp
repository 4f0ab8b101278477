// Exchange seconds and the date and time texts built from them. The exchange keeps UTC+05:30:
// texts are made on that fixed offset whatever the PC's zone, in the C locale.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/clock.h"
#include "session/appsession.h"

namespace {

// Every entry is exactly three upper-case letters. SecondsToDateText copies three bytes from here,
// and the parsers compare with case, so "Jan" does not match "JAN".
constexpr const char* kMonthAbbrev[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kMonthFull[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
// The first index is IsLeap of the year, the second the month minus one.
constexpr int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// Seconds past midnight: 14 * 3600 + 30 * 60 = 52200, that is 14:30:00.
constexpr int32_t kExpiryTimeOfDay = 52200;
// 365 days of 86400 seconds. Leap days are not averaged in, so a span over a 29 February comes out
// slightly longer than a whole year.
constexpr int32_t kYearSeconds = 31536000;

// snprintf into a caller's fixed buffer; the values are in range, the bound only guards.
__attribute__((format(printf, 3, 4))) void PutText(char* out, size_t cap, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, cap, format, args);
    va_end(args);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A month outside 1..12 gives three spaces, so the fixed-width date texts keep their columns.
const char* MonthAbbrev(int month) { return month >= 1 && month <= 12 ? kMonthAbbrev[month - 1] : "   "; }

// Broken-down exchange wall clock of a calendar time.
bool ExchangeTm(int64_t calendar, struct tm* out) {
    // The zone offset is added first and the sum is split as if it were UTC, which keeps the PC's
    // own time zone out of the result.
    const time_t wall = static_cast<time_t>(calendar + kExchangeZoneOffset);
    return gmtime_r(&wall, out) != nullptr;
}

// The proleptic Gregorian date of a count of days since 1 January 1970 (not negative).
void CivilDate(int64_t days, int* year, int* month, int* day) {
    // Years counted from 1 March 0000, so that the leap day ends each year.
    const int64_t z = days + 719468;
    // 146097 days make a 400-year Gregorian cycle. Day 0 gives z = 719468, era 4, ofEra 135080,
    // yearOfEra 369 and dayOfYear 306. fromMarch is then 10, so the date is 1 January and the year
    // 369 + 1600 + 1 = 1970.
    const int64_t era = z / 146097;
    const int64_t ofEra = z - era * 146097;
    const int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const int64_t dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March run in a 153-day pattern per five months, so this division finds
    // the month without a table. 0 is March, and 10 and 11 are January and February of the next
    // civil year.
    const int64_t fromMarch = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * fromMarch + 2) / 5 + 1);
    *month = static_cast<int>(fromMarch < 10 ? fromMarch + 3 : fromMarch - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// Calendar time of exchange seconds x, as the 32-bit unsigned sum.
int64_t CalendarOf(int32_t x) {
    // A negative x counts as its unsigned value, and a sum past 32 bits wraps round.
    // SplitExchangeSeconds treats that overflow differently: it falls back to the start of the
    // exchange epoch.
    return static_cast<uint32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(kExchangeEpochOffset));
}

// Display offset of the settings market (its session record keeps it from the logon).
int64_t DisplayOffset() {
    // Without a session, or with a market other than 0 or 1, the PC clock is used unshifted.
    if (!SessionExists()) return 0;
    const int market = gApp.m_nSettingsMarket;
    if (market < 0 || market > 1) return 0;
    return gApp.m_MarketSession[market].GetDisplayOffset();
}

std::string ClockText() { return SessionExists() ? gApp.m_Clock.GetClockText() : std::string(); }

// The number in count characters of text from position from; stops at the text's end.
int NumberAt(const char* text, size_t from, size_t count) {
    char buf[16] = {};
    const size_t len = std::strlen(text);
    if (from >= len) return 0;
    // The copy is cut to what the text still holds and to 15 characters, so buf keeps its
    // terminator. atoi reads 0 from anything that does not start as a number.
    std::memcpy(buf, text + from, std::min(count, std::min(len - from, sizeof buf - 1)));
    return std::atoi(buf);
}

int MonthOfText(const char* text, size_t from) {
    char buf[8] = {};
    // All three characters must be present; a shorter text gives month 0.
    if (std::strlen(text) < from + 3) return 0;
    std::memcpy(buf, text + from, 3);
    for (int m = 0; m < 12; ++m)
        if (std::strncmp(buf, kMonthAbbrev[m], 3) == 0) return m + 1;
    // Digits are accepted in place of letters: "0501 2024" reads "01 " here and gives 1. The
    // result may lie outside 1..12, so callers must bound it before using it as an index.
    return std::atoi(buf);
}

// A null, an empty text and one that starts with a space all count as not given.
bool HasText(const char* text) { return text && text[0] != ' ' && text[0] != '\0'; }

struct Parsed {
    int year, month, day, secondsOfDay;
};

// Reads the fixed layouts DDMMMYYYY and HH:MM:SS for both seconds conversions. The year, month and
// day pointers work both ways: they supply the date when there is no date text and receive the
// parsed one otherwise. The hour, minute and second pointers are only written, so without a time
// text secondsOfDay stays 0 whatever they hold. Any pointer may be null.
Parsed ParseDateTime(int16_t* year, int16_t* month, int16_t* day, const char* date, int16_t* hour, int16_t* minute,
                     int16_t* second, const char* time) {
    Parsed p{year ? *year : 0, month ? *month : 0, day ? *day : 0, 0};
    if (HasText(date)) {
        p.year = NumberAt(date, 5, 4);
        p.month = MonthOfText(date, 2);
        p.day = NumberAt(date, 0, 2);
        if (year) *year = static_cast<int16_t>(p.year);
        if (month) *month = static_cast<int16_t>(p.month);
        if (day) *day = static_cast<int16_t>(p.day);
    }
    if (HasText(time)) {
        const int h = NumberAt(time, 0, 2);
        const int m = NumberAt(time, 3, 2);
        // A text such as "09:15" has no seconds part and counts as 0 seconds.
        const int s = std::strlen(time) >= 8 ? NumberAt(time, 6, 2) : 0;
        if (hour) *hour = static_cast<int16_t>(h);
        if (minute) *minute = static_cast<int16_t>(m);
        if (second) *second = static_cast<int16_t>(s);
        p.secondsOfDay = h * 3600 + m * 60 + s;
    }
    return p;
}

std::string DateText(int day, int month, int year) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%s%04d", day, MonthAbbrev(month), year);
    return buf;
}

}  // namespace

int CUtility::SecondsToDateText(int32_t x, char* out) {
    // Zero stands for "now", shifted by the display offset, and not for the first exchange second.
    // Callers that pass a stored value of 0 get today's date.
    const int64_t t = x == 0 ? platform::NowSeconds() + DisplayOffset() : CalendarOf(x);
    // Every stored date is in the 32-bit range: its digits are written here, printf's output
    // byte for byte. A clock outside it goes the general way.
    if (t >= 0 && t <= int64_t{0xFFFFFFFF}) {
        int year = 0, month = 0, day = 0;
        // The zone offset goes in before the division, so the date changes at the exchange's
        // midnight rather than at UTC midnight.
        CivilDate((t + kExchangeZoneOffset) / 86400, &year, &month, &day);
        const int century = year % 100;
        out[0] = static_cast<char>('0' + day / 10);
        out[1] = static_cast<char>('0' + day % 10);
        std::memcpy(out + 2, kMonthAbbrev[month - 1], 3);
        out[5] = year < 2000 ? '1' : '2';
        out[6] = year < 2000 ? '9' : '0';
        out[7] = static_cast<char>('0' + century / 10);
        out[8] = static_cast<char>('0' + century % 10);
        out[9] = '\0';
        return 1;
    }
    struct tm tmv {};
    // Only the clock can bring a value here, because CalendarOf stays within 32 bits. On failure
    // out is left untouched and 0 is returned.
    if (!ExchangeTm(t, &tmv)) return 0;
    const int year = tmv.tm_year + 1900;
    PutText(out, 10, "%02d%s%s%02d", tmv.tm_mday, MonthAbbrev(tmv.tm_mon + 1), year < 2000 ? "19" : "20",
                  year % 100);
    return 1;
}

int CUtility::SplitExchangeSeconds(int32_t x, int* fullYear, int* yearInCentury, int* month, int* day, int* hour,
                                   int* minute, int* second, int* zero) {
    // x is widened as unsigned, so the upper half of the range means dates after the signed limit
    // instead of dates before 1980. The 64-bit sum makes an overflow visible, and the next line
    // replaces it with the epoch start.
    const uint64_t sum = uint64_t{static_cast<uint32_t>(x)} + static_cast<uint64_t>(kExchangeEpochOffset);
    const int64_t t = sum > 0xFFFFFFFFu ? kExchangeEpochOffset : static_cast<int64_t>(sum);
    struct tm tmv {};
    ExchangeTm(t, &tmv);
    // The century follows the converted year itself, so a wrapped value reads 1980, not 2080.
    *fullYear = tmv.tm_year + 1900;
    *yearInCentury = *fullYear % 100;
    *month = tmv.tm_mon + 1;
    *day = tmv.tm_mday;
    *hour = tmv.tm_hour;
    *minute = tmv.tm_min;
    *second = tmv.tm_sec;
    *zero = 0;
    // The result is 0 in every case and carries no success or failure.
    return 0;
}

// Here x = 0 is the first exchange second, unlike in SecondsToDateText and SecondsToTimeText,
// where it means now. date needs 10 bytes, or 12 when spaced, and time needs 9; either may be
// null.
void CUtility::FormatDateTimeText(int32_t x, char* date, char* time, BOOL spaced) {
    if (date == nullptr) {
        // The time alone needs no calendar: the exchange's offset is fixed, so it is the
        // seconds past midnight that gmtime would split (the lists format a time per row).
        if (time == nullptr) return;
        // The same overflow rule as in SplitExchangeSeconds, repeated so that a time formatted
        // alone agrees with one formatted beside its date.
        const uint64_t sum = uint64_t{static_cast<uint32_t>(x)} + static_cast<uint64_t>(kExchangeEpochOffset);
        const int64_t t = sum > 0xFFFFFFFFu ? kExchangeEpochOffset : static_cast<int64_t>(sum);
        const auto ofDay = static_cast<int>((t + kExchangeZoneOffset) % 86400);
        // 33300 seconds past midnight split into 9, 15 and 0, which the loop writes as "09:15:00".
        const int parts[3] = {ofDay / 3600, ofDay / 60 % 60, ofDay % 60};
        for (int i = 0; i < 3; ++i) {
            time[3 * i] = static_cast<char>('0' + parts[i] / 10);
            time[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
            time[3 * i + 2] = i < 2 ? ':' : '\0';
        }
        return;
    }
    int year, yy, month, day, hour, minute, second, zero;
    SplitExchangeSeconds(x, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    PutText(date, spaced ? 12 : 10, spaced ? "%02d %3s %04d" : "%02d%3s%04d", day, MonthAbbrev(month), year);
    if (time) PutText(time, 9, "%02d:%02d:%02d", hour, minute, second);
}

// The pointer is to static text: it stays valid and must not be freed.
const char* CUtility::MonthAbbrevText(int month) { return MonthAbbrev(month); }

void CUtility::FormatDateTime(int32_t x, char* date, char* time) { FormatDateTimeText(x, date, time, FALSE); }

// The date always has the spaced form and needs 12 bytes. time needs 9 bytes with seconds and 6
// without.
void CUtility::FormatDateTimeShort(int32_t x, char* date, char* time, BOOL withSeconds) {
    int year, yy, month, day, hour, minute, second, zero;
    SplitExchangeSeconds(x, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    if (date) PutText(date, 12, "%02d %3s %04d", day, MonthAbbrev(month), year);
    if (time) {
        if (withSeconds)
            PutText(time, 9, "%02d:%02d:%02d", hour, minute, second);
        else
            PutText(time, 6, "%02d:%02d", hour, minute);
    }
}

void CUtility::SecondsToTimeText(int32_t x, char* out) {
    struct tm tmv {};
    // Zero asks for the current time. The session clock's own text is preferred, so that this
    // shows the same time as the clock does.
    if (x == 0) {
        const std::string text = ClockText();
        if (!text.empty()) {
            PutText(out, 9, "%s", text.c_str());
            return;
        }
        // Before the clock's first tick its text is empty: its time now.
        ExchangeTm(SessionExists() ? gApp.m_Clock.ComputeExchangeTime() : platform::NowSeconds(), &tmv);
        PutText(out, 9, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
        return;
    }
    ExchangeTm(CalendarOf(x), &tmv);
    PutText(out, 9, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
}

// Gives exchange seconds counted from 01JAN1980 00:00 on the exchange's wall clock. "05JAN1980"
// has 10 * 365 days plus 2 leap days plus 4, so 3656 days, and 3656 * 86400 - 315532800 = 345600.
// The formatting methods reverse this only while kExchangeEpochOffset and kExchangeZoneOffset
// together make 315532800.
int32_t CUtility::DateTimeTextToSeconds(int16_t* year, int16_t* month, int16_t* day, const char* date, int16_t* hour,
                                        int16_t* minute, int16_t* second, const char* time) {
    const Parsed p = ParseDateTime(year, month, day, date, hour, minute, second, time);
    int64_t days = int64_t{p.year - 1970} * 365;
    // The leap years from 1970 up to the year, counted rather than walked: every order's checks
    // turn several dates into seconds.
    auto leapsBefore = [](int64_t y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    if (p.year > 1970) days += leapsBefore(p.year) - leapsBefore(1970);
    // A month outside 1..12 (an unreadable text) adds no months rather than reading past the table.
    for (int m = 1; m < p.month && m <= 12; ++m) days += kDaysInMonth[IsLeap(p.year)][m - 1];
    // The day is not checked against its month: day 31 of a 30-day month runs on into the next
    // one.
    days += p.day - 1;
    // The sum is made in 64 bits and then cut to 32, so a date far ahead comes out wrapped.
    return static_cast<int32_t>(p.secondsOfDay + days * 86400 - 315532800);
}

// The same parse on a calendar of twelve 30-day months, where half a year is exactly 180 days.
// 311040000 is ten such years, which puts zero at 01JAN1980. Compare these values only with each
// other, not with real exchange seconds.
int32_t CUtility::DateTimeTextToSeconds360(int16_t* year, int16_t* month, int16_t* day, const char* date,
                                           int16_t* hour, int16_t* minute, int16_t* second, const char* time) {
    const Parsed p = ParseDateTime(year, month, day, date, hour, minute, second, time);
    // The 30th and the 31st share one value. The day written back through the pointer stays 31.
    const int d = p.day > 30 ? 30 : p.day;
    return static_cast<int32_t>(p.secondsOfDay + int64_t{p.year - 1970} * 31104000 + int64_t{p.month - 1} * 30 * 86400 +
                                int64_t{d - 1} * 86400 - 311040000);
}

// The date gives midnight because no time text is passed; the expiry time of day is then added to
// it.
int32_t CUtility::ExpiryTextToSeconds(const char* date) {
    int16_t y = 0, m = 0, d = 0;
    return AddExpiryTimeOfDay(DateTimeTextToSeconds(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr));
}

// A date far ahead (a typed or file text) comes wrapped near the top of the range: the sum wraps
// with it, as the seconds did, rather than overflowing.
int32_t CUtility::AddExpiryTimeOfDay(int32_t seconds) {
    return static_cast<int32_t>(static_cast<uint32_t>(seconds) + static_cast<uint32_t>(kExpiryTimeOfDay));
}

// Returns 1 with midnight in *out. If even the text path fails it returns 0 and leaves *out as it
// was, so callers set a starting value first.
int CUtility::GetTodaySeconds(int32_t* out) {
    // Midnight of the exchange's day straight from the clock: every order's checks ask for it, and
    // the date text and its parse gave the same number from 1970 to 2099, where the text's
    // two-digit year still names the year; outside those years the text decides, as before.
    const int64_t wall = platform::NowSeconds() + DisplayOffset() + kExchangeZoneOffset;
    constexpr int64_t kFrom1970To2100 = 4102444800;
    if (wall >= 0 && wall < kFrom1970To2100) {
        *out = static_cast<int32_t>(wall / 86400 * 86400 - 315532800);
        return 1;
    }
    char date[10];
    if (!SecondsToDateText(0, date)) return 0;
    int16_t y = 0, m = 0, d = 0;
    *out = DateTimeTextToSeconds(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
    return 1;
}

// The parts are read at positions 0, 3 and 6. Parts past the end of the text count as 0, so
// "09:15" adds 33300 to today's midnight.
int32_t CUtility::TimeTextToSecondsToday(const char* time) {
    int32_t today = 0;
    GetTodaySeconds(&today);
    return today + NumberAt(time, 0, 2) * 3600 + NumberAt(time, 3, 2) * 60 + NumberAt(time, 6, 2);
}

double CUtility::GetYearsBetween(const char* dateA, const char* dateB) {
    int16_t y = 0, m = 0, d = 0;
    const int32_t a = DateTimeTextToSeconds(&y, &m, &d, dateA, nullptr, nullptr, nullptr, nullptr);
    const int32_t b = DateTimeTextToSeconds(&y, &m, &d, dateB, nullptr, nullptr, nullptr, nullptr);
    // The difference is taken in 64 bits because two 32-bit values far apart could overflow. It is
    // negative when dateB is earlier. 01JAN2023 to 01JAN2024 gives exactly 1; the following year,
    // with its leap day, gives 366 / 365.
    return static_cast<double>(int64_t{b} - a) / kYearSeconds;
}

double CUtility::GetYearsToDate(const char* date) {
    int32_t today = 0;
    GetTodaySeconds(&today);
    int16_t y = 0, m = 0, d = 0;
    const int32_t s = DateTimeTextToSeconds(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
    // Counted from today's midnight, so the result does not drift during the day. A past date
    // gives a negative number.
    return static_cast<double>(int64_t{s} - today) / kYearSeconds;
}

// Works in place: "MAR" becomes "03". The terminator lands on the third character, so anything
// after the month is cut off. A text that starts with no known month stays as it is.
void CUtility::MonthAbbrevToDigits(char* text) {
    for (int m = 0; m < 12; ++m)
        if (std::strncmp(text, kMonthAbbrev[m], 3) == 0) {
            PutText(text, 3, "%02d", m + 1);
            return;
        }
}

void CUtility::GetMonthFullName(std::string& date) {
    // Shorter texts cannot hold day, month and year and are left unchanged. "05JAN2024" becomes
    // "05 January 2024"; an unknown month is kept as written.
    if (date.size() < 9) return;
    std::string month = date.substr(2, 3);
    for (int m = 0; m < 12; ++m)
        if (month == kMonthAbbrev[m]) {
            month = kMonthFull[m];
            break;
        }
    date = date.substr(0, 2) + " " + month + " " + date.substr(date.size() - 4);
}

// The first part counts sixty times the second: "05:30" gives 330, whether that means minutes or
// seconds.
int CUtility::ParseTwoPartTime(const char* text) { return NumberAt(text, 0, 2) * 60 + NumberAt(text, 3, 2); }

void CUtility::SecondsToMinSecText(int16_t seconds, char* out) {
    // Both parts are padded with spaces that the loop then turns into zeros: 65 gives " 1: 5" and
    // then "01:05".
    PutText(out, 8, "%2d:%2d", seconds / 60, seconds % 60);
    for (char* p = out; *p; ++p)
        if (*p == ' ') *p = '0';
}

// Writes the exchange's time of day at a calendar time, zone offset included; it is not an elapsed
// span. For zero, a negative value or a failed conversion out is not written, so the caller must
// fill it beforehand.
void CUtility::FormatDuration(int32_t calendarTime, char* out) {
    if (calendarTime <= 0) return;
    struct tm tmv {};
    if (!ExchangeTm(calendarTime, &tmv)) return;
    PutText(out, 9, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
}

// Month, day and two-digit year by the PC's local clock and zone, unlike the other dates here,
// which follow the exchange.
std::string CUtility::GetSystemDateText() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", st.wMonth % 100, st.wDay % 100, st.wYear % 100);
    return buf;
}

// Joins month and two-digit year of both dates, for example "JAN24FEB24". If either is negative
// the whole text is empty, while a 0 reads as today through SecondsToDateText.
std::string CUtility::GetSpreadMonthsText(int32_t a, int32_t b) {
    if (a < 0 || b < 0) return {};
    std::string out;
    for (int32_t x : {a, b}) {
        char date[10] = {};
        SecondsToDateText(x, date);
        const std::string text = date;
        if (text.size() >= 9) out += text.substr(2, 3) + text.substr(7, 2);
    }
    return out;
}

// date is replaced by the date six months on, and the result is that date in 30-day-month seconds.
// "15AUG2024" becomes "15FEB2025". The day is carried over unchanged, so 31AUG gives a text with
// 31FEB; the 360-day count reads it as the 30th.
int32_t CUtility::AddSixMonthsToDateText(std::string& date, int16_t* year, int16_t* month, int16_t* day) {
    int16_t y = 0, m = 0, d = 0;
    DateTimeTextToSeconds360(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (m > 6) {
        m = static_cast<int16_t>(m - 6);
        ++y;
    } else {
        m = static_cast<int16_t>(m + 6);
    }
    date = DateText(d, m, y);
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = d;
    int16_t y2 = 0, m2 = 0, d2 = 0;
    return DateTimeTextToSeconds360(&y2, &m2, &d2, date.c_str(), nullptr, nullptr, nullptr, nullptr);
}

// Lists half-yearly dates in 30-day-month seconds. The first coupon itself is not in the list,
// because each step adds six months before storing. From 15JAN2024 to a maturity of 15JAN2025 it
// holds 15JUL2024 and 15JAN2025. The last entry may lie after the maturity, and there is always at
// least one.
void CUtility::BuildCouponDates(const char* firstCoupon, const char* maturity, std::vector<int32_t>& dates) {
    dates.clear();
    int16_t y = 0, m = 0, d = 0;
    const int32_t end = DateTimeTextToSeconds360(&y, &m, &d, maturity, nullptr, nullptr, nullptr, nullptr);
    std::string current = firstCoupon;
    // Bounded: an unreadable maturity must not run the list on for ever.
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = AddSixMonthsToDateText(current, nullptr, nullptr, nullptr);
        dates.push_back(v);
        if (v >= end) break;
    }
}

// Finds the latest half-yearly coupon date on or before the given date. The coupon's day and month
// are first put in that date's year, then moved by half years as needed.
std::string CUtility::GetCouponDateNear(const char* couponDayMonth, const char* date) {
    const int year = NumberAt(date, 5, 4);
    char candidate[32];
    std::snprintf(candidate, sizeof candidate, "%.5s%04d", couponDayMonth, year);
    int16_t y = 0, m = 0, d = 0;
    const int32_t dSec = DateTimeTextToSeconds360(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
    int16_t cy = 0, cm = 0, cd = 0;
    const int32_t cSec = DateTimeTextToSeconds360(&cy, &cm, &cd, candidate, nullptr, nullptr, nullptr, nullptr);
    // Whole days between the two on the 360-day count, without sign, so that a half year is 180
    // days in whichever direction.
    const int64_t n = (dSec > cSec ? int64_t{dSec} - cSec : int64_t{cSec} - dSec) / 86400;
    int month = cm;
    int yr = year;
    // For coupon "15JAN" and date 20AUG2024 the gap is 7 * 30 + 5 = 215 days, so the July coupon
    // has already passed and the answer is 15JUL2024. Under 180 days the candidate itself stands.
    if (dSec > cSec && n >= 180) {
        month += 6;
        if (month > 12) {
            month -= 12;
            ++yr;
        }
    } else if (dSec < cSec) {
        // The candidate is still ahead. Going back six months is enough up to a gap of 180 days;
        // beyond that even the earlier coupon lies after the date, so a full year is taken.
        month -= n <= 180 ? 6 : 12;
        if (month <= 0) {
            month += 12;
            --yr;
        }
    }
    return DateText(cd, month, yr);
}

std::string CUtility::GetNextWorkingDay(const char* date) {
    // The session's list is passed on as the dates to skip, whatever its name suggests. Until it
    // has been received only weekends are skipped.
    if (SessionExists() && gApp.IsWorkingDayListReceived()) return GetNextWorkingDay(date, gApp.GetWorkingDays());
    return GetNextWorkingDay(date, std::vector<int32_t>{});
}

std::string CUtility::GetNextWorkingDay(const char* date, const std::vector<int32_t>& holidays) {
    int16_t y = 0, m = 0, d = 0;
    const int32_t s = DateTimeTextToSeconds(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
    // Exchange day 0 (01JAN1980) was a Tuesday; weekday 0 is Sunday.
    const int64_t following = (int64_t{s} + 86400) / 86400;
    // This is the weekday of the day after the date. Adding 7 after the first remainder keeps it
    // in 0..6 for days before 1980 too.
    const int weekday = static_cast<int>(((following + 2) % 7 + 7) % 7);
    // A following Sunday means the date is a Saturday, so two days lead to Monday; a following
    // Saturday means a Friday, so three do. 05JAN2024, a Friday, gives 08JAN2024.
    const int step = weekday == 0 ? 2 : weekday == 6 ? 3 : 1;
    int32_t result = s + step * 86400;
    char text[10] = {};
    SecondsToDateText(result, text);
    std::string out = text;
    for (int32_t holiday : holidays) {
        // Equality is exact, so an entry matches only if it is the midnight of its day in exchange
        // seconds.
        if (holiday != result) continue;
        char holidayText[10] = {};
        SecondsToDateText(holiday, holidayText);
        // On a holiday the search starts again from that day with the full list, so a run of
        // holidays and weekends is crossed step by step.
        out = GetNextWorkingDay(holidayText, holidays);
        result = DateTimeTextToSeconds(&y, &m, &d, out.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Turns a typed date such as "5JAN2024" or "5-JAN-2024" into "05JAN2024". Returns 0 for anything
// unreadable and leaves out untouched; on success it writes 10 bytes, terminator included. The
// month must be in capitals.
int CUtility::NormalizeDateText(const char* typed, char* out, int yearRange) {
    const char* p = typed;
    while (IsSpace(static_cast<unsigned char>(*p))) ++p;
    if (!IsDigit(*p)) return 0;
    int day = *p++ - '0';
    if (IsDigit(*p)) day = day * 10 + (*p++ - '0');
    if (*p == '\0') return 0;
    // Any single character that is not a letter counts as a separator after the day. One character
    // is then skipped after the month as well, and it need not be the same one.
    const bool separated = !IsAlpha(*p);
    if (separated) ++p;
    char letters[4] = {};
    for (int i = 0; i < 3; ++i) {
        if (*p == '\0') return 0;
        letters[i] = *p++;
    }
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (std::strcmp(letters, kMonthAbbrev[m]) == 0) month = m + 1;
    if (!month) return 0;
    if (separated) {
        if (*p == '\0') return 0;
        ++p;
    } else if (!IsDigit(*p)) {
        return 0;
    }
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        // The terminator is no digit, so a short year ends the loop before anything past the text
        // is read.
        if (!IsDigit(p[i])) return 0;
        year = year * 10 + (p[i] - '0');
    }
    // Refuses a year of five digits or more. Other characters after the year are ignored.
    if (IsDigit(p[4])) return 0;
    if (yearRange == 1 && (year < 1982 || year > 2047)) return 0;
    // Needs a valid month for the table index, hence its place after the month check. 29FEB2023 is
    // refused and 29FEB2024 accepted.
    if (day < 1 || day > kDaysInMonth[IsLeap(year)][month - 1]) return 0;
    PutText(out, 10, "%02d%s%04d", day, letters, year);
    return 1;
}

// Accepts one or two digits per part, with separators optional: "9:5" becomes "09:05:00" and
// "093015" becomes "09:30:15". Out is written on success only.
int CUtility::NormalizeTimeText(const char* typed, char* out) {
    const char* p = typed;
    while (IsSpace(static_cast<unsigned char>(*p))) ++p;
    auto readTwo = [&p](int* value) {
        if (!IsDigit(*p)) return false;
        *value = *p++ - '0';
        if (IsDigit(*p)) *value = *value * 10 + (*p++ - '0');
        return true;
    };
    int hour = 0, minute = 0, second = 0;
    if (!readTwo(&hour) || hour >= 24) return 0;
    if (!IsDigit(*p)) {
        if (*p == '\0') return 0;
        ++p;
    }
    if (!readTwo(&minute) || minute >= 60) return 0;
    // Seconds may be left out, but once anything follows the minutes it must lead to a number:
    // "09:15:" is refused.
    if (*p != '\0') {
        if (!IsDigit(*p)) ++p;
        if (!readTwo(&second) || second > 59) return 0;
    }
    PutText(out, 9, "%02d:%02d:%02d", hour, minute, second);
    return 1;
}

// How far the exchange time x is ahead of the PC clock, in seconds; negative when it is behind. x
// is taken as signed here, unlike in CalendarOf.
int64_t CUtility::GetExchangeTimeOffset(int32_t x) {
    return (int64_t{x} + kExchangeEpochOffset) - platform::NowSeconds();
}
