// What the host keeps of the order traffic beside its books: request numbers, faults, the books'
// messages, and the answers to inquiries, quick cancellations and spread orders
// (testhost_orders.cpp, testhost_inquiries.cpp, testhost_spreads.cpp). Used under the host's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/wire.h"
#include "platform/clock.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

namespace testhost {

// Exchange seconds now.
inline int32_t HostNow() { return static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset); }

// A spread or combination order the host confirmed and keeps.
struct KeptSpread {
    int32_t userId = 0;
    int legs = 1;  // 1 spread, 2 or 3 a combination
    Bytes record;  // its last answer (480 bytes)
};

struct CTestHost::OrderDesk {
    COrderBooks books;
    std::shared_ptr<HostMarket> market;  // the masters the books' contracts came from
    std::map<int32_t, int32_t> lastSequence;
    std::vector<std::string> faults;
    std::vector<OrderMessage> messages;
    // Refusals scripted for the codes the books do not answer.
    std::map<int16_t, std::deque<OrderRefusal>> scripts;
    std::vector<HostAuction> auctions;
    std::map<double, KeptSpread> spreads;
    // The last state of spread and combination orders that left the book traded in full.
    std::map<double, Bytes> spreadsDone;
    double lastSpreadNumber = 0;
    // The self-trade prevention bit each user's requests must carry, where a test said.
    std::map<int32_t, bool> expectedStp;
    // The trade requests (5440, 5445) approved, by user: the code and the body: a second alike is a repeat.
    std::set<std::pair<int32_t, Bytes>> tradeRequests;

    // A new spread order (kept, its last answer its record) meets the kept spreads of the same leg
    // pair on the other side, best price difference first, then the oldest: each match trades
    // both legs at the resting order's difference (a 2222 per leg and side). A spread left with
    // nothing is no longer kept (testhost_spreadbook.cpp).
    void MatchSpread(double number, int32_t now, std::vector<OrderMessage>* out);
    // The picture of a leg pair's spread book for its 7211: the best buy (first leg bought) and
    // sell with their remaining quantity, and the day's traded quantity, high, low and last.
    SpreadBookQuote SpreadQuote(int32_t leg1, int32_t leg2) const;
    std::map<std::pair<int32_t, int32_t>, SpreadBookQuote> spreadTrades;  // traded part, by leg pair
    // A combination order's legs filled whole against the books, or not at all (false).
    bool FillCombination(const Bytes& order, int legs, int32_t userId, int32_t now, std::vector<OrderMessage>* out);

    // The next scripted refusal of code; false when there is none.
    bool TakeScript(int16_t code, OrderRefusal* refusal) {
        auto it = scripts.find(code);
        if (it == scripts.end() || it->second.empty()) return false;
        OrderRefusal& front = it->second.front();
        *refusal = front;
        if (front.count > 0 && --front.count == 0) it->second.pop_front();
        return true;
    }
};

}  // namespace testhost
