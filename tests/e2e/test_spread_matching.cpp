// Spread orders of a logged-on dealer, validated as the multi-leg window validates them and sent by
// the order helper, meet in the test host's spread book; the answers and trades come back over
// the real channel to the dispatch, the rows to a recording row store that keeps them in the local
// database (the trades through the terminal's own row store), the lines to the real message window,
// the notices to stand-ins of the spread outstanding-orders window and the multi-leg order window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ldb/securityfields.h"
#include "ldb/uploadldb.h"
#include "orders/order.h"
#include "testhost/masterfiles.h"
#include "tests/common/app_log.h"
#include "tests/orders/order_db_fixture.h"
#include "tests/orders/spread_fixture.h"

using namespace spreadtest;

namespace {

class SpreadMatchingEndToEnd : public SpreadAppTest {
protected:
    void SetUp() override {
        SpreadAppTest::SetUp();
        if (HasFatalFailure()) return;
        // The contract and spread masters of the host's market, as the day's upload loads them.
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        spec.participants = 1;
        spec.securities = 1;
        ASSERT_TRUE(testhost::WriteMasterFiles(CUtility::ToLocalPath("C:\\"), testhost::GenerateMarket(spec), spec));
        CUploadLDB upload(1, db);
        ASSERT_EQ(upload.UploadSpreadContractFile(), 1);
        gApp.m_Utility.LoadSecurityMaps();
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<CSpreadRowStore>(true));
    }

    // The dealer's trade rows of a fill in the local trade book.
    static std::vector<ldb_order_info> TradeRows(int32_t fill) {
        LdbOrderList all;
        gApp.m_pDB->GetOrderTradeInfo(all, 1);
        std::vector<ldb_order_info> out;
        for (const auto& r : all)
            if (r != nullptr && r->lFillNumber == fill && r->iOrderTradeStatus >= 11) out.push_back(*r);
        return out;
    }

    // The multi-leg window's record of a new spread on the first two futures for the dealer's
    // client: the first leg's side, the quantity, the price difference as typed.
    MULTILEG_ORDER_REC Window(int firstSide, int32_t quantity, const char* difference) const {
        MULTILEG_ORDER_REC w{};
        w.lSpreadKind = firstSide == 1 ? 1 : 0;
        auto leg = [&](int nth, int side, const char* price) {
            const testhost::ContractLine& c = futures[static_cast<size_t>(nth)];
            MULTILEG_WINDOW_LEG l{};
            Put(l.cInstrumentName, c.instrument);
            Put(l.cSymbol, c.symbol);
            l.lExpiryDate = c.expiry;
            l.lStrikePrice = c.strike;
            Put(l.cOptionType, c.optionType);
            l.lBuySell = side;
            Put(l.cPrice, price);
            l.lQuantity = quantity;
            return l;
        };
        w.Legs[0] = leg(0, firstSide, difference);
        w.Legs[1] = leg(1, firstSide == 1 ? 2 : 1, "PRICE DIFF");
        // The member's own account: the participant is the member's.
        w.lClientMark = 0;
        Put(w.cAccount, "ACCOUNT");
        Put(w.cParticipant, "PARTICIPANT");
        Put(w.cRemarks, "SPREAD NOTE");
        return w;
    }
    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
    // Through the order model as the multi-leg window sends it: 0 when the request went.
    static int SendFromWindow(const MULTILEG_ORDER_REC& w) {
        COrderFO order;
        if (const int field = order.ValidateMultiLegAtLeg1(&w)) return field;
        if (const int field = order.ValidateMultiLegAtLeg2(&w)) return field;
        return order.ValidateAndSendMultiLegOrder(&w);
    }
};

}  // namespace

TEST_F(SpreadMatchingEndToEnd, ARestingSpreadTradesBothLegsWithACrossingOne) {
    OpenStandIns();
    if (HasFatalFailure()) return;
    details->legs = {futures[0].token, futures[1].token};
    // The least quantity the contract master allows on both legs, as the dealer would enter it.
    ldb_security_info first{}, second{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(futures[0].token, &first), 0);
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(futures[1].token, &second), 0);
    const int32_t q = std::max(secfield::MinimumLot(first), secfield::MinimumLot(second));
    ASSERT_GT(q, 0) << secfield::RegularLot(first);

    // A sell of the first leg at a difference of 0.10 rests in the host's book.
    ASSERT_EQ(SendFromWindow(Window(2, q, "0.10")), 0);
    ASSERT_TRUE(PumpUntil([&] { return host.SpreadOrderNumbers().size() == 1; }));
    const double resting = host.SpreadOrderNumbers()[0];
    // A buy at 0.15 crosses it: both legs trade at the resting order's difference.
    const size_t tradesBefore = Own(2222).size();
    ASSERT_EQ(SendFromWindow(Window(1, q, "0.15")), 0);
    ASSERT_TRUE(PumpUntil([&] { return Own(2222).size() == tradesBefore + 4; }));
    EXPECT_TRUE(host.SpreadOrderNumbers().empty());
    const double crossing = WireDouble(Own(2124).back().data(), 98);
    const std::vector<Bytes> trades = Own(2222);
    for (size_t i = tradesBefore; i < trades.size(); ++i) EXPECT_EQ(ReadBE32(trades[i].data() + 100), static_cast<uint32_t>(q));
    // The 2124 line puts " AND " between the legs.
    const std::string head = "SellSpread ORDER " + NumberText(crossing) + "   CONFIRMED\t";
    ASSERT_TRUE(PumpUntil([&] { return Shows("\t\tRe:SPREAD NOTE " + head); })) << ::testing::PrintToString(ShownLines());
    bool and_ = false;
    for (const std::string& l : ShownLines()) and_ = and_ || (l.find("Buy O U ") != std::string::npos && l.find(" AND ") != std::string::npos);
    EXPECT_TRUE(and_) << ::testing::PrintToString(ShownLines());

    // Each answer reached the row store before its line was shown, as the host sent it.
    for (double number : {resting, crossing}) {
        std::vector<RowCall> rows;
        for (const RowCall& c : CSpreadRowStore::Calls())
            if (c.what.rfind("spread", 0) == 0 && c.spread.dOrderNumber == number) rows.push_back(c);
        ASSERT_EQ(rows.size(), 1u) << NumberText(number);
        EXPECT_EQ(rows[0].code, 2124);
        const Bytes sent = [&] {
            for (const Bytes& m : Own(2124))
                if (WireDouble(m.data(), 98) == number) return m;
            return Bytes();
        }();
        EXPECT_EQ(Bytes(rows[0].message.begin() + 40, rows[0].message.end()), Bytes(sent.begin() + 40, sent.end()));
    }
    // Both legs of both orders came off the stored rows: every leg of each has traded.
    ASSERT_TRUE(PumpUntil([&] { return StoredSpread(crossing).iOrderTradeStatus == 4 && StoredSpread(resting).iOrderTradeStatus == 4; }))
        << StoredSpread(crossing).iOrderTradeStatus << " " << StoredSpread(resting).iOrderTradeStatus;
    // Each leg's trade is a row of the dealer's trade book, for its order and side.
    for (size_t i = tradesBefore; i < trades.size(); ++i) {
        const Bytes& t = trades[i];
        const std::vector<ldb_order_info> rows = TradeRows(static_cast<int32_t>(ReadBE32(t.data() + 96)));
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const ldb_order_info& r) {
                                    return r.dOrderNumber == WireDouble(t.data(), 40) && r.iBuySell == WireI16(t.data(), 68);
                                }),
                  1)
            << i;
    }

    // A trade of the crossing order on a contract of neither leg (another expiry): the trade is
    // kept, the spread row stays as it was, and the spread rows are free to write.
    Bytes stray;
    for (size_t i = tradesBefore; i < trades.size() && stray.empty(); ++i)
        if (WireDouble(trades[i].data(), 40) == crossing) stray = trades[i];
    ASSERT_FALSE(stray.empty());
    WriteBE32(stray.data() + 152, ReadBE32(stray.data() + 152) + 86400);
    WriteBE32(stray.data() + 96, 99999);
    const ldb_spd_order_info before = StoredSpread(crossing);
    ASSERT_TRUE(host.SendHostMessage(stray));
    ASSERT_TRUE(PumpUntil([&] { return !TradeCallOf(99999).what.empty(); }));
    EXPECT_EQ(TradeCallOf(99999).fillStatus, 0);
    EXPECT_EQ(TradeRows(99999).size(), 1u);
    const ldb_spd_order_info after = StoredSpread(crossing);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(gApp.m_pDB->LDBRecLock(ldbrec::kSpreadOrder, "w", 1), 0);
    EXPECT_EQ(gApp.m_pDB->LDBRecFree(ldbrec::kSpreadOrder, 1), 0);
    EXPECT_NE(ApplicationLogText().find("Spread row of a trade of transaction 2222, fill 99999 not stored"), std::string::npos);

    // The system's cancellation is no notice of the window's; the dealer's cancellation of a
    // spread of its leg pair is.
    ASSERT_EQ(SendFromWindow(Window(1, q, "0.05")), 0);
    ASSERT_TRUE(PumpUntil([&] { return host.SpreadOrderNumbers().size() == 1; }));
    const double own = host.SpreadOrderNumbers()[0];
    ASSERT_TRUE(host.CancelSpreadBySystem(own, 0));
    ASSERT_TRUE(PumpUntil([&] { return CallsOf(9004).size() == 1; }));
    platform::PumpMessages();
    EXPECT_TRUE(details->notices.empty());  // 9004 is no notice of the window's
    MULTILEG_ORDER_REC again = Window(1, q, "0.05");
    ASSERT_EQ(SendFromWindow(again), 0);
    ASSERT_TRUE(PumpUntil([&] { return host.SpreadOrderNumbers().size() == 1; }));
    const double cancelled = host.SpreadOrderNumbers()[0];
    MULTI_LEG_ORDER cancel = Spread(1, 100, 5, 0, 1);
    cancel.lAction = 1;
    cancel.dOrderNumber = cancelled;
    ASSERT_EQ(Send(cancel, 2130), cancelled);
    ASSERT_TRUE(PumpUntil([&] { return !details->notices.empty(); }));
    EXPECT_EQ(details->notices, (std::vector<std::pair<int, double>>{{2130, cancelled}}));

    // A spread the exchange does not allow reaches the multi-leg window whole.
    host.ScriptOrderRefusal(2100, {16607, 0, 1});
    ASSERT_EQ(SendFromWindow(Window(1, q, "0.05")), 0);
    ASSERT_TRUE(PumpUntil([&] { return !multiLeg->received.empty(); }));
    EXPECT_EQ(multiLeg->received[0].first, 2154);
    EXPECT_EQ(multiLeg->received[0].second.size(), 480u);
    EXPECT_TRUE(host.OrderFaults().empty()) << ::testing::PrintToString(host.OrderFaults());
}
