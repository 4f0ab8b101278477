// The simulated members' quotes: orders they rest in the books as a market maker would, so that
// the prices a terminal is shown are prices it can trade at.
#include <algorithm>

#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"

namespace testhost {

void CTestHost::QuoteMarket(const std::vector<MarketQuote>& quotes) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    COrderBooks& books = OrderDeskLocked().books;
    const int32_t now = HostNow();
    for (const MarketQuote& q : quotes) books.Quote(q.token, q.bid, q.ask, q.quantity, q.depth, now, &out);
    SendOrderMessagesLocked(out);
}

std::vector<HostTrade> CTestHost::TradesFrom(size_t first) const {
    std::lock_guard guard(m_lock);
    const std::vector<HostTrade>& log = BooksLocked().TradeLog();
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(first, log.size())), log.end()};
}

}  // namespace testhost
