// The list of unanswered inquiries decides whether a direct answer may be used at all.
#include <gtest/gtest.h>

#include "orders/outstandinginquiries.h"

namespace {

struct AnswerCase {
    const char* name;
    int reply;
    // An order number for 1710 and 1720, an auction number for 1740; it counts only together with
    // the kind, so 1741 with 5001 finds nothing although 5001 is listed.
    double key;
    bool matches;
};

TEST(OutstandingInquiries, AnAnswerIsTakenOnlyForTheInquiryItAnswers) {
    const AnswerCase cases[] = {
        {"modification order", 1711, 5001, true},
        {"modification spread", 1723, 5001, true},
        {"cancellation order", 1721, 5002, true},
        {"cancellation spread", 1725, 5002, true},
        {"auction", 1741, 12, true},
        {"modification answer to the cancellation inquiry", 1711, 5002, false},
        {"cancellation answer to the modification inquiry", 1725, 5001, false},
        {"unknown order number", 1711, 5003, false},
        {"an order number as the auction", 1741, 5001, false},
        {"another auction", 1741, 13, false},
        {"not an inquiry answer", 2001, 5001, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own list because a match removes the entry: 1711 with 5001 would use
        // up what 1723 with 5001 looks for next.
        COutstandingInquiries list;
        ASSERT_TRUE(list.Add(1710, 5001));
        ASSERT_TRUE(list.Add(1720, 5002));
        ASSERT_TRUE(list.Add(1740, 12));
        EXPECT_EQ(list.Match(c.reply, c.key), c.matches);
        EXPECT_EQ(list.Count(), c.matches ? 2u : 3u);
        // Taken once: a replayed answer finds nothing.
        if (c.matches) {
            EXPECT_FALSE(list.Match(c.reply, c.key));
        }
    }
}

TEST(OutstandingInquiries, OnlyInquiriesAreKeptAndAnErrorGivesUpTheOldestOfItsKind) {
    COutstandingInquiries list;
    EXPECT_FALSE(list.Add(1730, 1));
    EXPECT_FALSE(list.Add(2060, 1));
    list.Add(1710, 7001);
    list.Add(1720, 7002);
    list.Add(1710, 7003);
    // No key is given, so age decides within the kind: of 7001 and 7003 the first added goes, and
    // 7002, waiting under 1720, is untouched.
    EXPECT_TRUE(list.DropOldest(1723));  // a spread answer with an error answers 1710 too
    EXPECT_FALSE(list.Match(1711, 7001));
    EXPECT_TRUE(list.Match(1711, 7003));
    EXPECT_EQ(list.Count(1720), 1u);
    // No 1740 was added, so there is nothing of that kind to give up.
    EXPECT_FALSE(list.DropOldest(1741));
    EXPECT_FALSE(list.DropOldest(2061));
    list.Clear();
    // 7002 was still listed before Clear, so false here proves the list was emptied.
    EXPECT_FALSE(list.DropOldest(1721));
}

}  // namespace
