/*
 * Holds the pending error and the fetched trade that the derived class's checks, fetches and
 * requests share. A failed check leaves its message and field through Refuse, GetLastError turns
 * them into text without clearing them, and a host reply passes through the order helper before it
 * may replace the fetched trade.
 */
#include "trades/trade.h"

#include "orders/othosthelperfo.h"
#include "platform/resource.h"

namespace {
constexpr int32_t kTradeDebarredMessage = 65320;
}  // namespace

CTrade::CTrade() = default;
CTrade::~CTrade() = default;

int CTrade::Refuse(int32_t message, int32_t field) {
    m_nMessage = message;
    m_nField = field;
    return 0;
}

int CTrade::GetLastError(std::string& text, int* field) {
    text.clear();
    if (m_nMessage == -1) {
        if (field != nullptr) *field = -1;
        return -1;
    }
    if (field != nullptr) *field = m_nField;
    text = LoadString(static_cast<UINT>(m_nMessage));
    // The symbol comes from m_Trade, so a check must have stored the record there before it leaves
    // this message.
    if (m_nMessage == kTradeDebarredMessage) text += std::string(m_Trade.cSymbol, strnlen(m_Trade.cSymbol, sizeof m_Trade.cSymbol)) + " Symbol";
    return m_nMessage;
}

int CTrade::ProcessHostReply(const uint8_t* msg, size_t length, ORDER_INFO* record, void* row, int* code, std::string* text) {
    std::string local;
    std::string& out = text != nullptr ? *text : local;
    out.clear();
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr || msg == nullptr) return 0;
    int transaction = 0;
    const int result = helper->ClassifyHostReply(msg, record, row, &transaction, out, length);
    if (code != nullptr) *code = transaction;
    // Only an answer the helper took (one that answers this terminal's inquiry) is the trade.
    if (transaction == 1701 && result == 1 && record != nullptr) m_Fetched = *record;
    return result;
}
