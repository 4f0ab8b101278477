// The trade record over the dealer's real trades: dealer 25 (or corporate manager 20) logs on to
// the test host, trades cross at the host and are stored by the terminal's own message server;
// the record fetches them from the local rows or with the trade inquiry, checks a modification or
// cancellation, and sends it to the host.
#include <bit>
#include <gtest/gtest.h>

#include <functional>

#include "core/wire.h"
#include "ldb/rdmappdatabase.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/trades/trades_fixture.h"

using namespace tradestest;

namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class TradeRecord : public TradesFixture {
protected:
    // The dealer's order sent by the terminal, with its participant and PAN, met by user 7's (or,
    // with bothOwn, by a second order of the dealer's, of the other side, with panOther).
    int32_t TerminalTrade(const testhost::ContractLine& c, int16_t side, int32_t quantity, const char* account,
                          const char* pan, bool bothOwn = false, const char* panOther = "") {
        auto send = [&](int16_t s, const char* acc, const char* p) {
            ORDER_INFO o = orderstest::NewClientOrder(c);
            o.iBuySell = s;
            Put(o.cQuantity, std::to_string(quantity));
            Put(o.cAccountNumber, acc);
            Put(o.cPan, p);
            const size_t before = Own(2073).size();
            EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
            EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; }));
        };
        const size_t trades = host.Trades().size();
        send(side, account, pan);
        if (bothOwn) {
            send(side == 1 ? 2 : 1, "CLIOWN2", panOther);
        } else {
            testhost::OrderSpec other;
            other.token = c.token;
            other.side = side == 1 ? 2 : 1;
            other.volume = quantity;
            other.price = 10000;
            other.userId = 7;
            other.brokerId = "M0002";
            other.account = "OTHER01";
            EXPECT_GT(host.PlaceOrder(other), 0);
        }
        if (host.Trades().size() <= trades) {
            ADD_FAILURE() << "no trade";
            return 0;
        }
        const int32_t fill = host.Trades().back().fillNumber;
        EXPECT_TRUE(PumpUntil([&] { return Holds(fill, side); }));
        return fill;
    }
    // Fetches the trade for the action into rec; the record's result.
    static int Fetch(CTradeFO& record, int32_t number, int16_t action, ORDER_INFO* rec) {
        *rec = ORDER_INFO{};
        rec->nAction = action;
        return record.FetchTrade(number, rec);
    }
    static std::pair<int, int> Error(CTrade& record, std::string* text = nullptr) {
        std::string t;
        int field = 0;
        const int id = record.GetLastError(t, &field);
        if (text != nullptr) *text = t;
        return {id, field};
    }
    size_t TradeRequestsAtHost() const {
        size_t n = 0;
        for (const auto& f : host.Received())
            if (f.Code() == 5440 || f.Code() == 5445) ++n;
        return n;
    }
    // A record of the common masters the host does not download (debarred clients, a suspended
    // participant), added as their maintenance stores it.
    static void AddMaster(int rectype, const void* rec) {
        auto* db = dynamic_cast<CRDMDB*>(gApp.m_pDB);
        ASSERT_NE(db, nullptr);
        DB_CONTEXT* ctx = db->GetDBContext(LDB_COMMON);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(rectype, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(rectype, ctx->number, rec, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    static void AddDebarred(const char* account, const std::string& symbol) {
        ldb_debarredcli_info d{};
        Put(d.cAccountNumber, account);
        Put(d.cMemberId, "M0001");
        Put(d.cSymbol, symbol);
        AddMaster(ldbrec::kDebarredClient, &d);
        gApp.m_bDebarredClients = 1;
    }
    static void AddSuspendedParticipant(const char* code) {
        ldb_participant_info p{};
        Put(p.cParticipantCode, code);
        p.cParticipantStatus = 'S';
        p.lSegmentNumber = 1;  // the derivatives market
        AddMaster(ldbrec::kParticipant, &p);
    }
};

}  // namespace

// Each check of a modification or a cancellation over the dealer's real trades: its string id and
// field code; a request goes only after a validation that passed.
TEST_F(TradeRecord, EachCheckGivesItsMessageAndField) {
    // A contract whose issued capital is below a trade's quantity.
    const int32_t lot = futures[0].regularLot;
    for (testhost::ContractLine& c : market.contracts)
        if (c.token == futures[1].token) c.issuedCapital = lot;
    host.SetMarket(market);
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t buy = TerminalTrade(f, 1, 2 * lot, "CLIA", "ABCDE1234F");
    const int32_t sell = TerminalTrade(f, 2, 2 * lot, "CLIB", "");
    const int32_t capital = TerminalTrade(futures[1], 1, 2 * lot, "CLIC", "");
    const int32_t gone = TerminalTrade(f, 1, lot, "CLID", "");
    ASSERT_TRUE(buy != 0 && sell != 0 && capital != 0 && gone != 0);
    testhost::TradeNotice cancel;
    cancel.code = 2282;
    cancel.fillNumber = gone;
    cancel.side = 1;
    ASSERT_TRUE(host.SendTradeNotice(cancel));
    AddDebarred("CLIBAR", f.symbol);
    AddSuspendedParticipant("INACT1");
    const size_t requestsBefore = TradeRequestsAtHost();

    // The window's edits of the fetched trade before it validates.
    using Edit = std::function<void(ORDER_INFO&)>;
    auto quantity = [](int32_t q) { return Edit([q](ORDER_INFO& r) { Put(r.cQuantity, std::to_string(q)); }); };
    auto text = [](char* field, size_t size, const char* t) {
        std::memset(field, 0, size);
        std::memcpy(field, t, std::min(std::strlen(t), size - 1));
    };
    auto account = [&](const char* a) { return Edit([=](ORDER_INFO& r) { text(r.cAccountNumber, sizeof r.cAccountNumber, a); }); };
    struct Case {
        const char* name;
        int32_t trade;
        int16_t action;
        int fetched;  // FetchTrade's result
        Edit edit;
        int message;  // the pending error's id (-1 none)
        int field;
    } cases[] = {
        {"number 0", 0, 1, 0, nullptr, 61763, 95},
        {"a dealer's unknown number", 987654, 1, 0, nullptr, 65051, 91},
        {"cancelled", gone, 2, 0, nullptr, 61770, 93},
        {"cancellation passes", buy, 2, 1, account("ACCOUNT"), -1, -1},
        {"unknown instrument", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cInstrumentName, "FUTXYZ"); }, 10060, 2},
        {"unknown contract", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cSymbol, "NOSUCH"); }, 10025, 2},
        {"nothing changed", buy, 1, 1, nullptr, 61768, 86},
        {"a PAN only", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cTradePan1, "ZZZZZ9999Z"); }, 61768, 86},
        {"above the traded quantity", buy, 1, 1, quantity(3 * lot), 61771, 99},
        {"not a lot multiple", buy, 1, 1, quantity(lot + 1), 10040, 96},
        {"below the minimum lot", buy, 1, 1, quantity(lot - 1), 10063, 101},
        {"zero", buy, 1, 1, quantity(0), 10063, 101},
        {"empty", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cQuantity, ""); }, 10038, 8},
        {"odd lot of a whole lot", buy, 1, 1, [&](ORDER_INFO& r) { r.iBookType = 5; Put(r.cQuantity, std::to_string(lot)); }, 10022, 97},
        {"issued capital", capital, 1, 1, account("CLIX"), 10041, 98},
        {"ACCOUNT in any case", buy, 1, 1, account("AccOunt"), 10067, 89},
        {"ACCOUNT on the sell side", sell, 1, 1, [&](ORDER_INFO& r) { Put(r.cOpAccountNumber, "account"); }, 10067, 90},
        {"own id with another participant", buy, 1, 1,
         [&](ORDER_INFO& r) { Put(r.cAccountNumber, "M0001"); Put(r.cTradeParticipant1, "INACT1"); }, 10066, 82},
        {"debarred", buy, 1, 1, account("CLIBAR"), 65320, 89},
        {"unknown participant", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cTradeParticipant1, "NOPART"); }, 10007, 82},
        {"inactive participant", buy, 1, 1, [&](ORDER_INFO& r) { Put(r.cTradeParticipant1, "INACT1"); }, 10008, 84},
        {"a smaller quantity and the own participant", buy, 1, 1,
         [&](ORDER_INFO& r) { Put(r.cQuantity, std::to_string(lot)); Put(r.cTradeParticipant1, "M0001"); }, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTradeFO record;
        ORDER_INFO rec{};
        // A cancellation heard by the channel is stored by the message server's thread.
        if (c.trade == gone) {
            ASSERT_TRUE(PumpUntil([&] {
                CTradeFO probe;
                ORDER_INFO r{};
                probe.FetchTrade(gone, &r);
                return Error(probe).first == 61770;
            }));
        }
        ASSERT_EQ(Fetch(record, c.trade, c.action, &rec), c.fetched);
        if (c.fetched == 1) {
            if (c.edit) c.edit(rec);
            EXPECT_EQ(record.ValidateTradeRequest(rec), c.message == -1 ? 1 : 0);
        }
        std::string message;
        EXPECT_EQ(Error(record, &message), std::make_pair(c.message, c.field));
        if (c.message == 65320) {
            EXPECT_EQ(message, "The Account is debarred from trading for the " + f.symbol + " Symbol");
        }
        // Nothing goes while an error is pending.
        if (c.message != -1) {
            EXPECT_EQ(record.SendTradeRequest(), 0);
            EXPECT_EQ(record.SendTradeRequestNoExpiry(), 0);
        }
    }
    platform::PumpMessages();
    EXPECT_EQ(TradeRequestsAtHost(), requestsBefore);

    // The fetched trade: the dealer's side with its account, PAN and flags; the details of the row.
    CTradeFO record;
    ORDER_INFO rec{};
    ASSERT_EQ(Fetch(record, buy, 1, &rec), 1);
    EXPECT_EQ(rec.iTradeSide, 1);
    EXPECT_STREQ(rec.cAccountNumber, "CLIA");
    EXPECT_STREQ(rec.cTradePan1, "ABCDE1234F");
    EXPECT_STREQ(rec.cTradeText1, "M0001");
    EXPECT_STREQ(rec.cTradeText2, "M0002");
    EXPECT_STREQ(rec.cQuantity, std::to_string(2 * lot).c_str());
    EXPECT_EQ(rec.lTradeQuantity, 2 * lot);
    EXPECT_EQ(rec.lTradePrice, 10000);
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_STREQ(rec.cTraderId, "25");
    EXPECT_EQ(rec.cOrderKind, '1');
    // The change tests compare whole texts with the fetched trade; an account with no client in the
    // master has no PAN.
    EXPECT_EQ(record.IsBuyAccountChanged("CLIA"), 0);
    EXPECT_EQ(record.IsBuyAccountChanged("CLIA "), 1);
    EXPECT_EQ(record.IsPanChanged("ABCDE1234F", 1), 0);
    EXPECT_EQ(record.IsPanChanged("ABCDE1234F", 2), 1);
    EXPECT_EQ(record.GetAccountPan("CLIA", ""), "");
    EXPECT_EQ(record.CheckAccountPan(2, "CLIA", ""), 1);
    EXPECT_EQ(Error(record), std::make_pair(65422, 90));
}

// Both sides the dealer's: side 3 with both accounts and PANs. A modification sent and approved at
// the host (5445, then 2287) is stored, and the next fetch finds the new quantity.
TEST_F(TradeRecord, BothSidesOwnAndAModificationApprovedAtTheHost) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = f.regularLot;
    const int32_t both = TerminalTrade(f, 1, 2 * lot, "CLIA", "ABCDE1234F", true, "PQRST6789K");
    ASSERT_NE(both, 0);
    ASSERT_TRUE(PumpUntil([&] { return Holds(both, 2); }));
    CTradeFO record;
    ORDER_INFO rec{};
    ASSERT_TRUE(PumpUntil([&] { return Fetch(record, both, 1, &rec) == 1 && rec.iTradeSide == 3; }));
    EXPECT_STREQ(rec.cAccountNumber, "CLIA");
    EXPECT_STREQ(rec.cOpAccountNumber, "CLIOWN2");
    EXPECT_STREQ(rec.cTradePan1, "ABCDE1234F");
    EXPECT_STREQ(rec.cTradePan2, "PQRST6789K");

    // A one-sided trade modified: the request's bytes, then the host's approval stored.
    const int32_t one = TerminalTrade(f, 1, 2 * lot, "CLIE", "");
    ASSERT_NE(one, 0);
    CTradeFO modify;
    ASSERT_TRUE(PumpUntil([&] { return Fetch(modify, one, 1, &rec) == 1; }));
    Put(rec.cQuantity, std::to_string(lot));
    Put(rec.cTradeParticipant1, "M0001");
    ASSERT_EQ(modify.ValidateTradeRequest(rec), 1) << Error(modify).first;
    modify.CopyPans(rec);
    host.ClearReceived();
    ASSERT_EQ(modify.SendTradeRequest(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !Received(5445).empty(); }));
    const testhost::Bytes r = Received(5445).front();
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 72)), one);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 76)), 2 * lot);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 86)), lot);
    EXPECT_EQ(r[104], '1');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 126), 12), "M0001       ");
    // The 2287 reaches the log and the stored row: the next fetch has the new quantity.
    ASSERT_TRUE(PumpUntil([&] { return LineOf(one, "B") >= 0 && Lines()[static_cast<size_t>(LineOf(one, "B"))][8] == std::to_string(lot); }));
    CTradeFO again;
    ASSERT_TRUE(PumpUntil([&] { return Fetch(again, one, 1, &rec) == 1 && std::string(rec.cQuantity) == std::to_string(lot); }));
    EXPECT_EQ(rec.lTradeQuantity, lot);
}

// A corporate manager's one-sided trade and a trade not held locally are asked of the host (1700);
// its answer 1701, routed to the trade window, becomes the fetched trade only when it answers the
// inquiry of its trade number.
TEST_F(TradeRecord, AManagerAsksTheHostAndTakesOnlyTheAnswerToItsInquiry) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    ASSERT_EQ(gApp.m_MarketSession[1].m_nUserType, 4);
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = f.regularLot;
    // A trade of the manager's own, stored locally, one-sided; and one of dealer 25's, not held.
    testhost::OrderSpec own;
    own.token = f.token;
    own.side = 1;
    own.volume = lot;
    own.price = 10000;
    own.userId = 20;
    own.brokerId = "M0001";
    own.account = "CLIM";
    ASSERT_GT(host.PlaceOrder(own), 0);
    testhost::OrderSpec other = own;
    other.side = 2;
    other.userId = 7;
    other.brokerId = "M0002";
    ASSERT_GT(host.PlaceOrder(other), 0);
    const int32_t mine = host.Trades().back().fillNumber;
    ASSERT_TRUE(PumpUntil([&] { return Holds(mine, 1); }));
    own.userId = 25;
    ASSERT_GT(host.PlaceOrder(own), 0);
    ASSERT_GT(host.PlaceOrder(other), 0);
    const int32_t dealers = host.Trades().back().fillNumber;

    CTradeFO record;
    CTradeWindowStandIn::Record() = &record;
    for (int32_t trade : {mine, dealers}) {
        SCOPED_TRACE(trade);
        host.ClearReceived();
        CTradeWindowStandIn::Replies().clear();
        ORDER_INFO rec{};
        // The local row is stored by the message server's thread; until then, the same way.
        ASSERT_EQ(Fetch(record, trade, 1, &rec), 0);
        EXPECT_EQ(Error(record), std::make_pair(61686, 71));
        ASSERT_TRUE(PumpUntil([&] { return !Received(1700).empty(); }));
        const testhost::Bytes q = Received(1700).front();
        ASSERT_EQ(q.size(), 54u);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(q.data() + 40)), trade);
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(q.data() + 44)), 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.data() + 46), 5), "M0001");
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(q.data() + 52)), 1);
        ASSERT_TRUE(PumpUntil([] { return !CTradeWindowStandIn::Replies().empty(); }));
        EXPECT_EQ(CTradeWindowStandIn::Replies()[0].code, 1701);
        EXPECT_EQ(CTradeWindowStandIn::Replies()[0].result, 1);
        EXPECT_EQ(record.FetchedTrade().lTradeNumber, trade);
        EXPECT_EQ(record.FetchedTrade().lTradeQuantity, lot);
    }

    // The same answer again, and one of another trade, answer no inquiry: refused, the fetched
    // trade stays.
    testhost::Bytes stray = testhost::BuildHostMessage(1701, 234);
    WriteBE32(stray.data() + 72, static_cast<uint32_t>(mine));
    WriteBE32(stray.data() + 76, static_cast<uint32_t>(7 * lot));
    std::memcpy(stray.data() + 90, "M0001M0002", 10);
    stray[104] = '1';
    CTradeWindowStandIn::Replies().clear();
    WriteBE32(stray.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
    ASSERT_TRUE(host.SendHostMessage(stray));
    ASSERT_TRUE(PumpUntil([] { return !CTradeWindowStandIn::Replies().empty(); }));
    EXPECT_EQ(CTradeWindowStandIn::Replies()[0].result, 0);
    EXPECT_EQ(record.FetchedTrade().lTradeNumber, dealers);
    EXPECT_EQ(record.FetchedTrade().lTradeQuantity, lot);
}

// Member type 4, a trade against another trading member whose side was stored first: the dealer
// is given his own side (a buy) to act on, not the other member's sale.
TEST_F(TradeRecord, ForMemberType4TheOwnSideIsTakenWhicheverWasStoredFirst) {
    testhost::SignOnValues values;
    values.memberCategory = 4;
    host.SetSignOnValues(25, values);
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const int32_t own = TerminalTrade(f, 1, f.regularLot, "CLIA", "");
    ASSERT_NE(own, 0);
    testhost::Bytes model;
    for (const testhost::Bytes& m : Own(2222))
        if (static_cast<int32_t>(ReadBE32(m.data() + 96)) == own) model = m;
    ASSERT_FALSE(model.empty());
    constexpr int32_t kFill = 800101;
    // The other member's sale of the fill first (an order of its own), then the dealer's buy.
    testhost::Bytes other = model;
    std::memcpy(other.data() + 48, "M0002", 5);
    WriteBE16(other.data() + 68, 2);
    WriteBE64(other.data() + 40, std::bit_cast<uint64_t>(1000000000000999.0));
    testhost::Bytes mine = model;
    for (testhost::Bytes* m : {&other, &mine}) {
        WriteBE32(m->data() + 96, static_cast<uint32_t>(kFill));
        WriteBE32(m->data() + 4, static_cast<uint32_t>(testhost::HostNow()));
        ASSERT_TRUE(host.SendHostMessage(*m));
        const int16_t side = m == &other ? 2 : 1;
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<ldb_order_info> rows;
            gApp.m_pDB->GetMultipleOrderTradeStatus(rows, 1);
            return std::any_of(rows.begin(), rows.end(), [&](const ldb_order_info& r) {
                return r.lFillNumber == kFill && r.iBuySell == side && r.iLatestStatus == 2;
            });
        }));
    }
    for (int16_t action : {int16_t{1}, int16_t{2}}) {
        CTradeFO record;
        ORDER_INFO rec{};
        ASSERT_EQ(Fetch(record, kFill, action, &rec), 1) << Error(record).first;
        EXPECT_EQ(rec.iTradeSide, 1) << action;
        EXPECT_EQ(record.FetchedTrade().iTradeSide, 1) << action;
    }
}

// Member type 4: a side is the member's own only when the row's broker id is the own id whole; a
// row of another, a shorter or a blank id is refused for modification and cancellation.
TEST_F(TradeRecord, ForMemberType4OnlyTheOwnBrokerIdWholeIsOwn) {
    testhost::SignOnValues values;
    values.memberCategory = 4;
    host.SetSignOnValues(25, values);
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    ASSERT_EQ(gApp.m_MarketSession[1].MemberType(), 4);
    const testhost::ContractLine& f = futures[0];
    const int32_t lot = f.regularLot;
    const int32_t own = TerminalTrade(f, 1, lot, "CLIA", "");
    ASSERT_NE(own, 0);
    // The dealer's confirmation of that trade, as if of other brokers' trades.
    testhost::Bytes model;
    for (const testhost::Bytes& m : Own(2222))
        if (static_cast<int32_t>(ReadBE32(m.data() + 96)) == own) model = m;
    ASSERT_FALSE(model.empty());
    struct Case {
        const char* name;
        const char* broker;
        int32_t trade;
        int fetched;
    } cases[] = {
        {"own", "M0001", own, 1},
        {"another member", "M0002", 800001, 0},
        {"a shorter id", "M00  ", 800002, 0},
        {"a blank id", "     ", 800003, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trade != own) {
            testhost::Bytes m = model;
            std::memcpy(m.data() + 48, c.broker, 5);
            WriteBE32(m.data() + 96, static_cast<uint32_t>(c.trade));
            WriteBE32(m.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
            ASSERT_TRUE(host.SendHostMessage(m));
        }
        for (int16_t action : {int16_t{1}, int16_t{2}}) {
            CTradeFO record;
            ORDER_INFO rec{};
            // Stored by the message server's thread: the row is there once the refusal names it.
            ASSERT_TRUE(PumpUntil([&] { return Fetch(record, c.trade, action, &rec) == c.fetched && (c.fetched == 1 || Error(record).second == 94); }))
                << Error(record).first;
            if (c.fetched == 0) {
                EXPECT_EQ(Error(record).first, action == 1 ? 61743 : 61708);
            }
        }
    }
}
