// Three small mechanisms around the market data of the rows: the change highlight that fades at
// the third tick of timer 1700, the row refresh request (1130) throttled by timer 1800, and the
// dealer's own traded quantities posted after each trade.
#include <cstring>

#include "controls/gridctrl.h"
#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "net/msgserverth.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

using namespace mwcells;

namespace {

constexpr int16_t TC_MARKET_WATCH_REQ = 1130;
// The two forms of the request: a 16-bit token for "CM", a 32-bit one for "CO".
constexpr uint16_t kRequestLengthCM = 44;
constexpr uint16_t kRequestLengthCO = 46;
constexpr int kAdministrator = 6;
// The selected row's cells that keep the selection entry.
constexpr int kSelectionColumns = 6;

// The header in host order; the channel turns it when it sends.
void WriteRequestHeader(uint8_t* request, uint16_t length) {
    HOST_MSG_HEADER header{};
    header.nTransactionCode = TC_MARKET_WATCH_REQ;
    header.nMessageLength = static_cast<int16_t>(length);
    std::memcpy(request, &header, sizeof header);
}

}  // namespace

// ---- timers ----

void CMarketWatch::OnTimer(UINT id) {
    if (id == kRefreshTimer) OnRefreshTimer();
    else if (id == kHighlightTimer) OnHighlightTick();
    else CMDIChildView::OnTimer(id);
}

void CMarketWatch::OnHighlightTick() {
    if (!m_pGrid) return;
    // The batch also paints the cells a market-data delivery left queued while hidden.
    m_pGrid->SetBatchPaint(1, 200);
    m_pGrid->DecayChangeMarks();
    m_pGrid->SetBatchPaint(0);
    const int selected = m_pGrid->GetSelectedRow();
    if (selected >= 0 && selected < m_pGrid->GetRowCount()) {
        for (int column = 0; column < kSelectionColumns; ++column) m_pGrid->SetItemMark(selected, column, 1);
    }
}

void CMarketWatch::OnRefreshTimer() {
    m_bRefreshGate = 1;
    if (!KillTimer(kRefreshTimer)) AfxMessageBox(kRefreshTimerKillFailed, MB_OK);
}

// ---- refresh requests ----

void CMarketWatch::PrimeOrRequestRow(int row, int32_t token, int market, int skipIfPending, int primeResult,
                                     int noPriming, const RowReads* reads) {
    if (token == 0) return;
    if (PrimeRow(row, 0, skipIfPending, primeResult, noPriming, reads) == 0 && IsLoggedOn(market))
        RequestRowRefresh(row);
}

void CMarketWatch::RequestRowRefresh(int row) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return;
    const int32_t token = m_pGrid->GetRowData(row, kMwAttrToken);
    if (token <= 0) return;
    // An administrator on "CO" asks for nothing, whatever the row's market.
    if (gApp.m_MarketSession[1].m_nUserType == kAdministrator) return;
    const int market = MarketOfToken(token);
    const auto kind = static_cast<uint16_t>(GetRowKind(row));
    uint8_t request[kRequestLengthCO] = {};
    const uint16_t length = market == 0 ? kRequestLengthCM : kRequestLengthCO;
    WriteRequestHeader(request, length);
    uint8_t* body = request + kHostHeaderLength;
    if (market == 0) {
        WriteBE16(body, static_cast<uint16_t>(token));
        WriteBE16(body + 2, kind);
    } else {
        WriteBE32(body, static_cast<uint32_t>(token));
        WriteBE16(body + 4, kind);
    }
    const uint32_t keys = static_cast<uint32_t>(m_pGrid->GetRowData(row, kMwAttrKind));
    if (keys & kAddedHere) {
        PostCompositionLine(row);
        m_pGrid->SetRowData(row, static_cast<int32_t>(keys | kAddedHere), kMwAttrKind);
    }
    if (m_bRefreshThrottle == 1) {
        if (m_bRefreshGate == 0) return;
        m_bRefreshGate = 0;
        const int32_t interval = gApp.m_MarketSession[static_cast<size_t>(market)].m_nRefreshInterval;
        if (SetTimer(kRefreshTimer, static_cast<UINT>(interval)) == 0) {
            AfxMessageBox(kRefreshTimerStartFailed, MB_OK);
            // No timer will open the gate again: open it now, so that one failure does not end
            // every later request of this watch.
            m_bRefreshGate = 1;
        }
    }
    const HWND channel = gApp.GetChannelWindowHandle(market);
    CHANNEL_INFO info;
    const bool tcp = gApp.FindChannel(channel, &info) && info.bTcp;
    if (tcp && gApp.m_Utility.CheckSendCredit(nullptr, nullptr, 0, market, FALSE) != 1) return;
    gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, length);
}

// ---- traded quantities ----

LRESULT CMarketWatch::OnTradedQtyUpdate(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    TRDQTY_UPDATE update{};
    const bool whole = lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr &&
                       HIWORD(wParam) >= sizeof update;
    if (whole) std::memcpy(&update, data, sizeof update);
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (!whole || !m_pGrid) return 1;
    const int count = CUtility::GetMarketWatchEntryValue(m_nWatchNumber);
    for (int p = 0; p < count; ++p) {
        const int row = RowAtPosition(p);
        if (row < 0) continue;
        const int kind = GetRowKind(row);
        if (kind == kSpreadKind || kind == kAssetKind || kind == kPairKind) continue;
        if (m_pGrid->GetRowData(row, kMwAttrToken) != update.lToken) continue;
        // Truncated, as the dealer's lots are whole; a total past the cell's range stops at its end.
        m_pGrid->SetItemLong(row, kColUserBuy, static_cast<long>(clamp32::ToInt32(update.dBought)));
        m_pGrid->SetItemLong(row, kColUserSell, static_cast<long>(clamp32::ToInt32(update.dSold)));
    }
    return 1;
}
