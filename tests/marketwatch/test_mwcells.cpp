// Market data in a real watch's rows after a logon against the test host: raw broadcasts sent
// by the host on loopback, routed by the broadcast channel through the thread handler on thread
// 5; the refresh requests the host receives and its answers; the highlight that fades at the
// third tick of timer 1700 (fired by the test); the dealer's traded quantities from the order
// helper.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orders/othosthelperfo.h"
#include "platform/clock.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "winbase/mdichild.h"
#include "tests/common/mutations.h"
#include "tests/common/recording_wnd.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "session/usersettings.h"

using namespace mwtest;

namespace {

// A quote as the three broadcast layouts carry it.
struct Quote {
    int32_t buyQty = 0, buyPrice = 0, sellQty = 0, sellPrice = 0, last = 0;
    uint8_t indicator = 0;  // first byte of the indicator word
    int32_t volume = 0, close = 0, high = 0, low = 0, oi = 0;
};

// 7201 of market 1: one 86-byte record; the kind 1 block at 4, the other kinds' blocks filled with
// other values, so that a wrong block shows.
Bytes MarketWatch7201(int32_t token, const Quote& q) {
    Bytes m = testhost::BuildHostMessage(7201, 42 + 86);
    PutBE16(m, 40, 1);
    const size_t at = 42;
    for (size_t b = 30; b < 82; ++b) m[at + b] = 0x5A;
    PutBE32(m, at, token);
    m[at + 4] = q.indicator;
    PutBE32(m, at + 6, q.buyQty);
    PutBE32(m, at + 10, q.buyPrice);
    PutBE32(m, at + 14, q.sellQty);
    PutBE32(m, at + 18, q.sellPrice);
    PutBE32(m, at + 22, q.last);
    PutBE32(m, at + 82, q.oi);
    return m;
}

// 7200 of market 1: one 390-byte record.
Bytes Quote7200(int32_t token, int book, const Quote& q) {
    Bytes m = testhost::BuildHostMessage(7200, 40 + 390);
    const size_t b = 40;
    PutBE32(m, b, token);
    PutBE16(m, b + 4, book);
    PutBE32(m, b + 8, q.volume);
    PutBE32(m, b + 12, q.last);
    PutBE32(m, b + 236, q.buyQty);
    PutBE32(m, b + 240, q.buyPrice);
    PutBE32(m, b + 286, q.sellQty);
    PutBE32(m, b + 290, q.sellPrice);
    m[b + 372] = q.indicator;
    PutBE32(m, b + 374, q.close);
    PutBE32(m, b + 382, q.high);
    PutBE32(m, b + 386, q.low);
    return m;
}

// 7208 of market 1: one 214-byte record with the best level of each side.
Bytes Mbp7208(int32_t token, int book, const Quote& q) {
    Bytes m = testhost::BuildHostMessage(7208, 42 + 214);
    PutBE16(m, 40, 1);
    const size_t r = 42;
    PutBE32(m, r, token);
    PutBE16(m, r + 4, book);
    PutBE32(m, r + 8, q.volume);
    PutBE32(m, r + 12, q.last);
    PutBE32(m, r + 56, q.buyQty);
    PutBE32(m, r + 60, q.buyPrice);
    PutBE32(m, r + 116, q.sellQty);
    PutBE32(m, r + 120, q.sellPrice);
    m[r + 196] = q.indicator;
    PutBE32(m, r + 198, q.close);
    PutBE32(m, r + 206, q.high);
    PutBE32(m, r + 210, q.low);
    return m;
}

// 7130 of one underlying, as the host sends it.
Bytes OpenInterest7130(int32_t token, int32_t value) {
    testhost::TokenMarketData d;
    d.token = token;
    d.openInterest = value;
    return testhost::BuildOpenInterest({d}, 0);
}

// A refresh answer of the token's status, as the host sends it.
Bytes StatusAnswer1131(int32_t token, int16_t status) {
    testhost::TokenMarketData d;
    d.token = token;
    d.status = status;
    return testhost::BuildRefreshAnswer(d);
}

// The refresh requests the host received, raw.
std::vector<Bytes> RefreshRequests(const testhost::CTestHost& host) {
    std::vector<Bytes> out;
    for (const testhost::ReceivedFrame& f : host.Received())
        if (f.Code() == 1130) out.push_back(f.body);
    return out;
}

class WatchCells : public MarketWatchFixture {
protected:
    void TearDown() override {
        list.reset();
        platform::ClearFakeClock();
        DeleteOTHostHelperFO();
        InstallOTHostHelperMaker(nullptr);
        feed.Close();
        MarketWatchFixture::TearDown();
    }
    // Logs on against the host's generated market, opens the broadcast channel and keeps the
    // derivatives contracts by token. The test fires the highlight ticks itself.
    void LogOnWithContracts() {
        host.SetMarket(testhost::BuildHostMarket(spec));
        // The order helper as the program installs it at start-up.
        COTHostHelperFO::Install();
        // Two watches, panes of one frame.
        WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2");
        ASSERT_TRUE(LogOn());
        ASSERT_EQ(WatchCount(), 2);
        platform::FakeClock clock;
        clock.seconds = platform::NowSeconds();
        GetLocalTime(&clock.localTime);
        platform::SetFakeClock(clock);
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all) {
            if (s.lToken > 1000) contracts.push_back(s.lToken);
            else underlyings.push_back(s.lToken);
        }
        std::sort(contracts.begin(), contracts.end());
        ASSERT_GE(contracts.size(), 3u);
        ASSERT_FALSE(underlyings.empty());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        other = Watch(1);
        for (CMarketWatch* w : {watch, other}) w->KillTimer(CMarketWatch::kHighlightTimer);
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
    }
    // The security list's "Set To MW": the batch starts at the row at position.
    void AddSelected(CMarketWatch* w, const std::vector<int32_t>& tokens, int position) {
        ASSERT_TRUE(list->SetTo(w, tokens, position));
    }
    // Underlying 1's future, call and put of the first expiry (the first three contracts), added at
    // the top of the first watch: their tokens and positions, the options' types checked.
    struct FutureAndOptions {
        int32_t future = 0, call = 0, put = 0;
        int f = -1, c = -1, p = -1;
    };
    void ShowFutureAndOptions(FutureAndOptions* shown);
    // Logs on to a market whose underlying 1 has a future and a call of a month ahead (strike
    // 100.00), both shown at the top of the first watch and priced (101.00, 3.00), the underlying
    // traded: what a call's analytics are worked out from. call: the call's position.
    void ShowPricedCall(int* call);
    // The dealer's settings ask for implied volatility and greeks, loaded as a logon loads them.
    static void TurnAnalyticsOn() {
        WriteUserSetting("ImpVolatility", "1");
        WriteUserSetting("OptionGreeks", "1");
        usersettings::LoadOrderOptionSettings(1);
    }
    void Broadcast(uint8_t stream, const Bytes& msg) { ASSERT_NO_FATAL_FAILURE(feed.Send(stream, msg)); }
    void Tick(CMarketWatch* w, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) ::SendMessage(w->GetSafeHwnd(), WM_TIMER, CMarketWatch::kHighlightTimer, 0);
    }
    static std::string Cell(CMarketWatch* w, int position, int column) {
        return w->GetGrid()->GetItemText(w->RowAtPosition(position), column);
    }
    // The palette entry a marked cell shows, -1 when it is not marked.
    static int ShownEntry(CMarketWatch* w, int position, int column) {
        CGridCtrl* g = w->GetGrid();
        const int row = w->RowAtPosition(position);
        if (g->IsItemMarked(row, column) != 1) return -1;
        for (int entry = 0; entry < 4; ++entry)
            if (g->GetItemMarkBkColor(row, column) == g->GetMarkBkColor(entry)) return entry;
        return 9;
    }
    // The money-ness of a call and a put row (texts and palette entries); a future shows none.
    void ExpectMoneyness(int call, const char* callText, int callEntry, int put, const char* putText, int putEntry,
                         int future) {
        EXPECT_EQ(Cell(watch, call, 20), callText);
        EXPECT_EQ(ShownEntry(watch, call, 20), callEntry);
        EXPECT_EQ(Cell(watch, put, 20), putText);
        EXPECT_EQ(ShownEntry(watch, put, 20), putEntry);
        EXPECT_EQ(Cell(watch, future, 20), "");
    }
    // Waits until the watch shows text in the cell.
    bool Shows(CMarketWatch* w, int position, int column, const std::string& text, qint64 boundMs = 20000) {
        return PumpUntil([&] { return Cell(w, position, column) == text; }, boundMs);
    }

    // The host's market: per underlying (1 and 2) two expiries of a future, a call and a put.
    testhost::MarketSpec spec = [] {
        testhost::MarketSpec s;
        s.assets = 2;
        s.expiries = 2;
        s.strikes = 1;
        return s;
    }();
    std::vector<int32_t> contracts;
    std::vector<int32_t> underlyings;
    CMarketWatch* watch = nullptr;
    CMarketWatch* other = nullptr;
    CGridCtrl* grid = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
    CLoopbackBroadcast feed;
};

}  // namespace

// ---- traded quantities ----

TEST_F(WatchCells, TradedTotalsFromTheOrderHelperShowTruncatedInEveryRowOfTheToken) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t a = contracts[0], b = contracts[1];
    AddSelected(watch, {a, b}, 0);
    AddSelected(watch, {a}, 2);
    AddSelected(other, {b, a}, 0);
    ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(2), kMwAttrToken), a);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ASSERT_NE(helper, nullptr);
    helper->UpdateTradedQuantities(a, 12.9, 7.0);
    ASSERT_TRUE(Shows(watch, 2, 17, "12"));
    EXPECT_EQ(Cell(watch, 2, 18), "7");
    EXPECT_EQ(Cell(watch, 0, 17), "12");
    EXPECT_EQ(Cell(watch, 0, 18), "7");
    ASSERT_TRUE(Shows(other, 1, 17, "12"));
    EXPECT_EQ(Cell(other, 1, 18), "7");
    EXPECT_EQ(Cell(other, 0, 17), "0");
    // Not marked; the other token's row keeps its zeros.
    EXPECT_EQ(grid->IsItemMarked(watch->RowAtPosition(0), 17), 0);
    EXPECT_EQ(Cell(watch, 1, 17), "0");
    EXPECT_EQ(Cell(watch, 1, 18), "0");
}

// Totals past the cell's range stop at its end instead of wrapping to a negative number.
TEST_F(WatchCells, TradedTotalsBeyondThirtyTwoBitsStopAtTheCellsEnd) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t a = contracts[0];
    AddSelected(watch, {a}, 0);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ASSERT_NE(helper, nullptr);
    helper->UpdateTradedQuantities(a, 5e12, -5e12);
    ASSERT_TRUE(Shows(watch, 0, 17, "2147483647")) << Cell(watch, 0, 17);
    EXPECT_EQ(Cell(watch, 0, 18), "-2147483648");
}

// The broadcasts a watch applies, with prices at the ends of their 32 bits and then every
// truncation, lying count and byte flip of them, through the real channel: the changes are
// worked out without overflow (the sanitizer build stops at the first), the cells show them cut
// at their range, and the watch goes on showing what comes next.
TEST_F(WatchCells, MutatedBroadcastsOfWildPricesNeverTakeTheWatchDown) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t a = contracts[0], b = contracts[1];
    AddSelected(watch, {a, b}, 0);
    Quote wild;
    wild.last = INT32_MAX, wild.close = INT32_MIN, wild.high = INT32_MAX, wild.low = INT32_MIN;
    wild.buyPrice = INT32_MAX, wild.buyQty = INT32_MAX, wild.sellPrice = INT32_MIN, wild.sellQty = -1;
    wild.volume = INT32_MAX, wild.oi = INT32_MIN, wild.indicator = 0xC0;
    // The whole wild picture first: the change of the largest last against the smallest close.
    Broadcast(kStreamCO, Mbp7208(a, 1, wild));
    ASSERT_TRUE(Shows(watch, 0, 24, "21474836.47")) << Cell(watch, 0, 24);
    EXPECT_EQ(Cell(watch, 0, 15), "21474836.47");
    Quote low = wild;
    low.last = INT32_MIN, low.close = INT32_MAX;
    Broadcast(kStreamCO, Quote7200(b, 1, low));
    ASSERT_TRUE(Shows(watch, 1, 24, "-21474836.48")) << Cell(watch, 1, 24);

    const robust::Field count{40, 2, true}, headerLength{38, 2, true};
    const robust::Field last{42 + 12, 4, true}, close{42 + 198, 4, true}, quoteLast{40 + 12, 4, true},
        quoteClose{40 + 374, 4, true};
    const struct {
        Bytes seed;
        std::vector<robust::Field> fields;
    } seeds[] = {
        {Mbp7208(a, 1, wild), {count, headerLength, last, close}},
        {Mbp7208(b, 1, low), {count, last, close}},
        {Quote7200(a, 1, wild), {headerLength, quoteLast, quoteClose}},
        {MarketWatch7201(b, wild), {count, headerLength, {42 + 22, 4, true}}},
    };
    std::mt19937 rng(68);
    int sent = 0;
    for (const auto& s : seeds) {
        robust::ForEachMutation(s.seed, s.fields, rng, 150, [&](const Bytes& m) {
            if (m.empty()) return;
            if (feed.Post(kStreamCO, m)) ++sent;
            platform::PumpMessages();
        });
    }
    EXPECT_GT(sent, 1000);
    // Still watching: an ordinary picture shows.
    Quote plain;
    plain.last = 12345, plain.close = 12000, plain.buyPrice = 12340, plain.buyQty = 50;
    Broadcast(kStreamCO, Mbp7208(a, 1, plain));
    EXPECT_TRUE(Shows(watch, 0, 15, "123.45")) << Cell(watch, 0, 15);
    EXPECT_TRUE(Shows(watch, 0, 24, "3.45")) << Cell(watch, 0, 24);
}

// ---- refresh requests ----

TEST_F(WatchCells, RowsAddedWithinTheIntervalSendOneRequestAndTheAnswerFillsTheRowAndTheSnapshot) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t a = contracts[0], b = contracts[1];
    host.ClearReceived();
    // The host answers each refresh request (CO form: token at 40, kind at 44) from its state.
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        if (f.Code() != 1130 || f.body.size() != 46) return;
        const auto token = static_cast<int32_t>(ReadBE32(f.body.data() + 40));
        const auto kind = static_cast<int16_t>(ReadBE16(f.body.data() + 44));
        h.Reply(f, testhost::BuildRefreshAnswer(h.MarketData(token, kind)));
    });
    // The host's state of the contract: orders resting on both sides of its book (whole lots of
    // 50, or the host refuses them), its last trade and open interest.
    for (const auto& [side, price, volume] : {std::tuple{1, 9990, 50}, std::tuple{2, 10000, 100}}) {
        testhost::OrderSpec order;
        order.token = a;
        order.side = static_cast<int16_t>(side);
        order.volume = volume;
        order.price = price;
        order.userId = 7;
        order.brokerId = "M0002";
        ASSERT_GT(host.PlaceOrder(order), 0.0) << side;
    }
    host.EditMarketData(a, 1, [](testhost::TokenMarketData& d) {
        d.lastPrice = 9995;
        d.close = 9900;
        d.openInterest = 880;
    });
    ASSERT_EQ(host.MarketData(a).buy[0].price, 9990);
    AddSelected(watch, {a, b}, 0);
    ASSERT_TRUE(Shows(watch, 0, 11, "99.90"));
    // One request for the first row only: the throttle's gate was closed for the second.
    const std::vector<Bytes> requests = RefreshRequests(host);
    ASSERT_EQ(requests.size(), 1u);
    const Bytes& r = requests[0];
    ASSERT_EQ(r.size(), 46u);
    EXPECT_EQ(ReadBE16(r.data() + 10), 1130);
    EXPECT_EQ(ReadBE16(r.data() + 38), 46);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), a);
    EXPECT_EQ(ReadBE16(r.data() + 44), 1);
    EXPECT_FALSE(watch->IsRefreshGateOpen());
    // The answer, unmarked, every cell once.
    EXPECT_EQ(Cell(watch, 0, 9), "50");
    EXPECT_EQ(Cell(watch, 0, 12), "100.00");
    EXPECT_EQ(Cell(watch, 0, 14), "100");
    EXPECT_EQ(Cell(watch, 0, 15), "99.95");
    EXPECT_EQ(Cell(watch, 0, 22), "+");
    EXPECT_EQ(Cell(watch, 0, 8), " ");
    EXPECT_EQ(ShownEntry(watch, 0, 11), -1);
    // The second row keeps its primed values.
    EXPECT_EQ(Cell(watch, 1, 8), "?");
    EXPECT_EQ(Cell(watch, 1, 11), "0.00");
    // The store window keeps the answer as the token's snapshot.
    ldb_watch_info snap{};
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_pDB->GetTokenMarketRecord(a, 1, 0, &snap, 1) == LDB_OK; }));
    int32_t buyPrice = 0;
    std::memcpy(&buyPrice, reinterpret_cast<const uint8_t*>(&snap) + 52, sizeof buyPrice);
    EXPECT_EQ(buyPrice, 9990);

    // Timer 1800 opens the gate: the next row asks.
    ::SendMessage(watch->GetSafeHwnd(), WM_TIMER, CMarketWatch::kRefreshTimer, 0);
    EXPECT_TRUE(watch->IsRefreshGateOpen());
    AddSelected(watch, {contracts[2]}, 2);
    ASSERT_TRUE(PumpUntil([&] { return RefreshRequests(host).size() == 2; }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(RefreshRequests(host)[1].data() + 40)), contracts[2]);
}

TEST_F(WatchCells, ACmRowsRequestCarriesASixteenBitToken) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t cm = underlyings[0];
    // The underlying's row as the reload from the store fills it (the security list adds contracts).
    ldb_security_info security{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(cm, &security), 0);
    watch->FillContractRow(watch->RowAtPosition(0), security);
    ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(0), kMwAttrToken), cm);
    // The CM market is not logged on here: its requests go to a stand-in of its channel window.
    CFakeChannelWnd channelCM{0, false};
    CWnd* previous = gApp.GetChannelWindow(0);
    gApp.SetChannelWindow(0, &channelCM);
    watch->RequestRowRefresh(watch->RowAtPosition(0));
    platform::PumpMessages();
    gApp.SetChannelWindow(0, previous);
    ASSERT_EQ(channelCM.received.size(), 1u);
    const RecordedMsg& m = channelCM.received[0];
    EXPECT_EQ(m.msg, WM_SEND_TO_HOST);
    ASSERT_EQ(m.data.size(), 44u);
    HOST_MSG_HEADER header{};
    std::memcpy(&header, m.data.data(), sizeof header);
    EXPECT_EQ(header.nTransactionCode, 1130);  // host order: the channel turns it
    EXPECT_EQ(header.nMessageLength, 44);
    const auto* body = reinterpret_cast<const uint8_t*>(m.data.data()) + 40;
    EXPECT_EQ(ReadBE16(body), cm);
    EXPECT_EQ(ReadBE16(body + 2), 1);
}

TEST_F(WatchCells, AFailedStartOfTheThrottleTimerDoesNotStopLaterRequests) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    // No system-information answer: the interval is the session's reset value, which no timer takes.
    gApp.m_MarketSession[1].m_nRefreshInterval = -1;
    host.ClearReceived();
    platform::ClearMessageBoxRecords();
    AddSelected(watch, {contracts[0]}, 0);
    AddSelected(watch, {contracts[1]}, 1);
    ASSERT_TRUE(PumpUntil([&] { return RefreshRequests(host).size() == 2; }));
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(RefreshRequests(host)[1].data() + 40)), contracts[1]);
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(CMarketWatch::kRefreshTimerStartFailed)), 2);
}

// ---- the cell rules ----

TEST_F(WatchCells, AnOrderRestingAtTheHostRaisesTheBuyCellsInEveryWatchOfTheToken) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    AddSelected(other, {contracts[1], t}, 0);
    host.SetMarketDataFeed(true);
    testhost::OrderSpec order;
    order.token = t;
    order.side = 1;
    order.volume = 100;
    order.price = 9990;
    order.userId = 7;
    order.brokerId = "M0002";
    host.PlaceOrder(order);
    ASSERT_TRUE(Shows(watch, 0, 11, "99.90"));
    ASSERT_TRUE(Shows(other, 1, 11, "99.90"));
    for (auto [w, position] : {std::pair{watch, 0}, std::pair{other, 1}}) {
        EXPECT_EQ(Cell(w, position, 9), "100");
        EXPECT_EQ(ShownEntry(w, position, 11), 0);
        EXPECT_EQ(ShownEntry(w, position, 9), 0);
    }
    EXPECT_EQ(Cell(other, 0, 11), "0.00");
}

TEST_F(WatchCells, TheCellRulesFromRawBroadcasts) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    ASSERT_EQ(Cell(watch, 0, 8), "?");  // primed from the local database
    // The dealer's selection lies elsewhere, so that only the changes mark row 0.
    grid->SelectRow(watch->RowAtPosition(5), 1);
    Tick(watch, 3);

    struct Expect {
        int column;
        const char* text;
        int entry;  // shown while marked; -1 not marked
    };
    struct Step {
        const char* what;
        Bytes msg;
        std::vector<Expect> cells;
    };
    Quote q;
    q.buyQty = 100, q.buyPrice = 1000, q.sellQty = 200, q.sellPrice = 1010, q.last = 1005, q.indicator = 0x80, q.oi = 50;
    Quote qtyOnly = q;
    qtyOnly.buyQty = 150;
    Quote buyFalls = qtyOnly;
    buyFalls.buyPrice = 990;
    Quote sellFalls = buyFalls;
    sellFalls.sellPrice = 1000, sellFalls.indicator = 0x40;
    Quote sellGone = sellFalls;
    sellGone.sellPrice = 0;
    Quote sellBack = sellGone;
    sellBack.sellPrice = 1020;
    Quote sellRises = sellBack;
    sellRises.sellPrice = 1030;
    Quote depth = sellRises;
    depth.sellPrice = 0, depth.volume = 700, depth.close = 1000, depth.high = 1100, depth.low = 900;
    depth.indicator = 0;
    Quote special = depth;
    special.buyPrice = 1, special.sellPrice = 2, special.last = 1200, special.volume = 800, special.high = 1300;
    Quote noClose = special;
    noClose.close = 0, noClose.last = 1210;
    const int32_t underlying = grid->GetRowData(watch->RowAtPosition(0), kMwAttrSecond);
    ASSERT_TRUE(underlying >= 1 && underlying <= 1000) << underlying;
    const std::vector<Step> steps = {
        {"7201: a first quote rises everywhere",
         MarketWatch7201(t, q),
         {{11, "10.00", 0}, {9, "100", 0}, {12, "10.10", 0}, {14, "200", 0}, {15, "10.05", 0}, {22, "+", -1},
          {8, " ", -1}, {25, "50", -1}}},
        {"only the buy quantity: the price cell is left alone",
         MarketWatch7201(t, qtyOnly),
         {{9, "150", 0}, {11, "10.00", -1}, {15, "10.05", -1}}},
        {"only the buy price: the unchanged quantity is rewritten in the price's entry",
         MarketWatch7201(t, buyFalls),
         {{11, "9.90", 1}, {9, "150", 1}}},
        {"a falling sell price takes the up entry", MarketWatch7201(t, sellFalls), {{12, "10.00", 0}, {22, "-", -1}}},
        {"a sell price gone to 0 takes the down entry", MarketWatch7201(t, sellGone), {{12, "0.00", 1}}},
        {"a sell price back from 0 takes the up entry", MarketWatch7201(t, sellBack), {{12, "10.20", 0}}},
        {"a rising sell price takes the down entry", MarketWatch7201(t, sellRises), {{12, "10.30", 1}}},
        {"7208: a sell price gone to 0 takes the up entry",
         Mbp7208(t, 1, depth),
         {{12, "0.00", 0}, {21, "700", -1}, {27, "11.00", 0}, {28, "9.00", 0}, {22, " ", -1}, {23, "0.50", -1},
          {24, "0.05", -1}}},
        {"7200 of book 2 keeps the quotes but moves the rest",
         Quote7200(t, 2, special),
         {{21, "800", -1}, {11, "9.90", -1}, {12, "0.00", -1}, {15, "10.05", -1}, {27, "13.00", 0}, {23, "20.00", -1},
          {24, "2.00", -1}}},
        {"7200 with no close price", Quote7200(t, 1, noClose), {{15, "12.10", 0}, {23, "*", -1}, {24, "12.10", -1}}},
        {"7130: the underlying's open interest", OpenInterest7130(underlying, 500), {{26, "500", -1}}},
        {"7130: and its fall", OpenInterest7130(underlying, 300), {{26, "300", -1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Broadcast(kStreamCO, step.msg);
        // The step's first expectation shows once the watch applied it.
        ASSERT_TRUE(Shows(watch, 0, step.cells[0].column, step.cells[0].text))
            << Cell(watch, 0, step.cells[0].column);
        for (const Expect& e : step.cells) {
            EXPECT_EQ(Cell(watch, 0, e.column), e.text) << "column " << e.column;
            EXPECT_EQ(ShownEntry(watch, 0, e.column), e.entry) << "column " << e.column;
        }
        Tick(watch, 3);
    }
}

// The rules compare a quote with what each cell shows, also when another writer than the quotes
// (here the host's refresh answer) changed the cells since the last quote.
TEST_F(WatchCells, AQuoteAfterARefreshAnswerComparesWithWhatTheAnswerWrote) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    grid->SelectRow(watch->RowAtPosition(5), 1);
    Quote q;
    q.buyQty = 100, q.buyPrice = 1000, q.sellQty = 200, q.sellPrice = 1010, q.last = 1005, q.indicator = 0x80, q.oi = 50;
    Broadcast(kStreamCO, MarketWatch7201(t, q));
    ASSERT_TRUE(Shows(watch, 0, 15, "10.05"));
    Tick(watch, 3);
    testhost::TokenMarketData d;
    d.token = t;
    d.buy[0] = {300, 2000, 1};
    d.sell[0] = {400, 2010, 1};
    d.lastPrice = 2005;
    ASSERT_TRUE(host.SendHostMessage(testhost::BuildRefreshAnswer(d)));
    ASSERT_TRUE(Shows(watch, 0, 15, "20.05"));
    ASSERT_EQ(Cell(watch, 0, 11), "20.00");
    Tick(watch, 3);
    // The same quote again: every cell it covers shows another value now, and goes back.
    Broadcast(kStreamCO, MarketWatch7201(t, q));
    ASSERT_TRUE(Shows(watch, 0, 15, "10.05")) << Cell(watch, 0, 15);
    const struct {
        int column;
        const char* text;
        int entry;
    } expected[] = {{11, "10.00", 1}, {9, "100", 1}, {12, "10.10", 0}, {14, "200", 0}, {15, "10.05", 1}};
    for (const auto& e : expected) {
        EXPECT_EQ(Cell(watch, 0, e.column), e.text) << "column " << e.column;
        EXPECT_EQ(ShownEntry(watch, 0, e.column), e.entry) << "column " << e.column;
    }
}

TEST_F(WatchCells, StatusNotesFromTheRefreshAnswerAndTheNextDeliveryClearsThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    const int row = watch->RowAtPosition(0);
    struct Case {
        int status;
        const char* note;
    };
    for (const Case& c : {Case{3, "SUSPENDED"}, Case{2, nullptr}, Case{3, "SUSPENDED"}}) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(host.SendHostMessage(StatusAnswer1131(t, static_cast<int16_t>(c.status))));
        ASSERT_TRUE(PumpUntil([&] { return ((grid->GetRowData(row, kMwAttrKind) >> 4) & 0xF) == c.status; }));
        if (c.note != nullptr) {
            EXPECT_EQ(grid->GetRowSpanColumn(row), 9);
            EXPECT_EQ(Cell(watch, 0, 9), c.note);
            EXPECT_GT(ShownTextPixels(grid, row, 9), 20) << "the note is drawn where nobody sees it";
        } else {
            EXPECT_EQ(grid->GetRowSpanColumn(row), -1);
        }
    }
    // A live update removes the note first, its text with it, also when the buy side it covered
    // does not change.
    Quote q;
    q.sellPrice = 500, q.sellQty = 5;
    Broadcast(kStreamCO, MarketWatch7201(t, q));
    ASSERT_TRUE(Shows(watch, 0, 12, "5.00"));
    EXPECT_NE(grid->GetRowSpanColumn(row), 9);
    EXPECT_EQ(Cell(watch, 0, 9), "");
    q.buyPrice = 490, q.buyQty = 7;
    Broadcast(kStreamCO, MarketWatch7201(t, q));
    ASSERT_TRUE(Shows(watch, 0, 9, "7"));
}

TEST_F(WatchCells, AnOddLotQuoteLeavesARegularAndASpreadRowOfItsTokenAlone) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    // The market's first spread: t's future against the next expiry's, as the spread page hands
    // it over, below a row of t itself.
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    ASSERT_FALSE(market.spreads.empty());
    const int32_t t = market.spreads[0].first;
    AddSelected(watch, {t}, 0);
    const TOKEN_ITEM_SPD_DATA item{t, market.spreads[0].second, 1};
    grid->SelectRow(watch->RowAtPosition(1), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &item, 1));
    platform::PumpMessages();
    const int spread = watch->RowAtPosition(1);
    ASSERT_EQ(watch->GetRowKind(spread), 5);
    ASSERT_EQ(grid->GetRowData(spread, kMwAttrToken), t);
    const std::string before = Cell(watch, 1, 11);
    const std::string beforeVolume = Cell(watch, 1, 9);
    Quote q;
    q.buyPrice = 4321, q.buyQty = 9, q.sellPrice = 4400, q.sellQty = 3, q.last = 4350;
    Broadcast(kStreamCO, Quote7200(t, 5, q));
    // Book 1 after it shows where a quote lands, and that the book-5 one went nowhere.
    Quote regular = q;
    regular.buyPrice = 1111;
    Broadcast(kStreamCO, Quote7200(t, 1, regular));
    ASSERT_TRUE(Shows(watch, 0, 11, "11.11"));
    EXPECT_EQ(Cell(watch, 1, 11), before);
    EXPECT_EQ(Cell(watch, 1, 9), beforeVolume);
}

// ---- highlighting ----

TEST_F(WatchCells, MarksFadeAtTheThirdTickAndTheSelectedRowsFirstCellsDoNot) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    grid->SelectRow(watch->RowAtPosition(0), 1);
    Tick(watch, 3);
    Quote q;
    q.buyPrice = 2500, q.buyQty = 10;
    Broadcast(kStreamCO, MarketWatch7201(t, q));
    ASSERT_TRUE(Shows(watch, 0, 11, "25.00"));
    const int row = watch->RowAtPosition(0);
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        Tick(watch);
        EXPECT_EQ(grid->IsItemMarked(row, 11), tick < 3 ? 1 : 0);
        EXPECT_EQ(grid->IsItemMarked(row, 9), tick < 3 ? 1 : 0);
    }
    Tick(watch, 5);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(grid->IsItemMarked(row, column), 1) << column;
    EXPECT_EQ(grid->IsItemMarked(row, 6), 0);
}

TEST_F(WatchCells, ABurstOfTenThousandQuotesLeavesTheRowWithTheLastQuotesValues) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    AddSelected(other, {contracts[1], t}, 0);
    // Every fourth quote a market-watch message (quotes and open interest), the others market-by-
    // price pictures (quotes, volume, high and low); the prices move up and down across the burst.
    // The pictures reach thread 5 through the UI helper, the market-watch messages straight from
    // the channel, so the two take turns in no fixed order: a market-watch message repeats the
    // picture before it, and the row's end state is the same either way.
    constexpr int kQuotes = 10000;
    constexpr int kPerDatagram = 8;
    const auto quoteOf = [](int i) {
        Quote q;
        q.buyPrice = 5000 + (i * 37) % 400 * 5, q.buyQty = 10 + i % 91;
        q.sellPrice = q.buyPrice + 5 + i % 3 * 5, q.sellQty = 20 + i % 53;
        q.last = q.buyPrice + 5, q.volume = 1000 + i, q.close = 5000;
        q.high = 7000 + i % 17, q.low = 4000 - i % 13, q.oi = 300 + i;
        q.indicator = i % 2 == 0 ? 0x80 : 0x40;
        return q;
    };
    const auto isMarketWatch = [](int i) { return i % 4 == 3; };
    std::vector<Bytes> datagrams;
    for (int i = 0; i < kQuotes; i += kPerDatagram) {
        std::vector<Bytes> msgs;
        for (int k = i; k < i + kPerDatagram; ++k)
            if (isMarketWatch(k)) {
                Quote repeated = quoteOf(k - 1);
                repeated.oi = quoteOf(k).oi;
                msgs.push_back(MarketWatch7201(t, repeated));
            } else {
                msgs.push_back(Mbp7208(t, 1, quoteOf(k)));
            }
        datagrams.push_back(testhost::BuildDatagram(kStreamCO, msgs, true));
    }
    // Sent 32 datagrams at a time, as much as the channel's receive buffer surely holds; the
    // watches' and the store's deliveries pile up meanwhile and are taken as bursts.
    const int routedBefore = feed.Routed();
    const int setsBefore = CMWResultSet::LiveCount();
    for (size_t at = 0; at < datagrams.size(); at += 32) {
        for (size_t d = at; d < std::min(datagrams.size(), at + 32); ++d) ASSERT_TRUE(host.SendDatagram(datagrams[d]));
        const int expected = routedBefore + static_cast<int>(std::min(datagrams.size(), at + 32)) * kPerDatagram;
        // A loaded machine can take long over a burst of 256 quotes under a sanitizer: the bound is
        // only against a hang.
        ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= expected; }, 120000)) << feed.Routed() - routedBefore;
    }
    const Quote last = quoteOf(kQuotes - 2), lastPicture = last;
    const int32_t lastOi = quoteOf(kQuotes - 1).oi;
    ASSERT_TRUE(isMarketWatch(kQuotes - 1) && !isMarketWatch(kQuotes - 2));
    const auto price = [](int32_t hundredths) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
        return std::string(text);
    };
    const std::vector<std::pair<int, std::string>> expected = {
        {11, price(last.buyPrice)},          {9, std::to_string(last.buyQty)},
        {12, price(last.sellPrice)},         {14, std::to_string(last.sellQty)},
        {15, price(last.last)},              {22, "+"},
        {25, std::to_string(lastOi)},        {21, std::to_string(lastPicture.volume)},
        {27, price(lastPicture.high)},       {28, price(lastPicture.low)},
        {24, price(lastPicture.last - lastPicture.close)},
    };
    for (const auto& [w, position] : {std::pair{watch, 0}, std::pair{other, 1}}) {
        SCOPED_TRACE(w == watch ? "first watch" : "second watch");
        ASSERT_TRUE(Shows(w, position, 21, std::to_string(lastPicture.volume), 120000)) << Cell(w, position, 21);
        ASSERT_TRUE(Shows(w, position, 25, std::to_string(lastOi), 120000)) << Cell(w, position, 25);
        for (const auto& [column, text] : expected) EXPECT_EQ(Cell(w, position, column), text) << "column " << column;
    }
    // The store keeps the last open interest.
    ldb_openinterest_info stored{};
    EXPECT_TRUE(PumpUntil([&] { return gApp.m_pDB->GetOpenInterestRecord(t, &stored) == 0 && stored.lOpenInterest == lastOi; }, 120000))
        << stored.lOpenInterest;
    // Every delivery taken with a burst was released.
    EXPECT_TRUE(PumpUntil([&] { return CMWResultSet::LiveCount() <= setsBefore; }, 120000)) << CMWResultSet::LiveCount();
}

TEST_F(WatchCells, AQuoteWithoutATradeInTheSameBurstLeavesTheEarlierQuotesPercentageShown) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    Quote traded;
    traded.buyPrice = 1090, traded.buyQty = 5, traded.sellPrice = 1110, traded.sellQty = 6;
    traded.last = 1100, traded.close = 1000, traded.volume = 50, traded.high = 1100, traded.low = 1000;
    Quote untraded = traded;
    untraded.last = 0, untraded.buyQty = 7;
    // One datagram: the two pictures reach the watch as one burst. The second leaves the
    // percentage alone, so the first is not left out for it.
    const int routed = feed.Routed();
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(kStreamCO, {Mbp7208(t, 1, traded), Mbp7208(t, 1, untraded)}, true)));
    ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= routed + 2; }));
    ASSERT_TRUE(Shows(watch, 0, 9, "7"));
    EXPECT_EQ(Cell(watch, 0, 23), "10.00");
    EXPECT_EQ(Cell(watch, 0, 15), "0.00");
    EXPECT_EQ(Cell(watch, 0, 24), "");
}

TEST_F(WatchCells, MarketByPriceReachesEveryWatchOfTheTokenAndAHiddenPanePaintsAtItsNextTick) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t t = contracts[0];
    AddSelected(watch, {t}, 0);
    AddSelected(other, {contracts[1], t}, 0);
    CMDIChild* frame = watch->GetFrame();
    ASSERT_EQ(frame, other->GetFrame());
    CMarketWatch* shown = dynamic_cast<CMarketWatch*>(frame->GetTabView(frame->GetSelectedTab()));
    ASSERT_TRUE(shown == watch || shown == other);
    CMarketWatch* hidden = shown == watch ? other : watch;
    Quote q;
    q.buyPrice = 3300, q.buyQty = 12, q.sellPrice = 3400, q.sellQty = 8, q.last = 3350, q.close = 3000;
    Broadcast(kStreamCO, Mbp7208(t, 1, q));
    ASSERT_TRUE(Shows(watch, 0, 11, "33.00"));
    ASSERT_TRUE(Shows(other, 1, 11, "33.00"));
    EXPECT_EQ(ShownEntry(other, 1, 11), 0);
    EXPECT_EQ(Cell(other, 1, 9), "12");
    EXPECT_EQ(Cell(other, 0, 11), "0.00");
    // The shown pane painted its cells; the hidden one keeps them queued until its tick.
    EXPECT_EQ(shown->GetGrid()->GetBatchPaint(), 0);
    EXPECT_EQ(hidden->GetGrid()->GetBatchPaint(), 1);
    Tick(hidden);
    EXPECT_EQ(hidden->GetGrid()->GetBatchPaint(), 0);
}

// ---- underlying values, analytics and yields ----

namespace {

// The display position of the token's row in the watch, -1 when it shows none.
int PositionOf(CMarketWatch* w, int32_t token) {
    for (int p = 0; p < CMarketWatch::kMaxRows; ++p) {
        const int row = w->RowAtPosition(p);
        if (row < 0) return -1;
        if (w->GetGrid()->GetRowData(row, kMwAttrToken) == token) return p;
    }
    return -1;
}

void WatchCells::ShowFutureAndOptions(FutureAndOptions* shown) {
    FutureAndOptions& s = *shown;
    s.future = contracts[0], s.call = contracts[1], s.put = contracts[2];
    AddSelected(watch, {s.future, s.call, s.put}, 0);
    s.f = PositionOf(watch, s.future), s.c = PositionOf(watch, s.call), s.p = PositionOf(watch, s.put);
    ASSERT_EQ(Cell(watch, s.c, 4), "CE");
    ASSERT_EQ(Cell(watch, s.p, 4), "PE");
}

// The token of the derivatives contract of that instrument; 0 when the market has none.
int32_t ContractOf(const char* instrument) {
    std::vector<ldb_security_info> all;
    gApp.m_pDB->ReadAllSecurityRecords(all);
    for (const ldb_security_info& s : all)
        if (s.lToken > 1000 && std::strncmp(s.cInstrumentName, instrument, 6) == 0) return s.lToken;
    return 0;
}

testhost::IndexValue Index(int32_t token, int32_t value, int32_t close, const char* name = "INDEX") {
    testhost::IndexValue index;
    index.token = token;
    index.value = value;
    index.buy = value - 5;
    index.sell = value + 5;
    index.close = close;
    index.name = name;
    return index;
}

}  // namespace

TEST_F(WatchCells, OptionsAndFuturesFollowTheirUnderlyingsBroadcasts) {
    // Strikes from 100.00; the first expiry in 30 days, so the options have a volatility.
    spec.firstStrike = 10000;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    gApp.m_bImpVolatility = 1;
    gApp.m_bOptionGreeks = 1;
    FutureAndOptions shown;
    ASSERT_NO_FATAL_FAILURE(ShowFutureAndOptions(&shown));
    const int32_t future = shown.future, call = shown.call;
    const int f = shown.f, c = shown.c, p = shown.p;
    // The contracts' own prices and the underlying's last trade, which the analytics take.
    Quote own;
    own.last = 10100;
    Broadcast(kStreamCO, MarketWatch7201(future, own));
    own.last = 300;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 15, "3.00"));
    host.RecordTrade(1, 10000, 50);
    Tick(watch, 3);

    struct Case {
        int32_t value;
        const char* call;
        int callEntry;
        const char* put;
        int putEntry;
        const char* spread;  // the future's last price less the value
    };
    for (const Case& k : {Case{10005, "ITM", 0, "OTM", 1, "0.95"}, Case{9995, "OTM", 1, "ITM", 0, "1.05"},
                          Case{10000, "ATM", 3, "ATM", 3, "1.00"}}) {
        SCOPED_TRACE(k.value);
        ASSERT_TRUE(host.BroadcastIndex(Index(1, k.value, 9900)));
        ASSERT_TRUE(Shows(watch, f, 19, k.spread)) << Cell(watch, f, 19);
        ExpectMoneyness(c, k.call, k.callEntry, p, k.put, k.putEntry, f);
        Tick(watch, 3);
    }
    // A text already shown is not written again: no new mark.
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10000, 9900)));
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 9990, 9900)));
    ASSERT_TRUE(Shows(watch, f, 19, "1.10"));
    EXPECT_EQ(Cell(watch, c, 20), "OTM");
    Tick(watch, 3);
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 9980, 9900)));
    ASSERT_TRUE(Shows(watch, f, 19, "1.20"));
    EXPECT_EQ(ShownEntry(watch, c, 20), -1);
    // The underlying's broadcast carried its dependents' analytics: the call's volatility and
    // greeks, the future's cost of carry.
    const int callRow = watch->RowAtPosition(c);
    double iv = 0, delta = 0;
    grid->GetItemDouble(callRow, 30, &iv);
    grid->GetItemDouble(callRow, 31, &delta);
    EXPECT_GT(iv, 0.0);
    EXPECT_GT(delta, 0.0);
    EXPECT_LT(delta, 1.0);
    EXPECT_EQ(Cell(watch, c, 31).size(), Cell(watch, c, 31).find('.') + 5) << Cell(watch, c, 31);
    double carry = 0;
    grid->GetItemDouble(watch->RowAtPosition(f), 29, &carry);
    EXPECT_NE(carry, 0.0) << Cell(watch, f, 29);
    // The call's own broadcast at the same price: its analytics are the same to four decimals (two
    // for the volatility), so no cell is written again and none takes a new mark.
    Tick(watch, 3);
    std::vector<std::string> analytics;
    for (int column = 30; column <= 35; ++column) analytics.push_back(Cell(watch, c, column));
    own.last = 300;
    own.buyQty = 5;
    own.buyPrice = 290;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 11, "2.90"));
    for (int column = 30; column <= 35; ++column) {
        EXPECT_EQ(Cell(watch, c, column), analytics[static_cast<size_t>(column - 30)]) << column;
        EXPECT_EQ(ShownEntry(watch, c, column), -1) << column;
    }
    // The next logon shows the volatility and the carry the rows were saved with, before any
    // broadcast reaches them.
    const std::string shownIv = Cell(watch, c, 30), shownCarry = Cell(watch, f, 29);
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(Cell(watch, c, 30), shownIv);
    EXPECT_EQ(Cell(watch, f, 29), shownCarry);
    EXPECT_EQ(Cell(watch, c, 15), "3.00");
}

// A market picture that carries the underlying's record beside a contract the watch holds moves
// the options' money-ness against the underlying's last price; a row without a strike gets none.
TEST_F(WatchCells, TheUnderlyingsMarketPictureMovesItsOptionsMoneyness) {
    spec.firstStrike = 10000;
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    FutureAndOptions shown;
    ASSERT_NO_FATAL_FAILURE(ShowFutureAndOptions(&shown));
    const int32_t future = shown.future;
    const int f = shown.f, c = shown.c, p = shown.p;
    ASSERT_EQ(Cell(watch, c, 3), "100.00");
    struct Case {
        int32_t last;
        const char* call;
        int callEntry;
        const char* put;
        int putEntry;
    };
    int32_t futureLast = 10100;
    for (const Case& k : {Case{10005, "ITM", 0, "OTM", 1}, Case{9995, "OTM", 1, "ITM", 0}, Case{10000, "ATM", 3, "ATM", 3}}) {
        SCOPED_TRACE(k.last);
        testhost::TokenMarketData underlying, held;
        underlying.token = 1;
        underlying.lastPrice = k.last;
        underlying.volume = 10;
        held.token = future;
        held.lastPrice = ++futureLast;
        held.volume = 10;
        Broadcast(kStreamCO, testhost::BuildMarketByPrice({underlying, held}, testhost::FeedLayout::CO, 0));
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", futureLast / 100.0);
        ASSERT_TRUE(Shows(watch, f, 15, shown));
        ExpectMoneyness(c, k.call, k.callEntry, p, k.put, k.putEntry, f);
        Tick(watch, 3);
    }
}

// The cost of carry of one futures price, from the future's own broadcast, is cut to two decimals;
// the same value from the underlying's broadcast is printed rounded. Over a run of prices the two
// cells differ by 0.01 exactly where the third decimal is 5 or more, and by nothing otherwise.
TEST_F(WatchCells, TheCostOfCarryIsCutOnTheFuturesRoadAndRoundedOnTheUnderlyings) {
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t future = contracts[0];
    AddSelected(watch, {future}, 0);
    ASSERT_EQ(Cell(watch, 0, 4), "");
    // The underlying trades: thread 5 takes its price for the carry.
    host.RecordTrade(1, 10000, 50);
    ASSERT_TRUE(PumpUntil([&] {
        int32_t last = 0;
        OnHandler([&](const CMktWatchThrdHndlr& h) {
            if (const MW_SUBSCRIPTION* s = h.FindSubscription(1, 1)) last = s->lLastPrice;
        });
        return last == 10000;
    }));
    const auto carry = [&] {
        double v = 0;
        grid->GetItemDouble(watch->RowAtPosition(0), 29, &v);
        return static_cast<long>(std::lround(v * 100));
    };
    int differ = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Quote own;
        own.last = 10100 + 7 * i;
        Broadcast(kStreamCO, MarketWatch7201(future, own));
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", own.last / 100.0);
        ASSERT_TRUE(Shows(watch, 0, 15, shown));
        const long cut = carry();
        ASSERT_GT(cut, 0) << Cell(watch, 0, 29);
        // The index's own value plays no part: the carry is the future's against the underlying's trade.
        const std::string spreadBefore = Cell(watch, 0, 19);
        ASSERT_TRUE(host.BroadcastIndex(Index(1, 10000 + i, 9900)));
        ASSERT_TRUE(PumpUntil([&] { return Cell(watch, 0, 19) != spreadBefore; }));
        const long rounded = carry();
        EXPECT_TRUE(rounded == cut || rounded == cut + 1) << cut << " " << rounded;
        if (rounded != cut) ++differ;
    }
    // About half the prices have a third decimal of 5 or more; none would show with one rule alone.
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, 12);
}

// Pictures that carry the underlying (no price in its asset record) beside its future and options:
// each contract's analytics are worked out against the underlying's price of the picture. Thread 5
// leaves an underlying picture's dependents' analytics to a later picture of it in the same burst,
// but still takes its price: the cells after a burst are those the same pictures leave when they
// come one datagram at a time.
TEST_F(WatchCells, ABurstOfTheUnderlyingsPicturesLeavesTheAnalyticsThatThePicturesOneAtATimeLeave) {
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    spec.firstStrike = 10000;
    WriteUserSetting("ImpVolatility", "1");
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    FutureAndOptions held;
    ASSERT_NO_FATAL_FAILURE(ShowFutureAndOptions(&held));
    const int32_t future = held.future, call = held.call, put = held.put;
    const int f = held.f, c = held.c, p = held.p;
    // A picture: the underlying at last, then the future and the options at their own prices.
    struct Step {
        int32_t underlying, future, call, put;
    };
    const auto records = [&](const Step& s) {
        std::vector<testhost::TokenMarketData> out(4);
        const int32_t tokens[] = {1, future, call, put}, prices[] = {s.underlying, s.future, s.call, s.put};
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].token = tokens[i];
            out[i].lastPrice = prices[i];
            out[i].volume = 10;
        }
        return out;
    };
    const auto picture = [&](const Step& s) { return testhost::BuildMarketByPrice(records(s), testhost::FeedLayout::CO, 0); };
    const auto shown = [&] { return std::vector<std::string>{Cell(watch, f, 29), Cell(watch, c, 30), Cell(watch, p, 30)}; };
    const auto text = [](const std::vector<std::string>& cells) { return cells[0] + " " + cells[1] + " " + cells[2]; };
    // The underlying moves alone (the contracts' prices stay), then the future's price alone.
    const std::vector<Step> steps = {
        {9900, 10150, 420, 310}, {10040, 10150, 420, 310}, {9975, 10150, 420, 310}, {9975, 10230, 420, 310}};
    std::vector<std::string> before = shown();
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        Broadcast(kStreamCO, picture(steps[i]));
        // The options follow the underlying; the cost of carry follows both prices.
        const bool underlyingMoved = i == 0 || steps[i].underlying != steps[i - 1].underlying;
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<std::string> now = shown();
            return now[0] != before[0] && (!underlyingMoved || (now[1] != before[1] && now[2] != before[2]));
        })) << text(shown());
        before = shown();
        for (const std::string& cell : before) EXPECT_GT(std::atof(cell.c_str()), 0.0) << cell;
    }
    const std::vector<std::string> oneAtATime = shown();
    // Other prices, then the same pictures sent together.
    Broadcast(kStreamCO, picture({10500, 10600, 380, 350}));
    ASSERT_TRUE(PumpUntil([&] { return shown()[0] != oneAtATime[0] && shown()[1] != oneAtATime[1]; })) << text(shown());
    // The second and third pictures' underlying records in one message (the contracts' prices are
    // the same in both); a message holds four records at most.
    std::vector<testhost::TokenMarketData> twoInOne = records(steps[2]), rest;
    twoInOne.insert(twoInOne.begin(), records(steps[1]).front());
    rest.push_back(twoInOne.back());
    twoInOne.pop_back();
    const auto message = [](const std::vector<testhost::TokenMarketData>& r) {
        return testhost::BuildMarketByPrice(r, testhost::FeedLayout::CO, 0);
    };
    // Two datagrams sent back to back: one would be longer than the terminal reads.
    const std::vector<Bytes> datagrams = {
        testhost::BuildDatagram(kStreamCO, {picture(steps[0]), message(twoInOne), message(rest)}, true),
        testhost::BuildDatagram(kStreamCO, {picture(steps[3])}, true)};
    const int routed = feed.Routed();
    for (const Bytes& d : datagrams) {
        ASSERT_LE(d.size(), 1024u);
        ASSERT_TRUE(host.SendDatagram(d));
    }
    ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= routed + 4; }));
    ASSERT_TRUE(PumpUntil([&] { return shown() == oneAtATime; })) << text(shown()) << " against " << text(oneAtATime);
    // And they stay so once a later broadcast of another contract has come through.
    Quote other;
    other.last = 10300;
    Broadcast(kStreamCO, MarketWatch7201(contracts[3], other));
    platform::PumpMessages();
    EXPECT_EQ(shown(), oneAtATime) << text(shown());
}

TEST_F(WatchCells, AnUnderlyingsOwnRowFollowsItsIndexBroadcast) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    // A contract on underlying 1 subscribes the watch to its index.
    AddSelected(watch, {contracts[0]}, 0);
    // The underlying's own row, from the asset list.
    grid->SelectRow(watch->RowAtPosition(1), 1);
    const int32_t asset = 1;
    ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), &asset, 1));
    platform::PumpMessages();
    ASSERT_EQ(Cell(watch, 1, 0), "ASSET");
    ASSERT_EQ(Cell(watch, 1, 8), "?");
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10015, 10000)));
    ASSERT_TRUE(Shows(watch, 1, 15, "100.15"));
    EXPECT_EQ(Cell(watch, 1, 11), "100.10");
    EXPECT_EQ(ShownEntry(watch, 1, 11), 0);
    EXPECT_EQ(Cell(watch, 1, 12), "100.20");
    EXPECT_EQ(ShownEntry(watch, 1, 12), 1);  // a sell price risen: the "down" entry
    EXPECT_EQ(Cell(watch, 1, 8), "");
    EXPECT_EQ(Cell(watch, 1, 23), "0.15");
    EXPECT_EQ(Cell(watch, 1, 24), "0.15");
    // An interest-rate underlying's row takes its value and changes, not the quotes.
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10050, 0, "UNDIRD")));
    ASSERT_TRUE(Shows(watch, 1, 15, "100.50"));
    EXPECT_EQ(Cell(watch, 1, 11), "100.10");
    EXPECT_EQ(Cell(watch, 1, 12), "100.20");
    EXPECT_EQ(Cell(watch, 1, 23), "*");
    EXPECT_EQ(Cell(watch, 1, 24), "100.50");
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10060, 10000, "UNDIRT")));
    ASSERT_TRUE(Shows(watch, 1, 15, "100.60"));
    EXPECT_EQ(Cell(watch, 1, 11), "100.10");
    EXPECT_EQ(Cell(watch, 1, 24), "0.60");
    // Another underlying's index leaves the row alone.
    ASSERT_TRUE(host.BroadcastIndex(Index(2, 20000, 10000)));
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10070, 10000, "UNDIRT")));
    ASSERT_TRUE(Shows(watch, 1, 15, "100.70"));
}

TEST_F(WatchCells, InterestRateFuturesShowTheirYields) {
    spec.rateAndAuctionContracts = true;
    spec.orderEntryContracts = true;
    // The price-to-yield table the logon loads from the database folder (a price, its yield).
    std::ofstream(root / "PriceYield.txt", std::ios::binary) << "95.00,4.8765\n94.90,4.9001\n";
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t irt = ContractOf("FUTIRT"), ird = ContractOf("FUTIRD"), irc = ContractOf("FUTIRC");
    ASSERT_TRUE(irt != 0 && ird != 0 && irc != 0);
    AddSelected(watch, {irt, ird, irc}, 0);
    const int t = PositionOf(watch, irt), d = PositionOf(watch, ird), c = PositionOf(watch, irc);
    const auto yieldOf = [](double quote) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4lf", CUtility::TBillQuoteToYield(quote));
        return std::string(text);
    };
    Quote q;
    q.buyQty = 1, q.buyPrice = 9490, q.sellQty = 1, q.sellPrice = 9510, q.last = 9500;
    // "FUTIRT": every yield from its quote, unmarked.
    Broadcast(kStreamCO, MarketWatch7201(irt, q));
    ASSERT_TRUE(Shows(watch, t, 16, "5.0772"));
    EXPECT_EQ(Cell(watch, t, 10), yieldOf(94.90));
    EXPECT_EQ(Cell(watch, t, 13), yieldOf(95.10));
    EXPECT_EQ(ShownEntry(watch, t, 16), -1);
    // "FUTIRC": only the LTP yield, from the result.
    const std::string buyYield = Cell(watch, c, 10), sellYield = Cell(watch, c, 13);
    Broadcast(kStreamCO, MarketWatch7201(irc, q));
    ASSERT_TRUE(Shows(watch, c, 15, "95.00"));
    // Thread 5's bond yield of the price, with four decimals (not the T-bill quote's).
    const std::string ltpYield = Cell(watch, c, 16);
    EXPECT_EQ(ltpYield.find('.') + 5, ltpYield.size()) << ltpYield;
    EXPECT_NE(ltpYield, yieldOf(95.00));
    EXPECT_EQ(Cell(watch, c, 10), buyYield);
    EXPECT_EQ(Cell(watch, c, 13), sellYield);
    // "FUTIRD": the yields of the prices the table holds; one it does not hold shows 0.
    Broadcast(kStreamCO, MarketWatch7201(ird, q));
    ASSERT_TRUE(Shows(watch, d, 15, "95.00"));
    EXPECT_EQ(Cell(watch, d, 16), "4.8765");
    EXPECT_EQ(Cell(watch, d, 10), "4.9001");
    EXPECT_EQ(Cell(watch, d, 13), "0.00");
    EXPECT_EQ(ShownEntry(watch, d, 16), -1);
}

// An asset that has yields (a bond's coupon data in its record) shows in its own row, at each index
// value, the yield of its bond at that price, settled the next working day: about the coupon at par.
TEST_F(WatchCells, AnInterestRateAssetsRowShowsItsBondsYieldAtTheIndexValue) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    ldb_asset_info asset{};
    ASSERT_EQ(gApp.m_pDB->ReadAssetInfo(2, &asset), 0);
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    asset.lIrfDate = today + (10 * 365 + 30) * 86400;
    asset.dIrfValue = 800.0;
    ASSERT_EQ(gApp.m_pDB->InitialiseAssetDB(asset, 1), 0);
    gApp.m_Utility.LoadIrfData();
    // Asset 1 has no yields: its row has none to show.
    grid->SelectRow(watch->RowAtPosition(0), 1);
    const int32_t assets[] = {1, 2};
    ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), assets, 2));
    platform::PumpMessages();
    ASSERT_EQ(Cell(watch, 1, 0), "ASSET");
    EXPECT_EQ(Cell(watch, 0, 16), "");
    EXPECT_EQ(Cell(watch, 1, 16), "0.00");
    ASSERT_EQ(Cell(watch, 0, 8), "?");
    ASSERT_EQ(Cell(watch, 1, 8), "?");
    ASSERT_TRUE(host.BroadcastIndex(Index(2, 10000, 10000)));
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10000, 10000)));
    // Each index value clears its row's '?'.
    ASSERT_TRUE(Shows(watch, 0, 8, ""));
    ASSERT_TRUE(Shows(watch, 1, 8, ""));
    EXPECT_EQ(Cell(watch, 1, 15), "100.00");
    EXPECT_NEAR(std::atof(Cell(watch, 1, 16).c_str()), 8.0, 0.05) << Cell(watch, 1, 16);
    EXPECT_EQ(Cell(watch, 0, 16), "");
    // Below par the yield is higher.
    ASSERT_TRUE(host.BroadcastIndex(Index(2, 9500, 10000)));
    ASSERT_TRUE(Shows(watch, 1, 15, "95.00"));
    EXPECT_GT(std::atof(Cell(watch, 1, 16).c_str()), 8.5) << Cell(watch, 1, 16);
}

// A coupon future delivers its bond on the next working day after its expiry: the yield is the
// bond's at that settlement, whatever today is. At par it is about the coupon, below par more.
TEST_F(WatchCells, ACouponFuturesYieldIsItsBondsAtTheFuturesSettlement) {
    spec.orderEntryContracts = true;
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int32_t irc = ContractOf("FUTIRC");
    ldb_security_info future{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(irc, &future), 0);
    // The asset's coupon data as the logon loads it: 8 % half-yearly, maturing ten years and a
    // month after the future expires.
    ldb_asset_info asset{};
    ASSERT_EQ(gApp.m_pDB->ReadAssetInfo(future.lAssetToken, &asset), 0);
    asset.lIrfDate = future.lExpiryDate + (10 * 365 + 30) * 86400;
    asset.dIrfValue = 800.0;
    ASSERT_EQ(gApp.m_pDB->InitialiseAssetDB(asset, 1), 0);
    gApp.m_Utility.LoadIrfData();
    AddSelected(watch, {irc}, 0);
    const auto yieldAt = [&](int32_t last) {
        Quote q;
        q.buyQty = 1, q.buyPrice = last - 25, q.sellQty = 1, q.sellPrice = last + 25, q.last = last;
        Broadcast(kStreamCO, MarketWatch7201(irc, q));
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", last / 100.0);
        EXPECT_TRUE(Shows(watch, 0, 15, shown));
        return std::atof(Cell(watch, 0, 16).c_str());
    };
    EXPECT_NEAR(yieldAt(10000), 8.0, 0.05);
    const double below = yieldAt(9500);
    EXPECT_GT(below, 8.5);
    EXPECT_LT(below, 9.0);
    // A bond that has matured by the settlement has no yield.
    asset.lIrfDate = future.lExpiryDate - 30 * 86400;
    ASSERT_EQ(gApp.m_pDB->InitialiseAssetDB(asset, 1), 0);
    gApp.m_Utility.LoadIrfData();
    EXPECT_EQ(yieldAt(9600), 0.0);
}

// A logon reloads the option flags on the interface thread while the market-watch thread reads
// them for every option broadcast: the next broadcast computes what they now ask for.
void WatchCells::ShowPricedCall(int* call) {
    spec.firstStrike = 10000;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    AddSelected(watch, {contracts[0], contracts[1]}, 0);
    *call = PositionOf(watch, contracts[1]);
    Quote own;
    own.last = 10100;
    Broadcast(kStreamCO, MarketWatch7201(contracts[0], own));
    own.last = 300;
    Broadcast(kStreamCO, MarketWatch7201(contracts[1], own));
    ASSERT_TRUE(Shows(watch, *call, 15, "3.00"));
    host.RecordTrade(1, 10000, 50);
}

TEST_F(WatchCells, OptionFlagsReloadedByALogonReachTheNextBroadcastsAnalytics) {
    // The dealer's settings have them off at this logon.
    WriteUserSetting("ImpVolatility", "0");
    WriteUserSetting("OptionGreeks", "0");
    int c = -1;
    ASSERT_NO_FATAL_FAILURE(ShowPricedCall(&c));
    ASSERT_EQ(gApp.m_bImpVolatility.load(), 0);
    Tick(watch, 3);
    const auto volatility = [&] {
        double iv = 0;
        grid->GetItemDouble(watch->RowAtPosition(c), 30, &iv);
        return iv;
    };
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 10005, 9900)));
    ASSERT_TRUE(PumpUntil([&] { return !Cell(watch, c, 20).empty(); }));
    EXPECT_EQ(volatility(), 0.0);  // none asked for

    // Another logon's settings load turns them on while the broadcasts flow.
    TurnAnalyticsOn();
    for (int32_t value : {9995, 10000, 10010}) ASSERT_TRUE(host.BroadcastIndex(Index(1, value, 9900)));
    EXPECT_TRUE(PumpUntil([&] { return volatility() > 0.0; })) << Cell(watch, c, 30);
}

// An analytics value that left the cells as they were (the option's same price again) is no memory
// of them: once another price moved them, the first one moves them back.
TEST_F(WatchCells, AnOptionsPriceBackAfterAnotherShowsItsAnalyticsAgain) {
    int c = -1;
    ASSERT_NO_FATAL_FAILURE(ShowPricedCall(&c));
    const int32_t call = contracts[1];
    Quote own;
    own.last = 300;
    // Implied volatility and the five greeks.
    const auto analytics = [&] {
        std::string all;
        for (int column = 30; column <= 35; ++column) all += Cell(watch, c, column) + "|";
        return all;
    };
    // The underlying's first value shown before the analytics are asked for, as at a logon.
    ASSERT_TRUE(host.BroadcastIndex(Index(1, 9995, 9900)));
    ASSERT_TRUE(PumpUntil([&] { return !Cell(watch, c, 20).empty(); }));
    TurnAnalyticsOn();
    // Past the strike (10000): "ITM", and the analytics worked out.
    for (int32_t value : {9995, 10000, 10010}) ASSERT_TRUE(host.BroadcastIndex(Index(1, value, 9900)));
    ASSERT_TRUE(PumpUntil([&] { return Cell(watch, c, 20) == "ITM" && Cell(watch, c, 30) != "0.00"; }))
        << Cell(watch, c, 20) << " " << analytics();
    // The option's own quotes: the analytics of its price, then the same price again (another
    // buy quantity shows it applied), another price, and the first one back.
    own.buyQty = 5;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 9, "5"));
    const std::string first = analytics();
    own.buyQty = 7;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 9, "7"));
    EXPECT_EQ(analytics(), first);
    own.last = 350;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 15, "3.50"));
    ASSERT_NE(analytics(), first);
    own.last = 300;
    Broadcast(kStreamCO, MarketWatch7201(call, own));
    ASSERT_TRUE(Shows(watch, c, 15, "3.00"));
    EXPECT_EQ(analytics(), first);
}
