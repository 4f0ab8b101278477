// Exchange seconds, date and time texts, and the application clock.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "core/systime.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"

namespace {

// Seconds since 01JAN1980 at the exchange. Without a time the result is midnight. The fields start
// at zero because a blank date is taken from them.
int32_t Seconds(const char* date, const char* time = nullptr) {
    int16_t y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    return CUtility::DateTimeTextToSeconds(&y, &m, &d, date, &hh, &mm, &ss, time);
}

// The same on a calendar of twelve 30-day months. It also shows that the time outputs may be null
// when no time is given.
int32_t Seconds360(const char* date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds360(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
}

// The buffer holds nine characters and the terminator. An argument of 0 asks for the current date,
// so the result then depends on the clock in force.
std::string DateOf(int32_t x) {
    char out[10] = {};
    EXPECT_EQ(CUtility::SecondsToDateText(x, out), 1);
    return out;
}

// The PC's clocks held at an exchange moment (the PC here keeps the exchange's zone).
class FakeExchangeClock {
public:
    FakeExchangeClock(const char* date, int hour, int minute, int second) {
        platform::FakeClock clock;
        // 315513000 turns exchange seconds into calendar seconds: 01JAN1980 in UTC is 315532800,
        // and midnight at UTC+05:30 comes 19800 seconds earlier.
        clock.seconds = int64_t{Seconds(date)} + hour * 3600 + minute * 60 + second + 315513000;
        // The local date is fixed, so the date argument must be 13DEC2026 for both clocks to show
        // the same moment.
        clock.localTime.wYear = 2026;
        clock.localTime.wMonth = 12;
        clock.localTime.wDay = 13;
        clock.localTime.wHour = static_cast<WORD>(hour);
        clock.localTime.wMinute = static_cast<WORD>(minute);
        clock.localTime.wSecond = static_cast<WORD>(second);
        platform::SetFakeClock(clock);
    }
    // Done in the destructor so that the real clock returns even when a fatal assertion leaves the
    // test early.
    ~FakeExchangeClock() { platform::ClearFakeClock(); }
};

}  // namespace

TEST(ExchangeTime, TextsToSeconds) {
    EXPECT_EQ(Seconds("01JAN1980"), 0);
    EXPECT_EQ(Seconds("01JAN1980", "00:00:01"), 1);
    EXPECT_EQ(Seconds("02JAN1980", "01:02"), 86400 + 3720);  // no seconds in a 5-character time
    // 2000 is a leap year: 29 February counts.
    EXPECT_EQ(Seconds("01MAR2000") - Seconds("28FEB2000"), 2 * 86400);
    // 2100 is divisible by 100 but not by 400, so it has no 29 February and the dates are one day
    // apart.
    EXPECT_EQ(Seconds("01MAR2100") - Seconds("28FEB2100"), 86400);
    // 20 years from 1980 make 7305 days, and January and February 2000 add 60: 7365 * 86400.
    EXPECT_EQ(Seconds("01MAR2000", "00:00:00"), 636336000);
    EXPECT_EQ(Seconds("01JAN2025"), 1420156800);
    EXPECT_EQ(Seconds("01JAN2001") - Seconds("01JAN2000"), 366 * 86400);
    EXPECT_EQ(Seconds("01JAN2002") - Seconds("01JAN2001"), 365 * 86400);
    // The expiry time of day is 14:30, which is 52200 seconds.
    EXPECT_EQ(CUtility::ExpiryTextToSeconds("27DEC2012"), Seconds("27DEC2012") + 52200);
    EXPECT_EQ(CUtility::AddExpiryTimeOfDay(100), 52300);

    int16_t y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    const int32_t s = CUtility::DateTimeTextToSeconds(&y, &m, &d, "05MAR2012", &hh, &mm, &ss, "09:15:07");
    EXPECT_EQ(y, 2012);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(hh, 9);
    EXPECT_EQ(ss, 7);
    // A blank date takes the fields already in the outputs.
    EXPECT_EQ(CUtility::DateTimeTextToSeconds(&y, &m, &d, " ", nullptr, nullptr, nullptr, "09:15:07"), s);
    // An unreadable month or a short text reads nothing beyond the text.
    EXPECT_EQ(Seconds("01XYZ1980"), 0);
    (void)Seconds("01");
}

TEST(ExchangeTime, Calendar360) {
    // Day 31 counts as day 30, every month has 30 days including February, and a year therefore
    // has 360.
    EXPECT_EQ(Seconds360("31MAR2012"), Seconds360("30MAR2012"));
    EXPECT_EQ(Seconds360("01MAR2012") - Seconds360("30FEB2012"), 86400);
    EXPECT_EQ(Seconds360("01JAN2013") - Seconds360("01JAN2012"), 360 * 86400);
}

TEST(ExchangeTime, SecondsToTexts) {
    // The first day is tested through its last second, because 0 would ask for the current date.
    EXPECT_EQ(DateOf(86399), "01JAN1980");
    EXPECT_EQ(DateOf(86400), "02JAN1980");
    // Text to seconds and back must give the same text on leap days and at the turn of the
    // century.
    for (const char* d : {"29FEB2000", "31DEC1999", "01JAN2000", "05MAR2012", "19JAN2038", "31DEC2047"})
        EXPECT_EQ(DateOf(Seconds(d)), d);

    const int32_t x = Seconds("05MAR2012", "09:15:07");
    // Twelve bytes because the spaced form "05 MAR 2012" takes eleven and a terminator.
    char date[12] = {}, time[9] = {};
    CUtility::FormatDateTime(x, date, time);
    EXPECT_STREQ(date, "05MAR2012");
    EXPECT_STREQ(time, "09:15:07");
    CUtility::FormatDateTimeText(x, date, nullptr, TRUE);
    EXPECT_STREQ(date, "05 MAR 2012");
    CUtility::FormatDateTimeShort(x, date, time, FALSE);
    EXPECT_STREQ(date, "05 MAR 2012");
    EXPECT_STREQ(time, "09:15");
    CUtility::FormatDateTime(0, date, time);  // the formatters read 0 as 01JAN1980
    EXPECT_STREQ(date, "01JAN1980");
    EXPECT_STREQ(time, "00:00:00");
    CUtility::SecondsToTimeText(x, time);
    EXPECT_STREQ(time, "09:15:07");
    // This takes calendar seconds. Their time of day in UTC is 03:45:07, so the function itself
    // adds the exchange's 5 hours 30 minutes.
    CUtility::FormatDuration(static_cast<int32_t>(x + 315513000), time);
    EXPECT_STREQ(time, "09:15:07");

    // zero starts at 5 so that the check below proves the call sets it.
    int year, yy, month, day, hour, minute, second, zero = 5;
    CUtility::SplitExchangeSeconds(Seconds("31DEC1999", "23:59:59"), &year, &yy, &month, &day, &hour, &minute, &second,
                                   &zero);
    EXPECT_EQ(year, 1999);
    EXPECT_EQ(yy, 99);
    EXPECT_EQ(zero, 0);
    // A negative value wraps to exchange second 0 and reads as 1980.
    CUtility::SplitExchangeSeconds(-1, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    EXPECT_EQ(year, 1980);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
}

namespace {

// The date text as printf made it from the C library's broken-down time, before its digits were
// written directly: the stored texts must not change by a byte.
std::string PrintfDateOf(int64_t calendar) {
    // The exchange's offset is added first and the sum then read as UTC, so the zone of the
    // machine running the test plays no part.
    const time_t wall = static_cast<time_t>(calendar + 19800);
    struct tm tmv {};
    // A failure gives a text that no date can equal, so the comparison fails visibly.
    if (gmtime_r(&wall, &tmv) == nullptr) return "(failed)";
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int year = tmv.tm_year + 1900;
    char out[10] = {};
    // Only two centuries are written: the year 2100 is not below 2000 and so gets "20" and "00",
    // reading as 2000.
    std::snprintf(out, sizeof out, "%02d%s%s%02d", tmv.tm_mday, kMonths[tmv.tm_mon], year < 2000 ? "19" : "20",
                  year % 100);
    return out;
}

}  // namespace

TEST(ExchangeTime, DateTextIsPrintfsTextOverTheWholeRange) {
    // Exchange seconds of calendar time c: the 32-bit sum wraps, so a negative value reads late.
    auto exchange = [](int64_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c - 315513000)); };
    // The last two values straddle a limit: adding 19800 to 0xFFFFFFFF - 19800 gives the largest
    // 32-bit number exactly.
    std::vector<int32_t> values = {1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                   exchange(0), exchange(0xFFFFFFFF), exchange(0xFFFFFFFF - 19800),
                                   exchange(0xFFFFFFFF - 19801)};
    // Each side of midnight at the exchange, on the century's and the leap years' edges.
    for (const char* d : {"01JAN1980", "31DEC1999", "01JAN2000", "28FEB2000", "29FEB2000", "01MAR2000", "31DEC2000",
                          "28FEB2001", "01MAR2001", "28FEB2096", "29FEB2096", "01MAR2096", "31DEC2099", "01JAN2100",
                          "28FEB2100", "01MAR2100", "19JAN2038", "31DEC2047"}) {
        // The offsets give the second before midnight, midnight, the second after it, the last
        // second of the day and the next midnight. Dates beyond January 2048 no longer fit a
        // signed 32-bit number and enter the list as wrapped values.
        for (int64_t around : {-1, 0, 1, 86399, 86400})
            values.push_back(static_cast<int32_t>(int64_t{Seconds(d)} + around));
    }
    // And every stretch of the 32-bit range, one value in about 2.9 days.
    for (int64_t c = 0; c <= 0xFFFFFFFF; c += 250007) values.push_back(exchange(c));
    for (int32_t x : values) {
        if (x == 0) continue;  // 0 is now
        char out[10];
        // The buffer is filled with 'x' so that a byte the function does not write, above all the
        // terminator, shows up.
        std::memset(out, 'x', sizeof out);
        ASSERT_EQ(CUtility::SecondsToDateText(x, out), 1) << x;
        // The sum is kept to 32 unsigned bits, undoing the wrap made when the values were built.
        // For -1 it gives 315512999, one second before 01JAN1980 at the exchange, so the text is
        // 31DEC1979.
        const int64_t calendar = static_cast<uint32_t>(static_cast<uint32_t>(x) + 315513000u);
        // An assertion that ends the test, since one mistake could otherwise repeat over thousands
        // of values.
        ASSERT_EQ(std::string(out, strnlen(out, sizeof out)), PrintfDateOf(calendar)) << x;
        ASSERT_EQ(out[9], '\0') << x;
    }
    // 0 is the exchange's date now, also past the 32-bit range of a stored date.
    for (int64_t now : {int64_t{1800000000}, int64_t{0xFFFFFFFF} + 86400 * 400}) {
        platform::FakeClock fake;
        // The second moment does not fit 32 bits, so the current time must not be narrowed before
        // its date is worked out.
        fake.seconds = now;
        platform::SetFakeClock(fake);
        char out[10] = {};
        EXPECT_EQ(CUtility::SecondsToDateText(0, out), 1);
        platform::ClearFakeClock();
        EXPECT_EQ(std::string(out), PrintfDateOf(now)) << now;
    }
}

// A time asked alone is the time asked with the date, across days, the ends of the 32-bit range
// and the sum that wraps past 2^32 (which the formatters read as 01JAN1980 00:00:00).
TEST(ExchangeTime, ATimeAloneIsTheTimeWithItsDate) {
    // The value whose calendar sum is exactly 2^32 and wraps to 0. As a signed number it is
    // -315513000; its two neighbours are tested with it.
    const int32_t wraps = static_cast<int32_t>(static_cast<uint32_t>(0x100000000LL - 315513000));
    for (int32_t x : {0, 1, 59, 3599, 86399, 86400, 86401, 1400000000, 1400019799, 1400019800, -1, -86400,
                      std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), wraps - 1, wraps,
                      wraps + 1}) {
        char date[12] = {}, withDate[9] = {}, alone[9] = {};
        CUtility::FormatDateTime(x, date, withDate);
        // A null date skips the date text and must have no effect on the time.
        CUtility::FormatDateTime(x, nullptr, alone);
        EXPECT_STREQ(alone, withDate) << x;
    }
}

TEST(ExchangeTime, NowIsTheExchangeClock) {
    FakeExchangeClock clock("13DEC2026", 10, 0, 0);
    EXPECT_EQ(DateOf(0), "13DEC2026");
    int32_t today = 0;
    ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
    // Today is the midnight that began the day, not the present moment.
    EXPECT_EQ(today, Seconds("13DEC2026"));
    EXPECT_EQ(CUtility::TimeTextToSecondsToday("09:15:00"), today + 33300);
    // The offset is the given moment less now: at 10:00, which is 36000 seconds into the day, a
    // time of 10:01 gives 60.
    EXPECT_EQ(CUtility::GetExchangeTimeOffset(today + 36000), 0);
    EXPECT_EQ(CUtility::GetExchangeTimeOffset(today + 36060), 60);
    EXPECT_NEAR(CUtility::GetYearsToDate("13DEC2027"), 1.0, 1e-9);
    EXPECT_EQ(CUtility::GetSystemDateText(), "12/13/26");
}

// Midnight of the exchange's day at the edges of the day, of a leap day, of the years the date text
// reads, and past them: always the number the date text of now gives.
TEST(ExchangeTime, TodayIsMidnightOfTheExchangeDay) {
    struct Case {
        int year, month, day, hour, minute, second;
    };
    // The first case puts the clock at -19800, since midnight at the exchange on 1 January 1970
    // comes before the calendar's zero. In 2100 the date text reads 01JAN2000, and today must then
    // be that day's number.
    const Case cases[] = {{1970, 1, 1, 0, 0, 0},     {1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0},
                          {2028, 2, 29, 12, 0, 0},   {2028, 3, 1, 0, 0, 1},      {2026, 12, 13, 23, 59, 59},
                          {2099, 12, 31, 23, 59, 59}, {2100, 1, 1, 0, 0, 0},     {2101, 6, 1, 5, 30, 0}};
    for (const Case& c : cases) {
        struct tm wall {};
        // struct tm counts years from 1900 and months from 0, and timegm reads the fields as UTC.
        wall.tm_year = c.year - 1900;
        wall.tm_mon = c.month - 1;
        wall.tm_mday = c.day;
        wall.tm_hour = c.hour;
        wall.tm_min = c.minute;
        wall.tm_sec = c.second;
        platform::FakeClock fake;
        fake.seconds = static_cast<int64_t>(timegm(&wall)) - 19800;  // the exchange keeps UTC+05:30
        platform::SetFakeClock(fake);
        char text[10] = {};
        ASSERT_EQ(CUtility::SecondsToDateText(0, text), 1);
        int16_t y = 0, m = 0, d = 0;
        // The expected value goes through the date text while the same clock is held, so midnight
        // cannot pass between the two readings.
        const int32_t fromText = CUtility::DateTimeTextToSeconds(&y, &m, &d, text, nullptr, nullptr, nullptr, nullptr);
        int32_t today = 0;
        EXPECT_EQ(CUtility::GetTodaySeconds(&today), 1);
        platform::ClearFakeClock();
        EXPECT_EQ(today, fromText) << c.year << "-" << c.month << "-" << c.day << " " << text;
        // The comparison above would also hold if the text and the number were wrong in the same
        // way; this ties one case to a known date.
        if (c.year == 2026) {
            EXPECT_EQ(today, Seconds("13DEC2026"));
        }
    }
}

TEST(ExchangeTime, SmallTexts) {
    char out[10] = {};
    CUtility::SecondsToMinSecText(65, out);
    EXPECT_STREQ(out, "01:05");
    CUtility::SecondsToMinSecText(0, out);
    EXPECT_STREQ(out, "00:00");
    // The first part counts as sixties: 12 * 60 + 34 = 754.
    EXPECT_EQ(CUtility::ParseTwoPartTime("12:34"), 754);
    char month[] = "DEC2012";
    // The two digits replace the whole text, so the year behind the month is lost. A text that
    // names no month stays as it is.
    CUtility::MonthAbbrevToDigits(month);
    EXPECT_STREQ(month, "12");
    char none[] = "XYZ";
    CUtility::MonthAbbrevToDigits(none);
    EXPECT_STREQ(none, "XYZ");
    std::string full = "05MAR2012";
    CUtility::GetMonthFullName(full);
    EXPECT_EQ(full, "05 March 2012");
    EXPECT_EQ(CUtility::GetSpreadMonthsText(Seconds("26JAN2012"), Seconds("23FEB2012")), "JAN12FEB12");
    // A negative date gives an empty text and not half of the pair.
    EXPECT_EQ(CUtility::GetSpreadMonthsText(-1, Seconds("23FEB2012")), "");
    EXPECT_NEAR(CUtility::GetYearsBetween("01JAN2011", "01JAN2012"), 1.0, 1e-12);
}

TEST(ExchangeTime, CouponDates) {
    // The day and month stand for two coupons a year, here 15JAN and 15JUL, and the result is the
    // latest one not after the given date. For 10JAN2012 the January coupon is still to come, so
    // the answer goes back to July 2011.
    EXPECT_EQ(CUtility::GetCouponDateNear("15JAN", "20AUG2012"), "15JUL2012");
    EXPECT_EQ(CUtility::GetCouponDateNear("15JAN", "10JAN2012"), "15JUL2011");
    EXPECT_EQ(CUtility::GetCouponDateNear("15JAN", "20FEB2012"), "15JAN2012");

    std::string date = "15OCT2012";
    int16_t y = 0, m = 0, d = 0;
    // October plus six is month 16, which becomes April of the next year. The text and the three
    // fields are updated together, and the result counts on the 360-day calendar.
    const int32_t s = CUtility::AddSixMonthsToDateText(date, &y, &m, &d);
    EXPECT_EQ(date, "15APR2013");
    EXPECT_EQ(s, Seconds360("15APR2013"));
    EXPECT_EQ(y, 2013);
    EXPECT_EQ(m, 4);

    // The 42 must be gone afterwards: the list is replaced, not added to.
    std::vector<int32_t> dates = {42};
    CUtility::BuildCouponDates("15JAN2012", "15JAN2014", dates);
    // The starting date is left out and the maturity is included: two years at half-year steps
    // give four dates.
    const std::vector<int32_t> expected = {Seconds360("15JUL2012"), Seconds360("15JAN2013"), Seconds360("15JUL2013"),
                                           Seconds360("15JAN2014")};
    EXPECT_EQ(dates, expected);
    CUtility::BuildCouponDates("15JAN2012", "garbage", dates);  // ends even when maturity cannot be read
    EXPECT_FALSE(dates.empty());
}

TEST(ExchangeTime, NextWorkingDay) {
    // 11DEC2026 is a Friday.
    EXPECT_EQ(CUtility::GetNextWorkingDay("11DEC2026", {}), "14DEC2026");
    // Saturday and Sunday both lead to Monday the 14th.
    EXPECT_EQ(CUtility::GetNextWorkingDay("12DEC2026", {}), "14DEC2026");
    EXPECT_EQ(CUtility::GetNextWorkingDay("13DEC2026", {}), "14DEC2026");
    EXPECT_EQ(CUtility::GetNextWorkingDay("10DEC2026", {}), "11DEC2026");
    // The holidays are midnights in exchange seconds and need not be sorted. From Thursday the
    // 10th the search passes the holiday on Friday, the weekend and the holiday on Monday, and
    // ends on Tuesday the 15th.
    const std::vector<int32_t> holidays = {Seconds("14DEC2026"), Seconds("11DEC2026")};
    EXPECT_EQ(CUtility::GetNextWorkingDay("10DEC2026", holidays), "15DEC2026");
    EXPECT_EQ(CUtility::GetNextWorkingDay("10DEC2026", {Seconds("11DEC2026")}), "14DEC2026");
}

TEST(ExchangeTime, NormalizeTypedDates) {
    const struct {
        const char* typed;
        // 1 limits the years to 1982 through 2047; 0 accepts years outside that span, as 1981
        // shows.
        int yearRange;
        // An accepted date has two day digits, an upper-case month and a four-digit year.
        // Separators must stand on both sides of the month or on neither, the month must be typed
        // in capitals, and the day must exist in that month and year.
        const char* out;  // null: rejected
    } cases[] = {
        {"5-MAR-2012", 0, "05MAR2012"},
        {"5MAR2012", 0, "05MAR2012"},
        {"  12/DEC/2026", 0, "12DEC2026"},
        {"29FEB2012", 0, "29FEB2012"},
        {"5-Mar-2012", 0, nullptr},
        {"5-MAR2012", 0, nullptr},
        {"5MAR-2012", 0, nullptr},
        {"30FEB2012", 0, nullptr},
        {"29FEB2100", 0, nullptr},
        {"31APR2012", 0, nullptr},
        {"00JAN2012", 0, nullptr},
        {"01JAN1981", 1, nullptr},
        {"01JAN2048", 1, nullptr},
        {"01JAN1982", 1, "01JAN1982"},
        {"31DEC2047", 1, "31DEC2047"},
        {"01JAN1981", 0, "01JAN1981"},
        {"12DEC20261", 0, nullptr},
        {"12DEC201", 0, nullptr},
        {"12", 0, nullptr},
        {"", 0, nullptr},
        {"MAR2012", 0, nullptr},
    };
    for (const auto& c : cases) {
        char out[10] = "unchanged";
        // The text is written to out only as a checked result here: for a refused date the
        // contents of out are not compared.
        const int ok = CUtility::NormalizeDateText(c.typed, out, c.yearRange);
        EXPECT_EQ(ok, c.out ? 1 : 0) << '"' << c.typed << '"';
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.typed;
        }
    }
}

TEST(ExchangeTime, NormalizeTypedTimes) {
    const struct {
        const char* typed;
        // Hours and minutes are required and missing seconds become 00, so "9:5" gives "09:05:00".
        // A point works as well as a colon, and four digits alone are read as hours and minutes. A
        // separator with nothing behind it is refused.
        const char* out;
    } cases[] = {
        {"9:5", "09:05:00"},   {"9.05.07", "09:05:07"}, {" 23:59:59", "23:59:59"}, {"0905", "09:05:00"},
        {"12:30:5", "12:30:05"}, {"24:00", nullptr},     {"12:60", nullptr},         {"12:30:60", nullptr},
        {"12", nullptr},       {"", nullptr},           {"x9:00", nullptr},         {"12:30:", nullptr},
    };
    for (const auto& c : cases) {
        char out[9] = {};
        EXPECT_EQ(CUtility::NormalizeTimeText(c.typed, out), c.out ? 1 : 0) << '"' << c.typed << '"';
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.typed;
        }
    }
}

TEST(ApplicationClock, TicksAtTheExchangeOffset) {
    FakeExchangeClock clock("13DEC2026", 16, 40, 0);  // the PC says 16:40
    // Texts stay in the C locale whatever locale the process runs in.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // In German the month would read "Dez" and the day "Sonntag", so the English texts below prove
    // the point. Where the locale is not installed, the call changes nothing and the test still
    // runs.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    CSysTime sys;
    // The exchange is set 7 hours 25 minutes behind the PC. The texts are read after a tick, which
    // brings them up to the new time.
    sys.SetExchangeTime(Seconds("13DEC2026", "09:15:00"));
    sys.OnTick();
    EXPECT_EQ(sys.GetClockText(), "09:15:00");
    EXPECT_EQ(sys.GetSecondsOfDay(), 33300);
    EXPECT_EQ(sys.GetDateText(), "13 Dec 2026");
    // The current time is kept as calendar seconds, hence the added 315513000.
    EXPECT_EQ(sys.GetCurrentTime(), int64_t{Seconds("13DEC2026", "09:15:00")} + 315513000);

    // A second tick within the same exchange second changes nothing.
    sys.SetClockText("marker");
    sys.OnTick();
    // The marker would be gone had the tick written the clock text again.
    EXPECT_EQ(sys.GetClockText(), "marker");
    // The step is in milliseconds and moves the clock by exactly one second.
    platform::AdvanceFakeClock(1000);
    sys.OnTick();
    EXPECT_EQ(sys.GetClockText(), "09:15:01");
    EXPECT_EQ(sys.GetSecondsOfDay(), 33301);
    std::string text;
    CUtility::FormatCurrentTime(text, "%b %A");
    EXPECT_EQ(text, "Dec Sunday");
    std::setlocale(LC_ALL, previous.c_str());
}

using SessionTimeTest = SessionFixture;

// "Now" follows the settings market's display offset, the clock text and the session's holidays.
TEST_F(SessionTimeTest, NowAndHolidaysComeFromTheSession) {
    FakeExchangeClock clock("13DEC2026", 23, 0, 0);
    gApp.m_nSettingsMarket = 1;
    // 23:00 plus 3600 seconds is exactly midnight, the first second of the next day.
    gApp.m_MarketSession[1].SetDisplayOffset(3600);  // one hour ahead: already the 14th
    gApp.m_MarketSession[0].SetDisplayOffset(0);
    EXPECT_EQ(DateOf(0), "14DEC2026");
    // Only the settings market changes here, not the clock or the offsets, so the date going back
    // shows which market's offset was used.
    gApp.m_nSettingsMarket = 0;
    EXPECT_EQ(DateOf(0), "13DEC2026");

    gApp.m_Clock.SetClockText("10:11:12");
    char time[9] = {};
    // For a time text, 0 means the application clock's text as it stands, even though the PC's
    // clock says 23:00.
    CUtility::SecondsToTimeText(0, time);
    EXPECT_STREQ(time, "10:11:12");

    gApp.SetWorkingDays({Seconds("14DEC2026")}, false);  // holiday checking off
    // Called without a list, the function uses the session's days. With checking off, the holiday
    // on Monday the 14th is ignored; once it is on, the answer moves to the 15th.
    EXPECT_EQ(CUtility::GetNextWorkingDay("11DEC2026"), "14DEC2026");
    gApp.SetWorkingDays({Seconds("14DEC2026")}, true);
    EXPECT_EQ(CUtility::GetNextWorkingDay("11DEC2026"), "15DEC2026");
}
