// The test host's market movement answers: 1100 of the CO form as the terminal sends it, the 1101
// series read off the socket at the offsets the terminal reads.
#include <gtest/gtest.h>

#include <algorithm>

#include "testhost/marketdata.h"
#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

constexpr int32_t kMoveOpen = 1'000'000'000 - 1'000'000'000 % 86400 + 33300;  // a day's 09:15
constexpr size_t kMoveRecords = 76;
constexpr size_t kMoveRecord = 54;

Bytes MovementRequest(int32_t token, int16_t marketType = 1) {
    Bytes r = BuildHostMessage(1100, 46);
    r[8] = r[9] = ' ';
    WriteBE32(r.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(r.data() + 44, static_cast<uint16_t>(marketType));
    return r;
}

// The answers to a request: read until one holds fewer than seven records, then a pause for more.
std::vector<Bytes> AskMovement(Exchange& x, const Bytes& request) {
    const size_t before = x.client->messages.size();
    EXPECT_TRUE(x.client->Send(request));
    x.client->ReadUntil(
        [&] {
            for (size_t i = before; i < x.client->messages.size(); ++i) {
                const Bytes& m = x.client->messages[i];
                if (I16At(m, 10) != 1101) continue;
                if (I16At(m, 12) != 0 || I16At(m, 48) != 7 || m.size() < kMoveRecords + 7 * kMoveRecord) return true;
            }
            return false;
        },
        3000);
    x.client->Drain(100);
    std::vector<Bytes> answers;
    for (size_t i = before; i < x.client->messages.size(); ++i)
        if (I16At(x.client->messages[i], 10) == 1101) answers.push_back(x.client->messages[i]);
    return answers;
}

size_t RecordAt(size_t i) { return kMoveRecords + kMoveRecord * i; }

// Every record of a series, in the order sent.
std::vector<Bytes> MovementRecords(const std::vector<Bytes>& answers) {
    std::vector<Bytes> records;
    for (const Bytes& a : answers)
        for (size_t i = 0; i < static_cast<size_t>(std::max<int16_t>(0, I16At(a, 48))) && RecordAt(i + 1) <= a.size(); ++i)
            records.emplace_back(a.begin() + static_cast<long>(RecordAt(i)), a.begin() + static_cast<long>(RecordAt(i + 1)));
    return records;
}

// A day of `intervals` intervals: interval i gets a buy of 10 + i and a sell of 20 + i entered, a
// trade of i + 1 at 100.00 + i and, 5 minutes later, another at 99.00 + i; the open interest
// climbs 100 an interval from 5000. Interval 5 stays quiet.
void RecordDay(CTestHost& host, int intervals) {
    host.SetMovementDay(kMoveOpen, 15);
    for (int i = 0; i < intervals; ++i) {
        if (i == 5) continue;
        const int32_t t = kMoveOpen + 900 * i + 60;
        host.RecordMovement(kToken, {t, 10 + i, 20 + i, 0, 0, -1});
        host.RecordMovement(kToken, {t + 1, 0, 0, i + 1, 10000 + 100 * i, 5000 + 100 * i});
        host.RecordMovement(kToken, {t + 300, 0, 0, 1, 9900 + 100 * i, -1});
    }
}

}  // namespace

TEST(HostMovement, DayListsItsIntervalsSevenToAMessageWithTheTotalsLast) {
    // 17 intervals and the totals come as 7 + 7 + 4; 13 and the totals fill two messages, so an
    // empty third ends the series.
    struct Case {
        int intervals;
        std::vector<int16_t> counts;
    };
    for (const Case& c : {Case{17, {7, 7, 4}}, Case{13, {7, 7, 0}}}) {
        SCOPED_TRACE(c.intervals);
        Exchange x;
        ASSERT_TRUE(x.started);
        RecordDay(x.host, c.intervals);
        const std::vector<Bytes> answers = AskMovement(x, MovementRequest(kToken));
        ASSERT_EQ(answers.size(), c.counts.size());
        for (size_t k = 0; k < answers.size(); ++k) {
            const Bytes& a = answers[k];
            EXPECT_EQ(I16At(a, 10), 1101);
            EXPECT_EQ(I16At(a, 12), 0);
            EXPECT_EQ(I16At(a, 48), c.counts[k]);
            ASSERT_EQ(a.size(), kMoveRecords + kMoveRecord * static_cast<size_t>(c.counts[k]));
            EXPECT_EQ(I16At(a, 38), static_cast<int16_t>(a.size()));
            EXPECT_EQ(I32At(a, 50), kMoveOpen);
            EXPECT_EQ(I16At(a, 54), 15);
            EXPECT_EQ(I32At(a, 56), 10000);                                  // the day's first trade
            EXPECT_EQ(I32At(a, 60), 9900 + 100 * (c.intervals - 1));         // and its last
            EXPECT_EQ(I32At(a, 64), 5000);                                   // opening open interest
            EXPECT_EQ(I32At(a, 68), 5000 + 100 * (c.intervals - 1));         // high
            EXPECT_EQ(I32At(a, 72), 5000);                                   // low
        }
        const std::vector<Bytes> records = MovementRecords(answers);
        ASSERT_EQ(records.size(), static_cast<size_t>(c.intervals) + 1);
        double buys = 0, sells = 0, traded = 0;
        for (int i = 0; i < c.intervals; ++i) {
            SCOPED_TRACE(i);
            const Bytes& r = records[static_cast<size_t>(i)];
            EXPECT_NE(I16At(r, 6), 0);
            EXPECT_EQ(I16At(r, 8), i);
            if (i == 5) {
                EXPECT_EQ(NumberAt(r, 10), 0);
                EXPECT_EQ(NumberAt(r, 26), 0);
                EXPECT_EQ(I32At(r, 34), 0);
                EXPECT_EQ(I32At(r, 46), 5400);  // carried from the interval before
                EXPECT_EQ(I32At(r, 50), 0);
                continue;
            }
            EXPECT_EQ(NumberAt(r, 10), 10 + i);
            EXPECT_EQ(NumberAt(r, 18), 20 + i);
            EXPECT_EQ(NumberAt(r, 26), i + 2);
            EXPECT_EQ(I32At(r, 34), 10000 + 100 * i);  // high
            EXPECT_EQ(I32At(r, 38), 9900 + 100 * i);   // low
            EXPECT_EQ(I32At(r, 42), 9900 + 100 * i);   // last
            EXPECT_EQ(I32At(r, 46), 5000 + 100 * i);
            EXPECT_EQ(I32At(r, 50), i == 0 ? 0 : i == 6 ? 200 : 100);
            buys += 10 + i;
            sells += 20 + i;
            traded += i + 2;
        }
        const Bytes& totals = records.back();
        EXPECT_EQ(I16At(totals, 6), 0);
        EXPECT_EQ(NumberAt(totals, 10), buys);
        EXPECT_EQ(NumberAt(totals, 18), sells);
        EXPECT_EQ(NumberAt(totals, 26), traded);
        EXPECT_EQ(I32At(totals, 34), 10000 + 100 * (c.intervals - 1));
        EXPECT_EQ(I32At(totals, 38), 9900);
    }
}

TEST(HostMovement, BooksOrdersAndTradesMakeTheDay) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.Other(Buy(50, 10050));
    x.Other(Sell(100, 10050));
    x.host.RecordTrade(kToken, 10100, 25);
    // The day opens at 09:15 of the host's clock, so the trades' interval depends on the hour.
    const std::vector<Bytes> answers = AskMovement(x, MovementRequest(kToken));
    const std::vector<Bytes> records = MovementRecords(answers);
    ASSERT_FALSE(records.empty());
    const Bytes& totals = records.back();
    EXPECT_EQ(I16At(totals, 6), 0);
    EXPECT_EQ(NumberAt(totals, 10), 50);
    EXPECT_EQ(NumberAt(totals, 18), 100);
    EXPECT_EQ(NumberAt(totals, 26), 75);
    EXPECT_EQ(I32At(totals, 34), 10100);
    EXPECT_EQ(I32At(totals, 38), 10050);
    EXPECT_EQ(I32At(answers[0], 56), 10050);
    EXPECT_EQ(I32At(answers[0], 60), 10100);
}

// A day set years before the host's clock: the books' trades of today are another day's and stay
// out, so the series is the set day's three intervals and its totals, not years of empty ones.
TEST(HostMovement, TradesOfAnotherDayStayOutOfTheSetDay) {
    Exchange x;
    ASSERT_TRUE(x.started);
    RecordDay(x.host, 3);
    x.host.RecordTrade(kToken, 10100, 25);
    const std::vector<Bytes> records = MovementRecords(AskMovement(x, MovementRequest(kToken)));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(NumberAt(records.back(), 26), 2 + 3 + 4);
    EXPECT_EQ(I32At(records.back(), 34), 10200);
}

TEST(HostMovement, UnknownTokenGetsTheErrorAndItsText) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const std::vector<Bytes> answers = AskMovement(x, MovementRequest(999999));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(I16At(answers[0], 12), kErrorUnknownToken);
    ASSERT_EQ(answers[0].size(), 54u + kHostErrorTextLength);
    EXPECT_EQ(RawText(answers[0], 54, kHostErrorTextLength), kDepthTextUnknownToken);
}

TEST(HostMovement, FaultSwitchSendsOneOverCountedOrCutMessageThenTheSeriesAgain) {
    struct Case {
        MovementFault fault;
        int16_t claimed;
        size_t records;
    };
    for (const Case& c : {Case{MovementFault::OverCount, 9, 7}, Case{MovementFault::CutShort, 7, 3}}) {
        Exchange x;
        ASSERT_TRUE(x.started);
        RecordDay(x.host, 17);
        x.host.SetMovementFault(c.fault);
        const std::vector<Bytes> faulty = AskMovement(x, MovementRequest(kToken));
        ASSERT_EQ(faulty.size(), 1u);
        EXPECT_EQ(I16At(faulty[0], 48), c.claimed);
        EXPECT_EQ(faulty[0].size(), kMoveRecords + kMoveRecord * c.records);
        EXPECT_EQ(AskMovement(x, MovementRequest(kToken)).size(), 3u);
    }
}

TEST(HostMovement, OtherFormsAndFieldsAreFaults) {
    Exchange x;
    ASSERT_TRUE(x.started);
    Bytes cm = BuildHostMessage(1100, 54);
    std::fill(cm.begin() + 40, cm.end(), ' ');
    WriteBE16(cm.data() + 52, 1);
    ASSERT_TRUE(x.client->Send(cm));
    x.client->Drain(200);
    EXPECT_TRUE(x.client->messages.empty() || I16At(x.client->messages.back(), 10) != 1101);
    AskMovement(x, MovementRequest(kToken, 2));
    const std::vector<std::string> faults = x.host.OrderFaults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("length 54"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("market type 2"), std::string::npos) << faults[1];
}
