// Dealer 25 trading in the running terminal: contracts in lots of 25 that expire at the exchange's
// time of day, another member's sell resting at the test host, the dealer's buy crossing it, and
// the trade rows the terminal stores.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "orders/othosthelperfo.h"
#include "testhost/orderbook.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace orderstest {

// The other member's user at the host.
constexpr int32_t kTradesOtherUser = 7;

// Contracts expire at 14:30 exchange time, as the terminal keys them (the trade rows' contract
// then finds its token in the security master, as the next logon's rebuild does), in lots of 25.
inline void ShapeForTrading(testhost::HostMarket& market) {
    for (testhost::ContractLine& c : market.contracts) {
        if (c.expiry > 0) c.expiry = testhost::ExpiryAhead(0, c.expiry);
        c.minimumLot = c.regularLot = 25;
    }
}

// Another member's sell of the contract resting at 100.00.
inline void RestSellAt(testhost::CTestHost& host, int32_t token, int32_t quantity) {
    testhost::OrderSpec s;
    s.token = token;
    s.side = 2;
    s.volume = quantity;
    s.price = 10000;
    s.userId = kTradesOtherUser;
    s.brokerId = "M0002";
    s.account = "OTHER01";
    ASSERT_GT(host.PlaceOrder(s), 0);
}

// The dealer's 2222 messages so far, as the host sent them.
inline std::vector<testhost::Bytes> DealerTradesAt(const testhost::CTestHost& host) {
    std::vector<testhost::Bytes> out;
    for (const testhost::OrderMessage& m : host.OrderMessages())
        if (m.userId == 25 && m.Code() == 2222) out.push_back(m.msg);
    return out;
}

inline int32_t FillOf(const testhost::Bytes& m) { return static_cast<int32_t>(ReadBE32(m.data() + 96)); }

// The regular-book rows that match, in stored order.
template <typename Match>
std::vector<ldb_order_info> RowsWhere(Match match) {
    LdbOrderList all;
    gApp.m_pDB->GetOrderTradeInfo(all, 1);
    std::vector<ldb_order_info> out;
    for (const auto& r : all)
        if (r != nullptr && match(*r)) out.push_back(*r);
    return out;
}
inline std::vector<ldb_order_info> RowsOfFill(int32_t fill) {
    return RowsWhere([&](const ldb_order_info& r) { return r.lFillNumber == fill && r.iOrderTradeStatus >= 11; });
}

// Dealer 25 buys quantity of contract c at 100.00, crossing the resting sell; the dealer's 2222,
// once the terminal has stored its trade row.
inline testhost::Bytes BuyAt(const testhost::CTestHost& host, const testhost::ContractLine& c, int32_t quantity) {
    ORDER_INFO o = NewClientOrder(c);
    std::strcpy(o.cQuantity, std::to_string(quantity).c_str());
    const size_t before = DealerTradesAt(host).size();
    EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
    EXPECT_TRUE(PumpUntil([&] { return DealerTradesAt(host).size() > before; }));
    const std::vector<testhost::Bytes> trades = DealerTradesAt(host);
    if (trades.size() <= before) return testhost::Bytes(296, 0);
    const testhost::Bytes trade = trades.back();
    EXPECT_TRUE(PumpUntil([&] { return !RowsOfFill(FillOf(trade)).empty(); })) << "no trade row stored";
    return trade;
}

class TradingAppFixture : public OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        ShapeForTrading(market);
        host.SetMarket(market);
    }

    void RestSell(int32_t quantity) { RestSellAt(host, future.lToken, quantity); }
    std::vector<testhost::Bytes> DealerTrades() const { return DealerTradesAt(host); }
    testhost::Bytes Buy(int32_t quantity) {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token == future.lToken) return BuyAt(host, c, quantity);
        ADD_FAILURE() << "no contract of token " << future.lToken;
        return testhost::Bytes(296, 0);
    }
    static int32_t Fill(const testhost::Bytes& m) { return FillOf(m); }

    ldb_security_info future{};
};

}  // namespace orderstest
