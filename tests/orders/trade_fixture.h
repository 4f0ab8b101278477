// Trades of dealer 25 against another member's resting order at the test host, and the host's
// trade messages handed to a derivatives message processor as the message server's thread hands
// them (header in host order, body in wire order, zero-padded). The helper's row store records
// what it is handed and answers as a test says; the slips are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/order.h"
#include "session/marketsession.h"
#include "orders/othosthelperfo.h"
#include "net/slipposter.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/orders/order_host_fixture.h"

namespace orderstest {

// What a trade row writer was handed, as it saw the message then.
struct TradeStoreCall {
    TradeRowKind kind;
    bool auction;
    int16_t code;
    std::vector<uint8_t> msg;  // the first 296 bytes when handed
};

class CRecordingTradeStore : public IOrderRowStore {
public:
    explicit CRecordingTradeStore(std::vector<TradeStoreCall>* calls, const int* answer, int32_t token)
        : m_calls(calls), m_answer(answer), m_token(token) {}
    int StoreOrderRow(OrderRowKind, const uint8_t*) override { return kRowNotStored; }
    int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) override {
        m_calls->push_back({kind, auction, HostI16(msg, 10), std::vector<uint8_t>(msg, msg + 296)});
        if (*m_answer == 0 && traded != nullptr && kind == TradeRowKind::Confirmed) {
            traded->lToken = m_token;
            const double quantity = WireI32(msg, 100);
            (WireI16(msg, 68) == 1 ? traded->dBought : traded->dSold) = quantity;
        }
        return *m_answer;
    }
    int StoreSpreadRow(SpreadRowKind, const uint8_t*) override { return kRowNotStored; }
    int UpdateGiveUpRows(GiveUpRowKind, const uint8_t*) override { return kRowNotStored; }
    int CancelAllOutstandingRows(bool, const uint8_t*) override { return kRowNotStored; }

private:
    std::vector<TradeStoreCall>* m_calls;
    const int* m_answer;
    int32_t m_token;
};

class CRecordingSlips : public CSlipPoster {
public:
    void PostOrderSlip(const uint8_t* m, size_t n) override { orders.emplace_back(m, m + n); }
    void PostTradeSlip(const uint8_t* m, size_t n) override { trades.emplace_back(m, m + n); }
    void PostExerciseSlip(const uint8_t*, size_t) override {}
    void PostSpreadOrderSlip(const uint8_t*, size_t) override {}
    void PostGiveUpSlip(const uint8_t*, size_t) override {}
    void LoadOnlinePrintSettings() override {}
    std::vector<std::vector<uint8_t>> orders, trades;
};

class TradeHostTest : public OrderHostTest {
protected:
    static constexpr int32_t kOtherUser = 7;

    void SetUp() override {
        OrderHostTest::SetUp();
        if (HasFatalFailure()) return;
        testhost::HostMarket market;
        market.contracts = m_market.contracts;
        host.SetMarket(market);
        Helper().SetRowStore(std::make_unique<CRecordingTradeStore>(&storeCalls, &storeAnswer, Futures().token));
        InstallSlipPoster(&slips);
        processor = std::make_unique<CFOMessage>();
        m_savedUserType = gApp.m_MarketSession[1].m_nUserType;
    }
    void TearDown() override {
        InstallSlipPoster(nullptr);
        processor.reset();
        gApp.m_MarketSession[1].m_nUserType = m_savedUserType;
        OrderHostTest::TearDown();
    }

    // User 7 of member M0002 places an order at 100.00 on the host; its number.
    double Other(int16_t side, int32_t quantity = 100) {
        testhost::OrderSpec s;
        s.token = Futures().token;
        s.side = side;
        s.volume = quantity;
        s.price = 10000;
        s.userId = kOtherUser;
        s.brokerId = "M0002";
        s.account = "OTHER01";
        return host.PlaceOrder(s);
    }
    // Dealer 25 buys quantity at 100.00 against user 7's resting sell: the dealer's 2222.
    testhost::Bytes Trade(int32_t quantity = 100, const char* account = "CLIENT1") {
        EXPECT_GT(Other(2, quantity), 0);
        ORDER_INFO buy = FuturesOrder();
        Put(buy.cQuantity, std::to_string(quantity));
        Put(buy.cAccountNumber, account);
        const size_t before = OwnMessages(2222).size();
        EXPECT_EQ(Helper().SendOrderRequest(&buy, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return OwnMessages(2222).size() > before; }));
        const auto trades = OwnMessages(2222);
        return trades.empty() ? testhost::Bytes(296, 0) : trades.back();
    }
    // The host's messages of code to dealer 25, as sent (network order).
    std::vector<testhost::Bytes> OwnMessages(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    testhost::Bytes Notice(const testhost::TradeNotice& n) {
        const size_t before = OwnMessages(n.code).size();
        EXPECT_TRUE(host.SendTradeNotice(n));
        const auto all = OwnMessages(n.code);
        return all.size() > before ? all.back() : testhost::Bytes(296, 0);
    }

    struct Dispatched {
        MESSAGE_AREA_RECORD rec{};
        int16_t disposition = 0;
        std::string Line(int i) const { return LineText(&rec, i); }
    };
    // The message as the thread handler hands it to the processor.
    static std::vector<uint8_t> HandlerCopy(const testhost::Bytes& raw) {
        std::vector<uint8_t> m(kHostMessageBuffer, 0);
        std::memcpy(m.data(), raw.data(), std::min(raw.size(), m.size()));
        CUtility::SwapHeader(m.data());
        return m;
    }
    Dispatched Dispatch(const testhost::Bytes& raw) {
        Dispatched d;
        std::vector<uint8_t> m = HandlerCopy(raw);
        int handled = 0;
        processor->DispatchMessage(&handled, m.data(), raw.size(), HostI16(m.data(), 10), &d.rec, &d.disposition);
        EXPECT_EQ(handled, 1);
        return d;
    }

    // The start the dispatch writes: log time, "M/C :" and the digit.
    static std::string Start(const testhost::Bytes& raw, size_t timeAt = 4) {
        char time[16] = {};
        CUtility::SecondsToTimeText(static_cast<int32_t>(ReadBE32(raw.data() + timeAt)), time);
        return std::string(time) + "  M/C :" + std::to_string(static_cast<signed char>(raw[37]) % 10) + "  ";
    }
    std::string ContractText() const {
        return Futures().instrument + " " + Futures().symbol;
    }
    std::string ExpiryText() const {
        char date[16] = {};
        CUtility::FormatDateTime(Futures().expiry, date, nullptr);
        return date;
    }
    static int32_t Be32(const testhost::Bytes& m, size_t at) { return static_cast<int32_t>(ReadBE32(m.data() + at)); }

    void BeAdministrator() {
        gApp.m_MarketSession[1].m_nUserType = kUserTypeAdmin;
    }

    std::vector<TradeStoreCall> storeCalls;
    int storeAnswer = 0;
    CRecordingSlips slips;
    std::unique_ptr<CFOMessage> processor;

private:
    int16_t m_savedUserType = 0;
};

}  // namespace orderstest
