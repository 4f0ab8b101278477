// The trade log's rows from the local database at the end of the logon's message download, and
// from the host's trade messages routed to it: confirmations (2222), modifications (2287) and
// cancellations (2282).
//
// A routed copy is read only when it holds the 172 bytes its reads reach (the modified quantity at
// 168); a shorter one is logged and dropped. Every node is released once, on every path.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/netmessages.h"
#include "orders/outstandingview.h"
#include "outstanding/fooutordlist.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "trades/prevtradesvlistwnd.h"

namespace {

constexpr size_t kTradeLogMessageLength = 172;
constexpr int16_t kTradeConfirmation = 2222;
constexpr int16_t kTradeCancelRecord = 2282;
constexpr int16_t kTradeModifyRecord = 2287;

// A fixed-width text field: up to its first NUL, without trailing blanks.
std::string TradeLogField(const uint8_t* msg, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(msg + at);
    std::string text(p, strnlen(p, width));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string TradeLogTrimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string TradeLogOwnMember() {
    return SessionExists() ? TradeLogTrimmed(gApp.m_MarketSession[1].m_strMember.substr(0, 5)) : std::string();
}

}  // namespace

// ---- loading ----

LRESULT CPrevTradesVListWnd::OnDownloadComplete() {
    if (!m_pModel || !SessionExists() || gApp.m_MarketSession[1].m_bDownloadComplete.Load() == 0) return 1;
    const PRVTRDDISPLAY* selected = SelectedRow();
    ++m_nLoads;
    const int status = m_pModel->LoadTrades(m_display, gApp.m_pDB);
    if (status != 0) {
        // The rows held stay; the next download's end reads again.
        CUtility::LogApplicationError("Trade log: the stored trades could not be read (status " + std::to_string(status) +
                                      "); the rows already listed stay");
        AfxMessageBox(kLoadError, MB_OK);
        return 1;
    }
    // The load shows every loaded row, newest first; the filter bar applies from the next "Filter".
    UpdateCount(selected);
    return 1;
}

// ---- host messages ----

LRESULT CPrevTradesVListWnd::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    LRESULT acted = 0;
    if (m_pModel && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        const size_t length = HIWORD(wParam);
        const int16_t code = length >= kHostHeaderLength ? HostI16(msg, 10) : 0;
        if (code != kTradeConfirmation && code != kTradeCancelRecord && code != kTradeModifyRecord) {
            // Not a trade message of the log.
        } else if (length < kTradeLogMessageLength) {
            CUtility::LogApplicationError("Trade log: message " + std::to_string(code) + " of " + std::to_string(length) +
                                          " bytes is shorter than its layout (" +
                                          std::to_string(kTradeLogMessageLength) + "); dropped");
        } else {
            acted = ApplyHostMessage(msg);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return acted;
}

PRVTRDDISPLAY CPrevTradesVListWnd::BuildRowFromMessage(const uint8_t* msg, int32_t* tradeNumber, int16_t* side) const {
    const int16_t code = HostI16(msg, 10);
    PRVTRDDISPLAY row;
    row.lTradeTime = WireI32(msg, 114);
    char time[16] = {};
    CUtility::FormatDateTime(row.lTradeTime, nullptr, time);
    row.strTime = time;
    *side = WireI16(msg, 68);
    row.strBuySell = *side == 1 ? "B" : "S";
    char date[16] = {};
    CUtility::FormatDateTime(WireI32(msg, 152), date, nullptr);
    row.strExpiry = date;
    row.strSymbol = TradeLogField(msg, 142, 10);
    row.strPrice = CFOOutOrdList::PriceText(WireI32(msg, 104), row.strSymbol);
    row.strAccount = TradeLogField(msg, 58, 10);
    row.strQuantity = std::to_string(WireI32(msg, code == kTradeModifyRecord ? 168 : 100));
    row.strProCli = TradeLogField(msg, 48, 5) == row.strAccount ? "PRO" : "CLI";
    *tradeNumber = WireI32(msg, 96);
    row.strTradeNo = std::to_string(*tradeNumber);
    const double orderNumber = WireDouble(msg, 40);
    row.strOrderNo = CFOOutOrdList::OrderNumberText(orderNumber);
    if (code == kTradeModifyRecord) {
        // A modification keeps the trade type the log holds.
        PRVTRDDISPLAY* held = nullptr;
        if (m_pModel->Lookup(MakeTradeLogKey(*tradeNumber, *side), held) &&
            (held->strTradeType == "RL" || held->strTradeType == "SPD"))
            row.strTradeType = held->strTradeType;
    } else if (IOrderLogView* orders = FindOrderLogView()) {
        // The order log knows whether the order was a spread; an order it does not hold was a
        // regular one that has left it.
        const std::string letter = orders->GetOrderMarketLetter(orderNumber);
        if (letter == "N" || letter == "E") row.strTradeType = "RL";
        else if (letter == "S") row.strTradeType = "SPD";
    }
    row.nCancelled = 0;
    row.strInstrument = TradeLogField(msg, 136, 6);
    if (row.strInstrument.compare(0, 3, "FUT") != 0) {
        row.strStrikePrice = CFOOutOrdList::PriceText(WireI32(msg, 156), row.strSymbol);
        row.strOptionType = TradeLogField(msg, 160, 2);
    }
    return row;
}

int CPrevTradesVListWnd::ApplyHostMessage(const uint8_t* msg) {
    // Another member's trade, or one of the auction book, is not the log's.
    if (TradeLogField(msg, 48, 5) != TradeLogOwnMember()) return 0;
    if (msg[166] == '7') return 0;
    const int16_t code = HostI16(msg, 10);
    if (code == kTradeCancelRecord) {
        PRVTRDDISPLAY* held = nullptr;
        if (!m_pModel->Lookup(MakeTradeLogKey(WireI32(msg, 96), WireI16(msg, 68)), held)) return 0;
        held->nCancelled = 1;
        const auto it = std::find(m_display.begin(), m_display.end(), held);
        if (it != m_display.end()) DropCancelledRows(static_cast<int>(it - m_display.begin()));
        return 1;
    }
    int32_t number = 0;
    int16_t side = 0;
    auto row = std::make_unique<PRVTRDDISPLAY>(BuildRowFromMessage(msg, &number, &side));
    const TradeLogKey key = MakeTradeLogKey(number, side);
    PRVTRDDISPLAY* held = nullptr;
    const bool known = m_pModel->Lookup(key, held);
    if (code == kTradeConfirmation) {
        // A repeat of a known trade side changes nothing.
        if (known) return 0;
        const PRVTRDDISPLAY* selected = SelectedRow();
        PRVTRDDISPLAY* entered = m_pModel->SetRow(key, std::move(row));
        // At the top, whatever the sort; one that fails the filter waits in the model.
        if (entered != nullptr && MatchesFilter(*entered)) {
            m_display.insert(m_display.begin(), entered);
            UpdateCount(selected);
        }
        return 1;
    }
    // 2287: the held row takes the new values in its place and shows again if it was cancelled.
    if (!known) return 0;
    const bool wasCancelled = held->nCancelled != 0;
    *held = std::move(*row);
    held->nCancelled = 0;
    if (wasCancelled && std::find(m_display.begin(), m_display.end(), held) == m_display.end() && MatchesFilter(*held)) {
        const PRVTRDDISPLAY* selected = SelectedRow();
        m_display.insert(m_display.begin(), held);
        UpdateCount(selected);
    } else if (m_pList) {
        m_pList->Invalidate();
    }
    return 1;
}
