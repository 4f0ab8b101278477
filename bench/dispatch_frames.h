// What the benchmarks of the host's order messages share: the dealer's confirmations (2073) and
// trades (2222) as the test host frames them, a row store that writes nowhere, and the renumbering
// that makes each pass a new day's worth of the same orders and trades.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "net/netmessages.h"
#include "net/tcpvalidator.h"
#include "orders/orderrowstore.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

namespace bench {

// Every row taken at once and written nowhere: the handlers' path without the database rows.
class CNoRowStore : public IOrderRowStore {
public:
    int StoreOrderRow(OrderRowKind, const uint8_t*) override { return 0; }
    int StoreTradeRow(TradeRowKind, bool, const uint8_t*, STORED_TRADE*) override { return 0; }
    int StoreSpreadRow(SpreadRowKind, const uint8_t*) override { return 0; }
    int UpdateGiveUpRows(GiveUpRowKind, const uint8_t*) override { return 0; }
    int CancelAllOutstandingRows(bool, const uint8_t*) override { return 0; }
};

// The host's frames of a batch, each behind its 22-byte prefix as the host sends it, and the
// sender that numbers them.
struct HostFrames {
    std::vector<std::vector<uint8_t>> frames;
    CTCPValidator sender;
};

// A market of one asset, one expiry and one strike, set on the host.
inline testhost::HostMarket SmallMarket(testhost::CTestHost& host) {
    testhost::MarketSpec spec;
    spec.assets = 1;
    spec.expiries = 1;
    spec.strikes = 1;
    testhost::HostMarket market = testhost::BuildHostMarket(spec);
    host.SetMarket(market);
    return market;
}

inline const testhost::ContractLine* LastFuture(const testhost::HostMarket& market) {
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument.rfind("FUT", 0) == 0) future = &c;
    return future;
}

// The dealer's buys, each filled by another member's resting sell at 100.00: a 2073 and a 2222
// each, alternating, pairs of them; or the 2222s alone.
inline void BuildDealerFrames(HostFrames& out, int pairs, int32_t dealer, bool tradesOnly = false) {
    testhost::CTestHost host;
    const testhost::HostMarket market = SmallMarket(host);
    const testhost::ContractLine* future = LastFuture(market);
    if (future == nullptr) return;
    for (int i = 0; i < pairs; ++i) {
        testhost::OrderSpec sell;
        sell.token = future->token;
        sell.side = 2;
        sell.volume = 100;
        sell.price = 10000;
        sell.userId = 7;
        sell.brokerId = "M0002";
        host.PlaceOrder(sell);
        testhost::OrderSpec buy = sell;
        buy.side = 1;
        buy.userId = dealer;
        buy.brokerId = "M0001";
        buy.account = "AB1234";
        host.PlaceOrder(buy);
    }
    std::vector<testhost::Bytes> confirmations, trades;
    for (const testhost::OrderMessage& m : host.OrderMessages()) {
        if (m.userId != dealer) continue;
        if (m.Code() == 2073) confirmations.push_back(m.msg);
        if (m.Code() == 2222) trades.push_back(m.msg);
    }
    for (size_t i = 0; i < confirmations.size() && i < trades.size(); ++i) {
        for (const testhost::Bytes* body : {&confirmations[i], &trades[i]}) {
            if (tradesOnly && body == &confirmations[i]) continue;
            std::vector<uint8_t> frame(kFramePrefixLength + body->size());
            std::memcpy(frame.data() + kFramePrefixLength, body->data(), body->size());
            const int total = out.sender.GenerateLength(frame.data(), static_cast<int>(body->size()));
            out.sender.GenerateChecksum(frame.data(), total);
            out.frames.push_back(std::move(frame));
        }
    }
}

// The dealer's resting buys, each modified once by the host (a larger volume at a higher price):
// the 2074s alone, `orders` of them.
inline void BuildModificationFrames(HostFrames& out, int orders, int32_t dealer) {
    testhost::CTestHost host;
    const testhost::HostMarket market = SmallMarket(host);
    const testhost::ContractLine* future = LastFuture(market);
    if (future == nullptr) return;
    for (int i = 0; i < orders; ++i) {
        testhost::OrderSpec buy;
        buy.token = future->token;
        buy.side = 1;
        buy.volume = 100;
        buy.price = 9000;
        buy.userId = dealer;
        buy.brokerId = "M0001";
        buy.account = "AB1234";
        testhost::OrderSpec change = buy;
        change.code = 2040;
        change.orderNumber = host.PlaceOrder(buy);
        change.volume = 200;
        change.price = 9100;
        host.PlaceOrder(change);
    }
    for (const testhost::OrderMessage& m : host.OrderMessages()) {
        if (m.userId != dealer || m.Code() != 2074) continue;
        std::vector<uint8_t> frame(kFramePrefixLength + m.msg.size());
        std::memcpy(frame.data() + kFramePrefixLength, m.msg.data(), m.msg.size());
        const int total = out.sender.GenerateLength(frame.data(), static_cast<int>(m.msg.size()));
        out.sender.GenerateChecksum(frame.data(), total);
        out.frames.push_back(std::move(frame));
    }
}

// A modification (header in host order) given the number of order `first` + `n`.
inline void RenumberModification(uint8_t* msg, double first, int64_t n) {
    const double order = first + static_cast<double>(n);
    uint64_t bits = 0;
    std::memcpy(&bits, &order, sizeof bits);
    WriteBE32(msg + 98, static_cast<uint32_t>(bits >> 32));
    WriteBE32(msg + 102, static_cast<uint32_t>(bits));
}

// A message of a batch of pairs renumbered for pass `pass` (header in host order): its own order
// and fill numbers, so that nothing of it was heard before. index counts the batch's trades.
inline void RenumberDealerMessage(uint8_t* msg, int64_t pass, int64_t& index, int pairs) {
    const int16_t code = HostI16(msg, 10);
    const bool trade = code == 2222;
    if (!trade && code != 2073) return;
    const double order = 9.0e15 + static_cast<double>(pass * pairs + index);
    uint64_t bits = 0;
    std::memcpy(&bits, &order, sizeof bits);
    uint8_t* at = msg + (trade ? 40 : 98);
    WriteBE32(at, static_cast<uint32_t>(bits >> 32));
    WriteBE32(at + 4, static_cast<uint32_t>(bits));
    if (trade) {
        WriteBE32(msg + 96, static_cast<uint32_t>(1000000 + pass * pairs + index));
        ++index;
    }
}

}  // namespace bench
