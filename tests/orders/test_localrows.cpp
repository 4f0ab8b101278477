// The local order rows as the terminal writes them: dealer 25 logs on through the real logon
// window and main frame against the test host on loopback; the host's answers come over the real
// interactive channel to the message server's thread, whose dispatch hands them to the order
// helper and its local row store. The tests read the rows back from the local database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "messages/messagewindow.h"
#include "net/fomessage_fields.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/clock.h"
#include "platform/widgetwnd.h"
#include "session/windowtypes.h"
#include "testhost/orderbook.h"
#include "testhost/wirefields.h"
#include "tests/common/app_log.h"
#include "tests/common/full_disk.h"
#include "tests/common/pump_until.h"
#include "tests/common/sqlite_sync_counter.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/orders/outstanding_standin.h"
#include "tests/orders/spread_fixture.h"

using testhost::Bytes;

namespace {

// What a row says of its order's history.
struct RowState {
    int16_t kind = 0;
    int16_t latest = 0;
    std::string state;
    bool operator<(const RowState& o) const { return std::tie(kind, latest, state) < std::tie(o.kind, o.latest, o.state); }
    bool operator==(const RowState& o) const { return std::tie(kind, latest, state) == std::tie(o.kind, o.latest, o.state); }
};

void PrintTo(const RowState& r, std::ostream* os) { *os << "{kind " << r.kind << ", latest " << r.latest << ", \"" << r.state << "\"}"; }

// The rows of one order among every row of a table.
template <typename Row>
std::vector<Row> OfOrder(const std::vector<std::unique_ptr<Row>>& all, double number) {
    std::vector<Row> out;
    for (const auto& row : all)
        if (row->dOrderNumber == number) out.push_back(*row);
    return out;
}

std::vector<ldb_order_info> RowsOf(double number) {
    LdbOrderList all;
    gApp.m_pDB->GetOrderTradeInfo(all, 1);
    return OfOrder(all, number);
}

template <typename Row>
std::vector<RowState> StatesOf(const std::vector<Row>& rows) {
    std::vector<RowState> out;
    for (const Row& r : rows) out.push_back({r.iOrderTradeStatus, r.iLatestStatus, std::string(r.cActivity, strnlen(r.cActivity, 3))});
    std::sort(out.begin(), out.end());
    return out;
}

// The order's one latest row; none when it has none or two.
template <typename Row>
std::optional<Row> Latest(const std::vector<Row>& rows) {
    std::optional<Row> latest;
    for (const Row& r : rows)
        if (r.iLatestStatus == 1) {
            if (latest) return std::nullopt;
            latest = r;
        }
    return latest;
}

class LocalRowsTest : public orderstest::OrderAppFixture {
protected:
    // The member category the host's sign-on answer gives the dealer.
    virtual int16_t Category() const { return 1; }

    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        CMessageWindow::Register();
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        testhost::SignOnValues values;
        values.memberCategory = Category();
        host.SetSignOnValues(25, values);
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_EQ(gApp.m_MarketSession[1].m_nUserCategory, Category());
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
        ASSERT_NE(future.token, 0);
    }

    ORDER_INFO Order(int16_t side, const char* price) const {
        ORDER_INFO o = orderstest::NewClientOrder(future);
        o.iBuySell = side;
        Put(o.cPrice, price);
        return o;
    }
    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
    // The host's messages of a code, to whichever user (network order).
    std::vector<Bytes> HostMessages(int16_t code, int32_t user = 25) const {
        std::vector<Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == code && m.userId == user) out.push_back(m.msg);
        return out;
    }
    Bytes HostMessage(int16_t code, double number, int32_t user = 25) const {
        for (const Bytes& m : HostMessages(code, user))
            if (WireDouble(m.data(), 98) == number) return m;
        return {};
    }
    bool WaitForHostMessage(int16_t code, size_t n) const {
        return PumpUntil([&] { return HostMessages(code).size() >= n; });
    }
    // The dealer's order, confirmed by the host and its first row written; its number.
    double PlaceConfirmed(int16_t side, const char* price) {
        const size_t before = HostMessages(2073).size();
        ORDER_INFO o = Order(side, price);
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(WaitForHostMessage(2073, before + 1));
        const std::vector<Bytes> confirmed = HostMessages(2073);
        if (confirmed.size() <= before) return 0;
        const double number = WireDouble(confirmed.back().data(), 98);
        EXPECT_TRUE(PumpUntil([&] { return !RowsOf(number).empty(); }));
        return number;
    }
    // The dealer's buy at 100.00 against another member's resting sell of 50, confirmed and traded at
    // the host: the order's number (0 if any step failed).
    double PlaceFilled(testhost::OrderSpec* resting) {
        *resting = OtherMembersSell(50);
        if (host.PlaceOrder(*resting) == 0) return 0;
        const double number = PlaceConfirmed(1, "100.00");
        return number != 0 && WaitForHostMessage(2222, 1) ? number : 0;
    }
    // Another member's (user 7 of M0002) sell of the volume at 100.00, as the host's book holds it.
    testhost::OrderSpec OtherMembersSell(int32_t volume) const {
        testhost::OrderSpec resting;
        resting.token = future.token;
        resting.side = 2;
        resting.volume = volume;
        resting.price = 10000;
        resting.userId = 7;
        resting.brokerId = "M0002";
        return resting;
    }
    // The dealer buys 100 at 100.00 against another member's resting sell: the order's number and
    // the trade's fill number.
    std::pair<double, int32_t> DealerTrade() {
        const testhost::OrderSpec resting = OtherMembersSell(100);
        EXPECT_NE(host.PlaceOrder(resting), 0);
        const double bought = PlaceConfirmed(1, "100.00");
        EXPECT_TRUE(WaitForHostMessage(2222, 1));
        if (HostMessages(2222).empty()) return {bought, 0};
        return {bought, static_cast<int32_t>(ReadBE32(HostMessages(2222).back().data() + testhost::host_trade::kFillNumber))};
    }
    // A give-up message of the dealer's trade, as the host sends it.
    testhost::GiveUpSpec GiveUp(int16_t code, double orderNumber, int32_t fill, const char* participant) const {
        testhost::GiveUpSpec g;
        g.code = code;
        g.orderNumber = orderNumber;
        g.tradeNumber = fill;
        g.token = future.token;
        g.quantity = 100;
        g.price = 10000;
        g.brokerId = "M0009";
        g.side = 1;
        g.participant = participant;
        return g;
    }
    // The dealer's modification (action 3) or cancellation (4) of a confirmed order as the order
    // model sends it; waits for the host's answer.
    // lastModified: the order's time of change as fetched (0: the confirmation's).
    void ChangeFromTerminal(double number, int16_t side, const char* price, int16_t action, int16_t answer,
                            int32_t lastModified = 0, int32_t filledToday = 0) {
        const Bytes confirmed = HostMessage(2073, number);
        ASSERT_FALSE(confirmed.empty());
        ORDER_INFO fetched{};
        fetched.dOrderNumber = number;
        fetched.lEntryDateTime = static_cast<int32_t>(ReadBE32(confirmed.data() + 152));
        fetched.lLastModified = lastModified != 0 ? lastModified : static_cast<int32_t>(ReadBE32(confirmed.data() + 160));
        // The host refuses a change made from an older state of the order than its book's.
        fetched.lVolFilledToday = filledToday;
        std::strcpy(fetched.cBranchId, "1");
        std::strcpy(fetched.cTraderId, "25");
        ORDER_INFO change = Order(side, price);
        change.nAction = action;
        const size_t before = HostMessages(answer).size();
        ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&change, &fetched), 1);
        ASSERT_TRUE(WaitForHostMessage(answer, before + 1));
    }
    // An order of another dealer of the member (user 7), placed and answered on the host's side:
    // its answers are kept by the host, not sent. Its number.
    double OtherDealersOrder(int16_t code = 2000, double number = 0) {
        testhost::OrderSpec s;
        s.code = code;
        s.orderNumber = number;
        s.token = future.token;
        s.side = 2;
        s.volume = 100;
        s.price = 10500;
        s.userId = 7;
        s.brokerId = "M0001";
        return host.PlaceOrder(s);
    }
    // The host's answer of another dealer's order sent to the terminal, as a manager's terminal
    // receives the member's orders.
    void Forward(int16_t code, double number) {
        const Bytes m = HostMessage(code, number, 7);
        ASSERT_FALSE(m.empty()) << code;
        ASSERT_TRUE(host.SendHostMessage(m));
    }
    static bool Logged(const std::string& text) { return ApplicationLogText().find(text) != std::string::npos; }

    // Auction-book orders keep their rows in a table of their own.
    static std::vector<ldb_auction_order_info> AuctionRowsOf(double number) {
        LdbAuctionOrderList all;
        gApp.m_pDB->GetAuctionOrderTradeInfo(all, 1);
        return OfOrder(all, number);
    }
    ORDER_INFO AuctionOrder() const {
        ORDER_INFO o = Order(1, "99.00");
        o.iBookType = kBookAuction;
        o.cInitiatorFlag = 'C';
        std::strcpy(o.cAuctionNumber, "12");
        return o;
    }
    // The dealer's auction order, confirmed and its first row written; its number.
    double PlaceAuction() {
        ORDER_INFO o = AuctionOrder();
        const size_t before = HostMessages(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequestForBook7(&o), 1);
        EXPECT_TRUE(WaitForHostMessage(2073, before + 1));
        const double number = HostMessages(2073).size() > before ? WireDouble(HostMessages(2073).back().data(), 98) : 0;
        EXPECT_TRUE(PumpUntil([&] { return AuctionRowsOf(number).size() == 1; }));
        return number;
    }
    // The auction order's cancellation as the order model sends it; waits for the answer.
    void CancelAuction(double number, int16_t answer) {
        const Bytes confirmed = HostMessage(2073, number);
        ASSERT_FALSE(confirmed.empty());
        ORDER_INFO o = AuctionOrder();
        o.nAction = 4;
        o.dOrderNumber = number;
        o.lEntryDateTime = static_cast<int32_t>(ReadBE32(confirmed.data() + 152));
        o.lLastModified = static_cast<int32_t>(ReadBE32(confirmed.data() + 160));
        std::strcpy(o.cBranchId, "1");
        std::strcpy(o.cTraderId, "25");
        const size_t before = HostMessages(answer).size();
        ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequestForBook7(&o), 1);
        ASSERT_TRUE(WaitForHostMessage(answer, before + 1));
    }

    testhost::ContractLine future;
};

}  // namespace

// Each order answer of the host leaves its row, and the order exactly one latest row.
TEST_F(LocalRowsTest, EachOrderAnswerAddsItsRowAndLeavesOneLatestRow) {
    struct Case {
        const char* name;
        std::function<double()> act;  // the order's number
        std::vector<RowState> rows;
    };
    const std::vector<Case> cases = {
        {"confirmed", [&] { return PlaceConfirmed(1, "99.00"); }, {{1, 1, "  "}}},
        {"modified",
         [&] {
             const double n = PlaceConfirmed(1, "98.00");
             ChangeFromTerminal(n, 1, "97.50", 3, 2074);
             return n;
         },
         {{1, 0, "  "}, {2, 1, "OM"}}},
        {"cancelled",
         [&] {
             const double n = PlaceConfirmed(1, "98.00");
             ChangeFromTerminal(n, 1, "98.00", 4, 2075);
             return n;
         },
         {{1, 0, "  "}, {5, 1, "OC"}}},
        {"cancelled by the system",
         [&] {
             const double n = PlaceConfirmed(2, "120.00");
             EXPECT_TRUE(host.CancelBySystem(n, 16795));
             return n;
         },
         {{1, 0, "  "}, {5, 1, "OC"}}},
        // A refusal adds its row beside the order's latest one.
        {"modification refused",
         [&] {
             const double n = PlaceConfirmed(1, "96.00");
             host.ScriptOrderRefusal(2040, testhost::OrderRefusal{});
             ChangeFromTerminal(n, 1, "96.50", 3, 2042);
             return n;
         },
         {{1, 1, "  "}, {6, 0, ""}}},
        {"cancellation refused",
         [&] {
             const double n = PlaceConfirmed(1, "95.00");
             host.ScriptOrderRefusal(2070, testhost::OrderRefusal{});
             ChangeFromTerminal(n, 1, "95.00", 4, 2072);
             return n;
         },
         {{1, 1, "  "}, {6, 0, ""}}},
        // The notices copy the order's row.
        {"request rejected",
         [&] {
             const double n = PlaceConfirmed(1, "94.00");
             EXPECT_TRUE(host.SendOrderNotice(n, 2076));
             return n;
         },
         {{1, 0, "  "}, {6, 1, "  "}}},
        {"sent to the regular lot",
         [&] {
             const double n = PlaceConfirmed(2, "121.00");
             EXPECT_TRUE(host.SendOrderNotice(n, 2008));
             return n;
         },
         {{1, 0, "  "}, {1, 1, "  "}}},
        // 2231 of an order held locally with the error that closes it: the earlier row is refused too.
        {"2231 with 16677",
         [&] {
             const double n = PlaceConfirmed(1, "93.00");
             Bytes m = HostMessage(2073, n);
             WriteBE16(m.data() + 10, 2231);
             WriteBE16(m.data() + 12, 16677);
             EXPECT_TRUE(host.SendHostMessage(m));
             return n;
         },
         {{6, 0, "  "}, {6, 1, ""}}},
        // ... and of a modified order: the modification's row is superseded, not left beside it.
        {"2231 of a modified order",
         [&] {
             const double n = PlaceConfirmed(1, "92.50");
             ChangeFromTerminal(n, 1, "92.75", 3, 2074);
             EXPECT_TRUE(PumpUntil([&] { return RowsOf(n).size() == 2; }));
             Bytes m = HostMessage(2073, n);
             WriteBE16(m.data() + 10, 2231);
             WriteBE16(m.data() + 12, 16677);
             EXPECT_TRUE(host.SendHostMessage(m));
             return n;
         },
         {{1, 0, "  "}, {2, 0, "OM"}, {6, 1, ""}}},
        {"2231 of a new order",
         [&] {
             const size_t before = HostMessages(2231).size();
             host.ScriptOrderRefusal(2000, testhost::OrderRefusal{});
             ORDER_INFO o = Order(1, "92.00");
             EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
             EXPECT_TRUE(PumpUntil([&] { return HostMessages(2231).size() > before; }));
             return HostMessages(2231).empty() ? 0.0 : WireDouble(HostMessages(2231).back().data(), 98);
         },
         {{6, 1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double number = c.act();
        ASSERT_NE(number, 0);
        ASSERT_TRUE(PumpUntil([&] { return RowsOf(number).size() == c.rows.size(); })) << ::testing::PrintToString(StatesOf(RowsOf(number)));
        const std::vector<ldb_order_info> rows = RowsOf(number);
        EXPECT_EQ(StatesOf(rows), c.rows);
        EXPECT_TRUE(Latest(rows).has_value());
    }
}

// The fields a row takes from the session and from the order's earlier row.
TEST_F(LocalRowsTest, RowsCarryTheSessionAndTheEarlierRowWhereTheyCopyIt) {
    const CMarketSession& session = gApp.m_MarketSession[1];
    const double modified = PlaceConfirmed(1, "99.00");
    ASSERT_NE(modified, 0);
    ChangeFromTerminal(modified, 1, "99.50", 3, 2074);
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(modified).size() == 2; }));
    std::optional<ldb_order_info> latest = Latest(RowsOf(modified));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->iUsrBranchNo, session.GetShared().nBranchNumber);
    EXPECT_EQ(latest->iTraderNum, session.m_nUserId.Load());
    EXPECT_EQ(latest->lPrice, -9950);  // a buy's price is kept negated

    const double rejected = PlaceConfirmed(1, "98.00");
    ASSERT_TRUE(host.SendOrderNotice(rejected, 2076));
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(rejected).size() == 2; }));
    latest = Latest(RowsOf(rejected));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(static_cast<uint32_t>(latest->lRejectMark), 0x80000001u);  // the buy side's marker
    EXPECT_EQ(latest->lPrice, -9800);

    const double moved = PlaceConfirmed(2, "125.00");
    ASSERT_TRUE(host.SendOrderNotice(moved, 2008));
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(moved).size() == 2; }));
    const Bytes notice = HostMessage(2008, moved);
    ASSERT_FALSE(notice.empty());
    latest = Latest(RowsOf(moved));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->iBookType, 1);
    EXPECT_EQ(latest->lEntryDateTime, static_cast<int32_t>(ReadBE32(notice.data() + 152)));
    EXPECT_EQ(latest->lLastModified, static_cast<int32_t>(ReadBE32(notice.data() + 160)));
}

// The confirmation's row is written by the production converter from the answer as the host
// sent it: a buy's price negated, the lowest 32-bit price kept at the field's end.
TEST_F(LocalRowsTest, TheConfirmationsRowIsConvertedFromTheHostsAnswer) {
    const double number = PlaceConfirmed(1, "100.00");
    ASSERT_NE(number, 0);
    const Bytes confirmed = HostMessage(2073, number);
    std::optional<ldb_order_info> row = Latest(RowsOf(number));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->iOrderTradeStatus, 1);
    EXPECT_EQ(row->lPrice, -10000);
    EXPECT_EQ(row->iBuySell, 1);
    EXPECT_EQ(row->lVolume, static_cast<int32_t>(ReadBE32(confirmed.data() + 132)));
    EXPECT_EQ(row->lEntryDateTime, static_cast<int32_t>(ReadBE32(confirmed.data() + 152)));
    EXPECT_STREQ(row->cSymbol, future.symbol.c_str());

    // A buy at the lowest 32-bit price (an order the terminal holds no row of).
    Bytes lowest = confirmed;
    const double other = number + 777;
    testhost::fields::PutDouble(lowest, 98, other);
    WriteBE32(lowest.data() + 140, 0x80000000u);
    ASSERT_TRUE(host.SendHostMessage(lowest));
    ASSERT_TRUE(PumpUntil([&] { return !RowsOf(other).empty(); }));
    row = Latest(RowsOf(other));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->lPrice, INT32_MAX);
}

// A download after a kill replays answers already stored: they add no row, and no store can leave
// an order with a second latest row.
TEST_F(LocalRowsTest, AnAnswerHeardAgainAddsNothingAndAnOrderKeepsOneLatestRow) {
    const double cancelled = PlaceConfirmed(1, "98.00");
    ASSERT_NE(cancelled, 0);
    ChangeFromTerminal(cancelled, 1, "98.00", 4, 2075);
    const double modified = PlaceConfirmed(2, "121.00");
    ASSERT_NE(modified, 0);
    ChangeFromTerminal(modified, 2, "121.50", 3, 2074);
    // Rows that copy the order's latest one: a refused request's and a move to the regular lot's.
    const double rejected = PlaceConfirmed(1, "96.00");
    ASSERT_TRUE(host.SendOrderNotice(rejected, 2076));
    const double moved = PlaceConfirmed(2, "126.00");
    ASSERT_TRUE(host.SendOrderNotice(moved, 2008));
    ASSERT_TRUE(PumpUntil([&] {
        return RowsOf(cancelled).size() == 2 && RowsOf(modified).size() == 2 && RowsOf(rejected).size() == 2 &&
               RowsOf(moved).size() == 2;
    }));
    const std::vector<RowState> rejectedRows = StatesOf(RowsOf(rejected));
    const std::vector<RowState> movedRows = StatesOf(RowsOf(moved));

    for (Bytes replay : {HostMessage(2073, cancelled), HostMessage(2075, cancelled), HostMessage(2073, modified),
                         HostMessage(2074, modified), HostMessage(2076, rejected), HostMessage(2008, moved)}) {
        ASSERT_FALSE(replay.empty());
        ASSERT_TRUE(host.ReplayHostMessage(replay));
    }
    // A later order's row shows that the replays before it were handled.
    const double later = PlaceConfirmed(1, "97.00");
    ASSERT_NE(later, 0);
    EXPECT_EQ(StatesOf(RowsOf(cancelled)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
    EXPECT_EQ(StatesOf(RowsOf(modified)), (std::vector<RowState>{{1, 0, "  "}, {2, 1, "OM"}}));
    EXPECT_EQ(StatesOf(RowsOf(rejected)), rejectedRows);
    EXPECT_EQ(StatesOf(RowsOf(moved)), movedRows);

    // The store itself refuses a second latest row of an order.
    std::optional<ldb_order_info> latest = Latest(RowsOf(cancelled));
    ASSERT_TRUE(latest.has_value());
    ldb_order_info second = *latest;
    second.iOrderTradeStatus = 1;
    EXPECT_NE(gApp.m_pDB->AddOrderTradeRecord(&second, 1), 0);
    EXPECT_EQ(StatesOf(RowsOf(cancelled)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
}

// Two genuine modifications within one host second may leave terms an earlier one left (100, 101,
// 100, 101): each is kept, and the order ends at 101. The download after a kill replays all of
// them with the numbers they came with: nothing changes.
TEST_F(LocalRowsTest, ModificationsThatReturnToEarlierTermsWithinOneSecondAreEachKept) {
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    // The host's clock stands still: every answer carries the same time of change.
    platform::FakeClock frozen;
    frozen.tickCount = GetTickCount();
    GetLocalTime(&frozen.localTime);
    frozen.seconds = platform::NowSeconds();
    platform::SetFakeClock(frozen);
    const double number = PlaceConfirmed(2, "100.00");
    ASSERT_NE(number, 0);
    for (const char* price : {"101.00", "100.00", "101.00"}) ChangeFromTerminal(number, 2, price, 3, 2074);
    platform::ClearFakeClock();
    const std::vector<Bytes> answers = HostMessages(2074);
    ASSERT_EQ(answers.size(), 3u);
    for (const Bytes& a : answers) ASSERT_EQ(ReadBE32(a.data() + 160), ReadBE32(answers[0].data() + 160));

    const std::vector<RowState> kept = {{1, 0, "  "}, {2, 0, "OM"}, {2, 0, "OM"}, {2, 1, "OM"}};
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(number).size() == 4; })) << ::testing::PrintToString(StatesOf(RowsOf(number)));
    EXPECT_EQ(StatesOf(RowsOf(number)), kept);
    ASSERT_TRUE(Latest(RowsOf(number)).has_value());
    EXPECT_EQ(Latest(RowsOf(number))->lPrice, 10100);

    LoseMessageRecordsAndLogOnAgain();
    if (HasFatalFailure()) return;
    // A later order's row shows that the replays before it were handled.
    ASSERT_NE(PlaceConfirmed(1, "97.00"), 0);
    EXPECT_EQ(StatesOf(RowsOf(number)), kept);
    ASSERT_TRUE(Latest(RowsOf(number)).has_value());
    EXPECT_EQ(Latest(RowsOf(number))->lPrice, 10100);
}

// A fill that reaches the terminal after the order's cancellation (the trade and the order
// arrive on separate streams) is kept as a trade; the cancelled order stays cancelled.
TEST_F(LocalRowsTest, ATradeHeardAfterTheCancellationLeavesTheOrderCancelled) {
    testhost::OrderSpec resting;
    const double number = PlaceFilled(&resting);
    ASSERT_NE(number, 0);
    const Bytes trade = HostMessages(2222).back();
    ASSERT_EQ(WireDouble(trade.data(), testhost::host_trade::kOrderNumber), number);
    ASSERT_TRUE(PumpUntil([&] {
        const auto latest = Latest(RowsOf(number));
        return latest && latest->iOrderTradeStatus == 3;
    }));
    ChangeFromTerminal(number, 1, "100.00", 4, 2075, Latest(RowsOf(number))->lLastModified, resting.volume);
    ASSERT_TRUE(PumpUntil([&] {
        const auto latest = Latest(RowsOf(number));
        return latest && latest->iOrderTradeStatus == 5;
    }));
    const int32_t left = Latest(RowsOf(number))->lTotalVolRemaining;
    ASSERT_GE(left, 50);

    // Another fill of 50 of the order, after its 2075.
    Bytes late = trade;
    const int32_t fill = static_cast<int32_t>(ReadBE32(trade.data() + testhost::host_trade::kFillNumber)) + 1000;
    testhost::fields::Put32(late, testhost::host_trade::kFillNumber, fill);
    ASSERT_TRUE(host.SendHostMessage(late));
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<ldb_order_info> rows = RowsOf(number);
        return std::any_of(rows.begin(), rows.end(), [&](const ldb_order_info& r) { return r.lFillNumber == fill; });
    }));
    const std::optional<ldb_order_info> latest = Latest(RowsOf(number));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->iOrderTradeStatus, 5);
    EXPECT_EQ(std::string(latest->cActivity, 2), "OC");
    EXPECT_EQ(latest->lTotalVolRemaining, left);
    EXPECT_TRUE(Logged("the order is no longer open; the trade is kept alone"));
}

// A fill larger than what the order has left: the order's superseded row, already rewritten in
// the burst's transaction, is put back when its part is taken back; the trade is kept alone and
// the order keeps its one latest row as it was.
TEST_F(LocalRowsTest, AFillLargerThanTheOrderHasLeftKeepsTheTradeAloneAndTheOrderAsItWas) {
    testhost::OrderSpec resting;
    const double number = PlaceFilled(&resting);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(PumpUntil([&] {
        const auto latest = Latest(RowsOf(number));
        return latest && latest->iOrderTradeStatus == 3;
    }));
    const std::vector<ldb_order_info> before = RowsOf(number);
    const ldb_order_info held = *Latest(before);
    ASSERT_GT(held.lTotalVolRemaining, 0);

    Bytes late = HostMessages(2222).back();
    const int32_t fill = static_cast<int32_t>(ReadBE32(late.data() + testhost::host_trade::kFillNumber)) + 1000;
    testhost::fields::Put32(late, testhost::host_trade::kFillNumber, fill);
    testhost::fields::Put32(late, testhost::host_trade::kFillQty, held.lTotalVolRemaining + 30);
    ASSERT_TRUE(host.SendHostMessage(late));
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<ldb_order_info> rows = RowsOf(number);
        return std::any_of(rows.begin(), rows.end(), [&](const ldb_order_info& r) { return r.lFillNumber == fill; });
    }));
    const std::vector<ldb_order_info> after = RowsOf(number);
    EXPECT_EQ(after.size(), before.size() + 1);  // the trade row alone
    const std::optional<ldb_order_info> latest = Latest(after);
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(0, std::memcmp(&*latest, &held, sizeof held));
    EXPECT_TRUE(Logged("the order's row could not take the fill; the trade is kept alone"));
}

// An inquiry the host never answered ends with the session: no answer of the next session can
// be taken for it.
TEST_F(LocalRowsTest, AnUnansweredInquiryEndsWithTheSession) {
    const double number = PlaceConfirmed(1, "99.00");
    ASSERT_NE(number, 0);
    host.SetAnswerOrders(false);
    COTHostHelperFO& helper = *COTHostHelperFO::Get();
    ASSERT_EQ(helper.SendOrderInquiry(number, 2), kInquiryPosted);
    ASSERT_TRUE(PumpUntil([&] {
        for (const testhost::ReceivedFrame& f : host.Received())
            if (ReadBE16(f.body.data() + 10) == 1710) return true;
        return false;
    }));
    EXPECT_EQ(helper.GetOutstandingInquiries().Count(1710), 1u);
    SignOff();
    EXPECT_EQ(helper.GetOutstandingInquiries().Count(), 0u);
}

// With the cash market logged on beside it, the derivatives link drops: that market's session ends
// while the other stays on, and the inquiry the host never answered ends with it. (The test host
// serves the derivatives market alone: the cash market's session is marked on as its logon would.)
TEST_F(LocalRowsTest, AnUnansweredInquiryEndsWithALostLinkWhileTheOtherMarketStaysOn) {
    const double number = PlaceConfirmed(1, "99.00");
    ASSERT_NE(number, 0);
    host.SetAnswerOrders(false);
    COTHostHelperFO& helper = *COTHostHelperFO::Get();
    ASSERT_EQ(helper.SendOrderInquiry(number, 2), kInquiryPosted);
    ASSERT_TRUE(PumpUntil([&] {
        for (const testhost::ReceivedFrame& f : host.Received())
            if (ReadBE16(f.body.data() + 10) == 1710) return true;
        return false;
    }));
    ASSERT_EQ(helper.GetOutstandingInquiries().Count(1710), 1u);
    gApp.m_MarketSession[0].m_bActive.Store(1);
    host.CloseConnection();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bActive.Load() == 0; }));
    EXPECT_EQ(gApp.m_MarketSession[0].m_bActive.Load(), 1) << "the cash market stays on";
    // The channel's thread ends the inquiries right after it marks the session off.
    EXPECT_TRUE(PumpUntil([&] { return helper.GetOutstandingInquiries().Count() == 0; }));
    gApp.m_MarketSession[0].m_bActive.Store(0);
}

// The link drops after the host accepted the dealer's order and before its confirmation and its
// trade reached the terminal: the next logon's message download restores the order's row and its
// trade's row, once; a second logon adds nothing.
TEST_F(LocalRowsTest, AnOrderAndItsTradeLostWithTheLinkComeBackWithTheNextLogonOnce) {
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    host.CloseConnection();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0 && gApp.m_MarketSession[1].m_bActive.Load() == 0; }));
    // Accepted and traded on the host while nothing could reach the terminal.
    const testhost::OrderSpec resting = OtherMembersSell(50);
    ASSERT_NE(host.PlaceOrder(resting), 0);
    testhost::OrderSpec own = resting;
    own.side = 1;
    own.userId = 25;
    own.brokerId = "M0001";
    const double number = host.PlaceOrder(own);
    ASSERT_NE(number, 0);
    ASSERT_FALSE(HostMessage(2073, number).empty());
    ASSERT_FALSE(HostMessages(2222).empty());
    EXPECT_TRUE(RowsOf(number).empty());

    auto latestRows = [&](int16_t latest) {
        const std::vector<ldb_order_info> rows = RowsOf(number);
        return std::count_if(rows.begin(), rows.end(), [&](const ldb_order_info& r) { return r.iLatestStatus == latest; });
    };
    for (int logon = 1; logon <= 2; ++logon) {
        SCOPED_TRACE(logon);
        if (logon == 2) SignOff();
        LogOn();
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
        ASSERT_TRUE(PumpUntil([&] { return latestRows(2) == 1; })) << ::testing::PrintToString(StatesOf(RowsOf(number)));
        EXPECT_EQ(latestRows(1), 1);  // the order's one latest row
        EXPECT_EQ(latestRows(2), 1);  // its one trade
        EXPECT_EQ(RowsOf(number).size(), 3u) << ::testing::PrintToString(StatesOf(RowsOf(number)));
    }
}

class LocalRowsFullDiskTest : public LocalRowsTest {
protected:
    // The last step before the worker threads start, which read the database object: it is
    // replaced here, not once they run.
    void MoreChannelSettings(CNetEnvironment& env) override {
        LocalRowsTest::MoreChannelSettings(env);
        disk = TakeDatabasePlace(db);
    }
    CFullDiskDb* disk = nullptr;
};

// The order table refuses the rows of the dealer's order and its trade (a full disk): their
// messages are not stored either, nor the next order's of the same stream, so the next logon's
// download brings them again: the order and its trade get their rows then, and the next order,
// whose row was stored, gets no second one.
TEST_F(LocalRowsFullDiskTest, RowsTheDatabaseRefusedComeBackWithTheNextLogonOnce) {
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    ASSERT_NE(host.PlaceOrder(OtherMembersSell(50)), 0);
    disk->orderRowsFull = true;
    const size_t confirmed = HostMessages(2073).size();
    ORDER_INFO buy = Order(1, "100.00");
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&buy, nullptr), 1);
    ASSERT_TRUE(WaitForHostMessage(2222, 1));
    ASSERT_TRUE(WaitForHostMessage(2073, confirmed + 1));
    const double number = WireDouble(HostMessages(2073).back().data(), 98);
    ASSERT_TRUE(PumpUntil([] { return Logged("Trade row of transaction 2222"); }));
    EXPECT_TRUE(RowsOf(number).empty());
    disk->orderRowsFull = false;
    const double next = PlaceConfirmed(1, "99.00");
    ASSERT_NE(next, 0);

    SignOff();
    LogOn();
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    auto trades = [&] {
        const std::vector<ldb_order_info> rows = RowsOf(number);
        return std::count_if(rows.begin(), rows.end(), [](const ldb_order_info& r) { return r.iOrderTradeStatus >= 11; });
    };
    ASSERT_TRUE(PumpUntil([&] { return trades() == 1; })) << ::testing::PrintToString(StatesOf(RowsOf(number)));
    EXPECT_TRUE(Latest(RowsOf(number)).has_value()) << ::testing::PrintToString(StatesOf(RowsOf(number)));
    EXPECT_EQ(StatesOf(RowsOf(next)), (std::vector<RowState>{{1, 1, "  "}}));
}

// The outage notice comes live while the logon's message download is under way, and the dealer's
// order is accepted after it; the download then brings its copy of the notice (the host numbers
// the two alike): the copy cancels nothing more, and the message area holds the notice once.
TEST_F(LocalRowsTest, TheDownloadsCopyOfAnOutageHandledLiveLeavesAnOrderAcceptedSinceOpen) {
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    const double before = PlaceConfirmed(1, "99.00");
    ASSERT_NE(before, 0);
    SignOff();
    host.HoldDownloads(testhost::DownloadHold::Answer);
    const size_t downloads = host.DownloadRequests().size();
    LogOn();
    ASSERT_TRUE(PumpUntil([&] { return host.DownloadRequests().size() > downloads; }));
    ASSERT_EQ(gApp.m_MarketSession[1].m_bDownloadComplete.Load(), 0);

    ASSERT_TRUE(host.SendOutage(1));
    const std::vector<RowState> cancelled = {{1, 0, "  "}, {5, 1, "OC"}};
    ASSERT_TRUE(PumpUntil([&] { return StatesOf(RowsOf(before)) == cancelled; }))
        << ::testing::PrintToString(StatesOf(RowsOf(before)));
    const double since = PlaceConfirmed(1, "98.00");
    ASSERT_NE(since, 0);
    ASSERT_EQ(host.ReleaseDownloads(), 1);
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));

    EXPECT_EQ(StatesOf(RowsOf(since)), (std::vector<RowState>{{1, 1, "  "}}));
    EXPECT_EQ(StatesOf(RowsOf(before)), cancelled);
    std::vector<std::string> refused, accepted;
    gApp.m_pDB->GetLastMessageLines(refused, accepted, 100, 1);
    size_t notices = 0;
    for (const auto* lines : {&refused, &accepted})
        notices += std::count_if(lines->begin(), lines->end(),
                                 [](const std::string& l) { return l.find("Start of the outage") != std::string::npos; });
    EXPECT_EQ(notices, 1u);
}

// Auction-book orders keep their rows in a table of their own, by the same rules.
TEST_F(LocalRowsTest, AuctionOrdersKeepTheirRowsInTheirOwnTable) {
    const double cancelled = PlaceAuction();
    ASSERT_NE(cancelled, 0);
    EXPECT_EQ(StatesOf(AuctionRowsOf(cancelled)), (std::vector<RowState>{{1, 1, "  "}}));
    EXPECT_TRUE(RowsOf(cancelled).empty());
    EXPECT_EQ(AuctionRowsOf(cancelled)[0].iTraderNum, gApp.m_MarketSession[1].m_nUserId.Load());
    CancelAuction(cancelled, 2075);
    ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOf(cancelled).size() == 2; }));
    EXPECT_EQ(StatesOf(AuctionRowsOf(cancelled)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));

    const double refused = PlaceAuction();
    ASSERT_NE(refused, 0);
    host.ScriptOrderRefusal(2070, testhost::OrderRefusal{});
    CancelAuction(refused, 2072);
    ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOf(refused).size() == 2; }));
    EXPECT_EQ(StatesOf(AuctionRowsOf(refused)), (std::vector<RowState>{{1, 1, "  "}, {6, 0, ""}}));

    // The exchange's cancellation of an auction order (2077): the errors that close the auction
    // leave the earlier row cancelled with nothing left, and still one latest row.
    for (const int16_t error : {int16_t{16480}, int16_t{16000}}) {
        SCOPED_TRACE(error);
        const double number = PlaceAuction();
        ASSERT_NE(number, 0);
        Bytes m = HostMessage(2073, number);
        WriteBE16(m.data() + 10, 2077);
        WriteBE16(m.data() + 12, static_cast<uint16_t>(error));
        ASSERT_TRUE(host.SendHostMessage(m));
        ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOf(number).size() == 2; }));
        const std::vector<ldb_auction_order_info> rows = AuctionRowsOf(number);
        const bool closed = error == 16480;
        EXPECT_EQ(StatesOf(rows), (std::vector<RowState>{{static_cast<int16_t>(closed ? 5 : 1), 0, "  "}, {5, 1, ""}}));
        const std::optional<ldb_auction_order_info> latest = Latest(rows);
        ASSERT_TRUE(latest.has_value());
        EXPECT_EQ(static_cast<uint32_t>(latest->lRejectMark), 0x80000001u);  // a buy
        for (const ldb_auction_order_info& r : rows) {
            if (r.iLatestStatus == 0) {
                EXPECT_EQ(r.lVolume, closed ? 0 : 100);
            }
        }
    }
}

// The download after a kill replays the answers of auction orders already stored: they add no row.
TEST_F(LocalRowsTest, AnAuctionAnswerReplayedByTheDownloadAddsNothing) {
    const double cancelled = PlaceAuction();
    ASSERT_NE(cancelled, 0);
    CancelAuction(cancelled, 2075);
    const double refused = PlaceAuction();
    ASSERT_NE(refused, 0);
    host.ScriptOrderRefusal(2070, testhost::OrderRefusal{});
    CancelAuction(refused, 2072);
    const std::vector<RowState> cancelledRows = {{1, 0, "  "}, {5, 1, "OC"}};
    const std::vector<RowState> refusedRows = {{1, 1, "  "}, {6, 0, ""}};
    ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOf(cancelled).size() == 2 && AuctionRowsOf(refused).size() == 2; }));

    LoseMessageRecordsAndLogOnAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(StatesOf(AuctionRowsOf(cancelled)), cancelledRows);
    EXPECT_EQ(StatesOf(AuctionRowsOf(refused)), refusedRows);
    // The host's exchange cancellation (2077) heard twice.
    const double closed = PlaceAuction();
    ASSERT_NE(closed, 0);
    Bytes m = HostMessage(2073, closed);
    WriteBE16(m.data() + 10, 2077);
    WriteBE16(m.data() + 12, 16480);
    std::fill(m.begin() + 22, m.begin() + 30, uint8_t{0});  // a message of its own, numbered when sent
    ASSERT_TRUE(host.ReplayHostMessage(m));
    ASSERT_TRUE(PumpUntil([&] { return AuctionRowsOf(closed).size() == 2; }));
    ASSERT_TRUE(host.ReplayHostMessage(m));
    // A later order's row shows that the replay before it was handled.
    ASSERT_NE(PlaceAuction(), 0);
    EXPECT_EQ(StatesOf(AuctionRowsOf(closed)), (std::vector<RowState>{{5, 0, "  "}, {5, 1, ""}}));
}

// Another dealer's order: the confirmation is kept; its later answers only for a member category
// that sees the member's orders (3 and 4), and only after a row of the order.
class OtherDealersOrderTest : public LocalRowsTest, public ::testing::WithParamInterface<int16_t> {
protected:
    int16_t Category() const override { return GetParam(); }
};

TEST_P(OtherDealersOrderTest, IsStoredForCategoriesThreeAndFourOnly) {
    const bool sees = GetParam() == 3 || GetParam() == 4;
    const double number = OtherDealersOrder();
    ASSERT_NE(number, 0);
    ASSERT_NE(OtherDealersOrder(2070, number), 0);
    Forward(2073, number);
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(number).size() == 1; }));
    Forward(2075, number);
    if (sees) {
        ASSERT_TRUE(PumpUntil([&] { return RowsOf(number).size() == 2; }));
        EXPECT_EQ(StatesOf(RowsOf(number)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
    } else {
        ASSERT_TRUE(PumpUntil([&] { return Logged("Order row of transaction 2075 not written"); }));
        EXPECT_EQ(StatesOf(RowsOf(number)), (std::vector<RowState>{{1, 1, "  "}}));
        return;
    }
    // A cancellation of an order the terminal holds no row of stores nothing; the log says why.
    const double unknown = OtherDealersOrder();
    ASSERT_NE(unknown, 0);
    ASSERT_NE(OtherDealersOrder(2070, unknown), 0);
    Forward(2075, unknown);
    ASSERT_TRUE(PumpUntil([&] { return Logged("Order row of transaction 2075 not written (status -2)"); }));
    EXPECT_TRUE(RowsOf(unknown).empty());
}

INSTANTIATE_TEST_SUITE_P(Categories, OtherDealersOrderTest, ::testing::Values(int16_t{1}, int16_t{3}, int16_t{4}));

// The give-up rows of a trade: made by the participant notice, rewritten by its change and by the
// give-up's answer.
TEST_F(LocalRowsTest, GiveUpRowsFollowTheParticipantNoticesAndTheGiveUpAnswer) {
    const auto [bought, fill] = DealerTrade();
    ASSERT_TRUE(bought != 0 && fill != 0);
    auto giveUps = [&] {
        std::vector<ldb_gvup_info> rows;
        gApp.m_pDB->GetGvUpInfo(rows, 1);
        return rows;
    };
    auto participant = [](const ldb_gvup_info& r) { return std::string(r.cParticipant, strnlen(r.cParticipant, 13)); };

    ASSERT_TRUE(host.SendParticipantNotice(4508, fill, "PARTA"));
    ASSERT_TRUE(PumpUntil([&] { return giveUps().size() == 1; }));
    ldb_gvup_info row = giveUps()[0];
    EXPECT_EQ(row.dOrderNumber, bought);
    EXPECT_EQ(row.lFillNumber, fill);
    EXPECT_EQ(row.cFlag, 'N');
    EXPECT_EQ(participant(row), "PARTA");

    ASSERT_TRUE(host.SendParticipantNotice(4509, fill, "PARTB"));
    ASSERT_TRUE(PumpUntil([&] { return participant(giveUps().at(0)) == "PARTB"; }));
    EXPECT_EQ(giveUps().size(), 1u);

    testhost::GiveUpSpec approved = GiveUp(4502, bought, fill, "PARTC");
    ASSERT_TRUE(host.SendGiveUp(approved));
    ASSERT_TRUE(PumpUntil([&] { return participant(giveUps().at(0)) == "PARTC"; }));
    row = giveUps()[0];
    EXPECT_EQ(giveUps().size(), 1u);
    EXPECT_EQ(row.cFlag, 'A');  // the host's status: no longer pending
    EXPECT_EQ(row.lFillQty, 100);

    // A give-up answer of a trade the terminal holds no pending row of changes nothing.
    approved.tradeNumber = fill + 1000;
    ASSERT_TRUE(host.SendGiveUp(approved));
    ASSERT_TRUE(PumpUntil([&] { return Logged("Give-up row"); }));
    EXPECT_EQ(giveUps().size(), 1u);

    // The regular book's answer kept its contract's expiry; an auction book's keeps none.
    EXPECT_NE(row.lExpiryDate, 0);
    const size_t trades = HostMessages(2222).size();
    const double auctionBought = DealerTrade().first;
    ASSERT_TRUE(WaitForHostMessage(2222, trades + 1));
    const auto auctionFill = static_cast<int32_t>(ReadBE32(HostMessages(2222).back().data() + testhost::host_trade::kFillNumber));
    auto rowOf = [&](int32_t f) {
        for (const ldb_gvup_info& r : giveUps())
            if (r.lFillNumber == f) return r;
        return ldb_gvup_info{};
    };
    ASSERT_TRUE(host.SendParticipantNotice(4508, auctionFill, "PARTA"));
    ASSERT_TRUE(PumpUntil([&] { return rowOf(auctionFill).lFillNumber == auctionFill; }));
    testhost::GiveUpSpec auction = GiveUp(4502, auctionBought, auctionFill, "PARTE");
    auction.book = 7;
    ASSERT_TRUE(host.SendGiveUp(auction));
    ASSERT_TRUE(PumpUntil([&] { return participant(rowOf(auctionFill)) == "PARTE"; }));
    EXPECT_EQ(rowOf(auctionFill).iCode, 7);
    EXPECT_EQ(rowOf(auctionFill).lExpiryDate, 0);
}

// The give-up's outcome (4506 taken up, 4507 refused) supersedes the dealer's trade row of the
// fill with the outcome's row: kind 17 'A' or 18 'R', the trade's latest (2), the participant
// without its trailing blanks and the time of the message; heard again, it adds nothing. Needs the
// trade rows of 2222.
TEST_F(LocalRowsTest, TheGiveUpOutcomeSupersedesTheTradeRowOfTheFill) {
    const auto [bought, fill] = DealerTrade();
    ASSERT_TRUE(bought != 0 && fill != 0);
    auto tradeRows = [&, bought = bought, fill = fill] {
        std::vector<ldb_order_info> out;
        for (const ldb_order_info& r : RowsOf(bought))
            if (r.lFillNumber == fill) out.push_back(r);
        return out;
    };
    ASSERT_TRUE(PumpUntil([&] { return tradeRows().size() == 1; })) << "the trade row of the fill is not stored";
    struct Outcome {
        int16_t code;
        int16_t kind;
        char mark;
    };
    for (const Outcome& o : {Outcome{4506, 17, 'A'}, Outcome{4507, 18, 'R'}}) {
        SCOPED_TRACE(o.code);
        const size_t before = tradeRows().size();
        ASSERT_TRUE(host.SendGiveUp(GiveUp(o.code, bought, fill, "PARTD   ")));
        ASSERT_TRUE(PumpUntil([&] { return tradeRows().size() == before + 1; }));
        int latest = 0;
        for (const ldb_order_info& r : tradeRows()) {
            if (r.iLatestStatus != 2) continue;
            ++latest;
            EXPECT_EQ(r.iOrderTradeStatus, o.kind);
            EXPECT_EQ(r.cExtraFlag, o.mark);
            EXPECT_STREQ(r.cParticipant, "PARTD");
            EXPECT_EQ(r.lLastModified, static_cast<int32_t>(ReadBE32(HostMessages(o.code).back().data() + 100)));
        }
        EXPECT_EQ(latest, 1);
    }

    // Both outcomes heard again, as a download after a kill replays them: no row is added, the
    // refusal stays the trade's latest. The participant notice behind them marks when they were read.
    const size_t rows = tradeRows().size();
    for (int16_t code : {int16_t{4506}, int16_t{4507}}) ASSERT_TRUE(host.SendHostMessage(HostMessages(code).back()));
    ASSERT_TRUE(host.SendParticipantNotice(4508, fill, "PARTZ"));
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ldb_gvup_info> giveUps;
        gApp.m_pDB->GetGvUpInfo(giveUps, 1);
        return !giveUps.empty();
    }));
    EXPECT_EQ(tradeRows().size(), rows);
    for (const ldb_order_info& r : tradeRows()) {
        if (r.iLatestStatus == 2) {
            EXPECT_EQ(r.iOrderTradeStatus, 18);
        }
    }
}

// Spread and combination orders against the test host, with the terminal's own row store.
// The dealer's session with the disk's syncs counted from before its databases open.
class CountedSyncsTest : public LocalRowsTest {
protected:
    void SetUp() override {
        syncs = std::make_unique<SqliteSyncCounter>();
        LocalRowsTest::SetUp();
    }
    void TearDown() override {
        LocalRowsTest::TearDown();
        syncs.reset();
    }
    std::unique_ptr<SqliteSyncCounter> syncs;
};

// The outage marks every outstanding order cancelled in one transaction: one commit to wait for
// on the message thread, not one per order.
TEST_F(CountedSyncsTest, TheOutageCancelsEveryOutstandingOrderInOneCommit) {
    std::vector<double> open;
    for (const char* price : {"99.00", "98.50", "98.00", "97.50", "97.00", "96.50"}) {
        open.push_back(PlaceConfirmed(1, price));
        ASSERT_NE(open.back(), 0);
    }
    const int before = syncs->LogSyncs();
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(open.begin(), open.end(), [&](double n) {
            const auto latest = Latest(RowsOf(n));
            return latest && latest->iOrderTradeStatus == 5;
        });
    }));
    // The rows' commit and the notice's message record; six orders would have made six more.
    EXPECT_LE(syncs->LogSyncs() - before, 3);
    for (double n : open) EXPECT_EQ(StatesOf(RowsOf(n)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
}

class SpreadRowsTest : public spreadtest::SpreadAppTest {
protected:
    void SetUp() override {
        SpreadAppTest::SetUp();
        if (HasFatalFailure()) return;
        COTHostHelperFO::Get()->SetRowStore(nullptr);  // the terminal's own store
    }
    // Contracts expire at 14:30 exchange time, as the terminal keys them: a row's contract then
    // finds its token in the security master the logon loads.
    void BeforeLogOn() override {
        for (testhost::ContractLine& c : market.contracts)
            if (c.expiry > 0) c.expiry = testhost::ExpiryAhead(0, c.expiry);
        host.SetMarket(market);
    }
    void TearDown() override {
        for (auto& [type, window] : standIns) {
            gApp.UnregisterWindow(type, window.get());
            window->DestroyWindow();
        }
        standIns.clear();
        gApp.m_bOutstandingListReady = 0;
        SpreadAppTest::TearDown();
    }
    COutstandingStandIn* StandIn(int type) {
        auto w = std::make_unique<COutstandingStandIn>();
        EXPECT_TRUE(w->Create("Outstanding", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        EXPECT_GE(gApp.RegisterWindow(type, w.get()), 0);
        standIns.emplace_back(type, std::move(w));
        return standIns.back().second.get();
    }
    double Place(int nth, const char* price) {
        ORDER_INFO o = orderstest::NewClientOrder(futures[static_cast<size_t>(nth)]);
        std::memset(o.cPrice, 0, sizeof o.cPrice);
        std::memcpy(o.cPrice, price, std::strlen(price));
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; }));
        const double number = Own(2073).empty() ? 0 : WireDouble(Own(2073).back().data(), 98);
        EXPECT_TRUE(PumpUntil([&] { return RowsOf(number).size() == 1; }));
        return number;
    }
    static std::vector<ldb_spd_order_info> SpreadRowsOf(double number) {
        LdbSpreadOrderList all;
        gApp.m_pDB->GetSpreadInfo(all);
        return OfOrder(all, number);
    }

    std::vector<std::pair<int, std::unique_ptr<COutstandingStandIn>>> standIns;
};

// Each spread answer of the host leaves its row, and the order exactly one latest row.
TEST_F(SpreadRowsTest, EachSpreadAnswerAddsItsRowAndLeavesOneLatestRow) {
    auto change = [&](double number, int action, int32_t difference, int16_t answer) {
        MULTI_LEG_ORDER o = Spread(1, 100, difference);
        o.lAction = action;
        o.dOrderNumber = number;
        return Send(o, answer);
    };
    struct Case {
        const char* name;
        std::function<double()> act;
        std::vector<RowState> rows;
    };
    const std::vector<Case> cases = {
        {"confirmed", [&] { return Send(Spread(1, 100, 5), 2124); }, {{1, 1, "  "}}},
        {"modified",
         [&] {
             const double n = Send(Spread(1, 100, 5), 2124);
             EXPECT_EQ(change(n, 2, 7, 2136), n);
             return n;
         },
         {{1, 0, "  "}, {2, 1, ""}}},
        {"cancelled",
         [&] {
             const double n = Send(Spread(1, 100, 5), 2124);
             EXPECT_EQ(change(n, 1, 5, 2130), n);
             return n;
         },
         {{1, 0, "  "}, {5, 1, "OC"}}},
        {"cancelled by the system",
         [&] {
             const double n = Send(Spread(1, 100, 5), 2124);
             EXPECT_TRUE(host.CancelSpreadBySystem(n, 16795));
             return n;
         },
         {{1, 0, "  "}, {5, 1, "OC"}}},
        {"modification refused",
         [&] {
             const double n = Send(Spread(1, 100, 5), 2124);
             host.ScriptOrderRefusal(2118, {16000, 0, 1});
             EXPECT_EQ(change(n, 2, 9, 2133), n);
             return n;
         },
         {{1, 1, "  "}, {6, 0, ""}}},
        {"entry refused",
         [&] {
             host.ScriptOrderRefusal(2100, {16607, 0, 1});
             return Send(Spread(1, 100, 5), 2154);
         },
         {{6, 1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double number = c.act();
        ASSERT_NE(number, 0);
        ASSERT_TRUE(PumpUntil([&] { return SpreadRowsOf(number).size() == c.rows.size(); }))
            << ::testing::PrintToString(StatesOf(SpreadRowsOf(number)));
        const std::vector<ldb_spd_order_info> rows = SpreadRowsOf(number);
        EXPECT_EQ(StatesOf(rows), c.rows);
        EXPECT_TRUE(Latest(rows).has_value());
    }
}

// The download after a kill replays the answers of spread orders already stored: they add no row,
// and a modification heard again after the cancellation leaves the order cancelled.
TEST_F(SpreadRowsTest, ASpreadAnswerReplayedByTheDownloadAddsNothing) {
    auto change = [&](double number, int action, int32_t difference, int16_t answer) {
        MULTI_LEG_ORDER o = Spread(1, 100, difference);
        o.lAction = action;
        o.dOrderNumber = number;
        return Send(o, answer);
    };
    const double cancelled = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(cancelled, 0);
    ASSERT_EQ(change(cancelled, 2, 7, 2136), cancelled);
    ASSERT_EQ(change(cancelled, 1, 7, 2130), cancelled);
    const double refused = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(refused, 0);
    host.ScriptOrderRefusal(2118, {16000, 0, 1});
    ASSERT_EQ(change(refused, 2, 9, 2133), refused);
    const std::vector<RowState> cancelledRows = {{1, 0, "  "}, {2, 0, ""}, {5, 1, "OC"}};
    const std::vector<RowState> refusedRows = {{1, 1, "  "}, {6, 0, ""}};
    ASSERT_TRUE(PumpUntil([&] { return SpreadRowsOf(cancelled).size() == 3 && SpreadRowsOf(refused).size() == 2; }));
    ASSERT_EQ(StatesOf(SpreadRowsOf(cancelled)), cancelledRows);

    LoseMessageRecordsAndLogOnAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(StatesOf(SpreadRowsOf(cancelled)), cancelledRows);
    EXPECT_EQ(StatesOf(SpreadRowsOf(refused)), refusedRows);
    EXPECT_EQ(ApplicationLogText().find("Spread row of transaction"), std::string::npos);
}

// As the single orders: two genuine modifications of a spread within one host second that return
// to earlier terms (5, 7, 5, 7) each keep their row, and the download after a kill adds nothing.
TEST_F(SpreadRowsTest, SpreadModificationsThatReturnToEarlierTermsWithinOneSecondAreEachKept) {
    platform::FakeClock frozen;
    frozen.tickCount = GetTickCount();
    GetLocalTime(&frozen.localTime);
    frozen.seconds = platform::NowSeconds();
    platform::SetFakeClock(frozen);
    const double number = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(number, 0);
    for (const int32_t difference : {7, 5, 7}) {
        MULTI_LEG_ORDER o = Spread(1, 100, difference);
        o.lAction = 2;
        o.dOrderNumber = number;
        ASSERT_EQ(Send(o, 2136), number);
    }
    platform::ClearFakeClock();
    const std::vector<RowState> kept = {{1, 0, "  "}, {2, 0, ""}, {2, 0, ""}, {2, 1, ""}};
    auto check = [&] {
        const std::vector<ldb_spd_order_info> rows = SpreadRowsOf(number);
        EXPECT_EQ(StatesOf(rows), kept);
        const auto first = std::find_if(rows.begin(), rows.end(), [](const ldb_spd_order_info& r) { return r.iOrderTradeStatus == 1; });
        ASSERT_NE(first, rows.end());
        ASSERT_TRUE(Latest(rows).has_value());
        EXPECT_NE(Latest(rows)->lSpreadPrice, first->lSpreadPrice);  // 7, not 5
    };
    ASSERT_TRUE(PumpUntil([&] { return SpreadRowsOf(number).size() == 4; }))
        << ::testing::PrintToString(StatesOf(SpreadRowsOf(number)));
    check();

    LoseMessageRecordsAndLogOnAgain();
    if (HasFatalFailure()) return;
    check();
}

// The outage: every outstanding order and spread order gets a cancelled row dated with the
// notice's log time, and the outstanding-order windows hear of each.
TEST_F(SpreadRowsTest, EveryOutstandingOrderIsCancelledAtTheNoticesTimeAndTheWindowsAreTold) {
    const double first = Place(0, "99.00");
    const double second = Place(1, "98.00");
    const double gone = Place(0, "97.00");
    ASSERT_TRUE(first != 0 && second != 0 && gone != 0);
    ASSERT_TRUE(host.CancelBySystem(gone));
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(gone).size() == 2; }));
    const double spread = Send(Spread(1, 100, 50), 2124);
    ASSERT_NE(spread, 0);
    ASSERT_TRUE(PumpUntil([&] { return SpreadRowsOf(spread).size() == 1; }));

    COutstandingStandIn* list = StandIn(WT_OUTSTANDING_ORDERS_LIST);
    COutstandingStandIn* inquiry = StandIn(WT_OUTSTANDING_ORDERS_INQUIRY);
    inquiry->filter = futures[0].token;
    OpenStandIns();
    details->legs = {futures[0].token, futures[1].token};
    gApp.m_bOutstandingListReady = 1;

    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([&] { return !Own(5294).empty(); }));
    const int32_t logTime = static_cast<int32_t>(ReadBE32(Own(5294).back().data() + 4));
    ASSERT_TRUE(PumpUntil([&] { return RowsOf(first).size() == 2 && RowsOf(second).size() == 2 && SpreadRowsOf(spread).size() == 2; }));
    for (double number : {first, second}) {
        const std::vector<ldb_order_info> rows = RowsOf(number);
        EXPECT_EQ(StatesOf(rows), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
        ASSERT_TRUE(Latest(rows).has_value());
        EXPECT_EQ(Latest(rows)->lLastModified, logTime);
    }
    const std::vector<ldb_spd_order_info> spreadRows = SpreadRowsOf(spread);
    EXPECT_EQ(StatesOf(spreadRows), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
    ASSERT_TRUE(Latest(spreadRows).has_value());
    EXPECT_EQ(Latest(spreadRows)->lLastModified, logTime);
    EXPECT_EQ(RowsOf(gone).size(), 2u);  // already cancelled: nothing more

    ASSERT_TRUE(PumpUntil([&] { return list->notices.size() == 3 && details->notices.size() == 1 && !inquiry->notices.empty(); }))
        << list->notices.size() << " " << details->notices.size() << " " << inquiry->notices.size();
    std::vector<double> listed = list->notices;
    std::sort(listed.begin(), listed.end());
    std::vector<double> expected = {first, second, spread};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(details->notices, (std::vector<std::pair<int, double>>{{5294, spread}}));
    EXPECT_EQ(inquiry->notices, std::vector<double>{first});  // filtered on the first order's contract

    // A second outage finds only the order placed since; the inquiry now shows every contract, and
    // the list window, once it has not loaded its list, hears nothing.
    const double third = Place(1, "96.00");
    ASSERT_NE(third, 0);
    list->notices.clear();
    details->notices.clear();
    inquiry->notices.clear();
    inquiry->filter = 0;
    gApp.m_bOutstandingListReady = 0;
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([&] { return inquiry->notices.size() == 1; }));
    EXPECT_EQ(inquiry->notices, std::vector<double>{third});
    EXPECT_EQ(StatesOf(RowsOf(third)), (std::vector<RowState>{{1, 0, "  "}, {5, 1, "OC"}}));
    for (double number : {first, second}) EXPECT_EQ(RowsOf(number).size(), 2u);
    EXPECT_TRUE(list->notices.empty());
    EXPECT_TRUE(details->notices.empty());
}
