// The test host's exercise desk read off the socket: requests kept, refused, listed page by page.
#include <gtest/gtest.h>

#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

// Builds new requests (4000), modifications (4005) and cancellations (4008) in one layout, with
// the request's number as a double at 76. A new request leaves it 0; the other two need the number
// the host gave in its 4002. The member id goes in twice, at 86 and 112, so passing another one
// changes both fields together.
Bytes ExPlRequest(int16_t code, int32_t token, int32_t quantity, double number = 0, const std::string& tm = "M0001") {
    Bytes r = BuildHostMessage(code, kExPlLength);
    r[8] = r[9] = ' ';
    WriteBE32(r.data() + 42, static_cast<uint32_t>(token));
    WriteBE16(r.data() + 74, 1);
    fields::PutDouble(r, 76, number);
    WriteBE16(r.data() + 84, 1);
    fields::PutText(r, 86, tm, 10);
    WriteBE32(r.data() + 96, static_cast<uint32_t>(quantity));
    WriteBE16(r.data() + 100, 2);
    WriteBE16(r.data() + 102, 1);
    WriteBE16(r.data() + 110, kDealer);
    fields::PutText(r, 112, tm, 5);
    return r;
}

// 1784 (all outstanding requests of the kind) or 1782 (the activity log of the token).
Bytes Listing(int16_t code, int32_t token, char direction, int32_t key) {
    // Past the token at 40, the 1784 has its fields 36 bytes further on than the 1782: 44 becomes
    // 80, 74 becomes 110, and the length 82 becomes 118. An offset changed on one side needs its
    // partner looked at too.
    const bool log = code == 1782;
    Bytes r = BuildHostMessage(code, log ? 82 : 118);
    WriteBE32(r.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(r.data() + (log ? 44 : 80), 1);
    WriteBE16(r.data() + (log ? 74 : 110), 1);
    r[log ? 76 : 112] = static_cast<uint8_t>(direction);
    WriteBE32(r.data() + (log ? 78 : 114), static_cast<uint32_t>(key));
    return r;
}

// An empty page keeps lastTime at 0, and a page of the activity log keeps total at 0, since
// ReadPage takes a total only from a 1785.
struct Page {
    int rows = 0;
    int32_t lastTime = 0;
    double total = 0;
};
// Log entries are 58 bytes from 56 with the time at 52; listing rows are 86 bytes from 84 with the
// time at 40. With five listing rows the last time is read at 84 + 344 + 40 = 468, and the rows
// end at 514, where the total stands.
Page ReadPage(const Bytes& m) {
    Page p;
    const bool log = I16At(m, 10) == 1783;
    p.rows = I16At(m, log ? 52 : 80);
    // Without the check an empty page would index row -1 and take a time from the bytes before the
    // first row.
    if (p.rows > 0) p.lastTime = I32At(m, log ? 56 + 58 * (p.rows - 1) + 52 : 84 + 86 * (p.rows - 1) + 40);
    if (!log) p.total = NumberAt(m, 514);
    return p;
}

// One request is taken through the states 1, 2 and 3 by entry, modification and cancellation. The
// refusals come afterwards because the first of them needs that request to be cancelled already.
TEST(HostExercise, RequestsAreKeptAnsweredAndRefusedAsTheDeskSays) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendRawAndRead(ExPlRequest(4000, kTokenOption, 50), 2);
    EXPECT_EQ((std::vector<int16_t>{4001, 4002}), x.CodesFrom(x.client->messages.size() - 2));
    const double number = NumberAt(*x.Last(4002), 76);
    EXPECT_NE(0, number);
    EXPECT_EQ(1, x.host.ExPlState(number));
    x.SendRawAndRead(ExPlRequest(4005, kTokenOption, 100, number), 2);
    EXPECT_EQ(2, x.host.ExPlState(number));
    x.SendRawAndRead(ExPlRequest(4008, kTokenOption, 100, number), 2);
    EXPECT_EQ(3, x.host.ExPlState(number));

    struct Refusal {
        const char* name;
        Bytes request;
        int16_t answer, error, reason;
    };
    // Each refusal is answered once, with the request's code plus 2 (4008 gives 4010), where an
    // accepted request gets two answers. The quantity 60 fails because it is no multiple of 50.
    const std::vector<Refusal> refusals = {
        {"cancelled already", ExPlRequest(4008, kTokenOption, 100, number), 4010, 16344, 2},
        {"modification of an unknown number", ExPlRequest(4005, kTokenOption, 100, 999), 4007, 16346, 2},
        {"off the lot", ExPlRequest(4000, kTokenOption, 60), 4002, 16328, 0},
        {"unknown contract", ExPlRequest(4000, 999999, 50), 4002, 16273, 5},
        {"another member's TM id", ExPlRequest(4000, kTokenOption, 50, 0, "M0002"), 4002, 16521, 6},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        x.SendRawAndRead(r.request, 1);
        const Bytes& answer = x.client->messages.back();
        EXPECT_EQ(r.answer, I16At(answer, 10));
        EXPECT_EQ(r.error, I16At(answer, 12));
        EXPECT_EQ(r.reason, I16At(answer, 40));
    }
    x.host.SetExPlMarketOpen(false, true);
    x.SendRawAndRead(ExPlRequest(4000, kTokenOption, 50), 1);
    EXPECT_EQ(9551, I16At(x.client->messages.back(), 12));
    // Reopened before the script is set, so that 16533 can only come from the script and not from
    // the closed market.
    x.host.SetExPlMarketOpen(true, true);
    x.host.ScriptExPlRefusal(4000, 16533, 0);
    x.SendRawAndRead(ExPlRequest(4000, kTokenOption, 50), 1);
    EXPECT_EQ(16533, I16At(x.client->messages.back(), 12));
    // A refused request is an ordinary answer and leaves no fault behind.
    EXPECT_TRUE(x.host.ExPlFaults().empty());
}

// Eleven requests of 50 make pages of 5, 5, 1 and 0 rows. The totals are per page, 250 + 250 + 50
// + 0, which is why their sum is compared with 550.
TEST(HostExercise, ListingsComeFivePerPageFromThePagingKey) {
    Exchange x;
    ASSERT_TRUE(x.started);
    for (int i = 0; i < 11; ++i) x.SendRawAndRead(ExPlRequest(4000, kTokenOption, 50), 2);
    std::vector<int> rows;
    double total = 0;
    char direction = 'F';
    int32_t key = 0;
    for (int page = 0; page < 4; ++page) {
        x.SendRawAndRead(Listing(1784, 0, direction, key), 1);
        const Page p = ReadPage(*x.Last(1785));
        rows.push_back(p.rows);
        total += p.total;
        // The first page is asked for with 'F' and key 0, the following ones with 'D' and the time
        // of the last row received. That time is the whole paging position.
        direction = 'D';
        key = p.lastTime;
    }
    EXPECT_EQ((std::vector<int>{5, 5, 1, 0}), rows);
    EXPECT_EQ(550, total);

    x.SendRawAndRead(Listing(1782, kTokenOption, 'F', 0), 1);
    const Page first = ReadPage(*x.Last(1783));
    EXPECT_EQ(5, first.rows);
    EXPECT_EQ(0x80, I16At(*x.Last(1783), 56 + 56));  // an entry's row
    // With the repeat set, paging down from the first page's last time brings a page ending at
    // that same time, so the key does not move on.
    x.host.SetExPlRepeatPage(true);
    x.SendRawAndRead(Listing(1782, kTokenOption, 'D', first.lastTime), 1);
    EXPECT_EQ(first.lastTime, ReadPage(*x.Last(1783)).lastTime);

    x.host.SetOfflineDelay(3);
    Bytes delay = BuildHostMessage(9020, 48);
    delay[40] = 1;  // opening a run, low byte first
    x.SendRawAndRead(delay, 1);
    EXPECT_EQ(3, I16At(*x.Last(9021), 46));
}

}  // namespace
