#include "trades/tradefo.h"

#include "orders/othosthelperfo.h"

namespace {

constexpr int16_t kTradeActionModify = 1;
constexpr int16_t kTradeActionCancel = 2;

}  // namespace

void CTradeFO::SetRecords(const ORDER_INFO& trade, const ORDER_INFO& asItWas) {
    m_Trade = trade;
    m_OrigTrade = asItWas;
}

int CTradeFO::Send(bool fullKey) {
    if (m_nErrorId != -1) return 0;
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr) return 0;
    if (m_Trade.nAction == kTradeActionCancel)
        return fullKey ? helper->SendTradeCxlRequest(m_Trade) : helper->SendTradeCxlRequestNoExpiry(m_Trade);
    if (m_Trade.nAction == kTradeActionModify)
        return fullKey ? helper->SendTradeModRequest(m_Trade, m_OrigTrade)
                       : helper->SendTradeModRequestNoExpiry(m_Trade, m_OrigTrade);
    return 0;
}

int CTradeFO::SendTradeRequest() { return Send(true); }
int CTradeFO::SendTradeRequestNoExpiry() { return Send(false); }
