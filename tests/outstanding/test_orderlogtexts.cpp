// The order log's number texts and the order they sort in: an order number reads as printf's
// "%16.0f" of it, and rows of one second sort by that number whatever form its text takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "outstanding/fooutordlist.h"

namespace {

std::string Printf16(double number) {
    char text[64];
    std::snprintf(text, sizeof text, "%16.0f", number);
    return text;
}

TEST(OrderLogTexts, AnOrderNumberReadsAsPrintfMakesIt) {
    const double numbers[] = {0.0,
                              -0.0,
                              1.0,
                              1100000000000042.0,
                              9007199254740992.0,  // 2^53
                              9007199254740994.0,
                              9999999999999998.0,
                              1e16,
                              12345678901234567890.0,
                              0.5,
                              1.5,
                              2.5,
                              -1.0,
                              -1100000000000042.0,
                              1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double n : numbers) EXPECT_EQ(CFOOutOrdList::OrderNumberText(n), Printf16(n)) << n;
}

// Each pair: the first row is listed above the second (same second; the higher number first).
TEST(OrderLogTexts, RowsOfOneSecondSortByTheNumberTheirTextReads) {
    const double pairs[][2] = {
        {1100000000000043.0, 1100000000000042.0},
        {1100000000000042.0, 999.0},  // a shorter number has more leading blanks
        {10.0, 9.0},
        {1.0, 0.0},
        {0.0, -5.0},
        {1e16, 9999999999999998.0},  // seventeen digits against sixteen
        {123456789012345678.0, 99999999999999999.0},
    };
    for (const auto& p : pairs) {
        OUT_ORD_LIST_INFO higher, lower;
        higher.lTimeStamp = lower.lTimeStamp = 100;
        higher.strOrderNo = CFOOutOrdList::OrderNumberText(p[0]);
        lower.strOrderNo = CFOOutOrdList::OrderNumberText(p[1]);
        EXPECT_TRUE(OrderLogNewestFirst(&higher, &lower)) << higher.strOrderNo << " | " << lower.strOrderNo;
        EXPECT_FALSE(OrderLogNewestFirst(&lower, &higher)) << higher.strOrderNo << " | " << lower.strOrderNo;
        EXPECT_FALSE(OrderLogNewestFirst(&higher, &higher));
    }
    // A text that is not a plain number (padded with zeros here) is read as one.
    OUT_ORD_LIST_INFO padded, plain;
    padded.strOrderNo = "0000000000000012";
    plain.strOrderNo = "              11";
    EXPECT_TRUE(OrderLogNewestFirst(&padded, &plain));
    EXPECT_FALSE(OrderLogNewestFirst(&plain, &padded));
    // The later second comes first whatever the numbers.
    plain.lTimeStamp = 101;
    EXPECT_TRUE(OrderLogNewestFirst(&plain, &padded));
}

}  // namespace
