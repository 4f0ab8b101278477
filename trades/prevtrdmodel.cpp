// The previous-trades model base: the members both markets share, the database's call-backs and
// the page's hand-over to a display window.
#include "trades/prevtrdmodel.h"

#include <cstring>
#include <string_view>

#include "core/utility.h"
#include "ldb/rdmdb.h"

#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "trades/tradewindow.h"

namespace {

void PrevTrdPutText(char* at, const char* text, size_t width) {
    const size_t n = strnlen(text, width);
    std::memcpy(at, text, n);
    at[n] = '\0';
}

}  // namespace

CPrimaryOTInq::CPrimaryOTInq() {
    ClearRows();
    std::memset(&m_TradeStats, 0, sizeof m_TradeStats);
    std::memset(m_ContractText, 0, sizeof m_ContractText);
    std::memset(&m_Totals, 0, sizeof m_Totals);
    std::memset(&m_SavedFirstRow, 0, sizeof m_SavedFirstRow);
}

CPrimaryOTInq::~CPrimaryOTInq() {
    if (m_pTradesWnd == nullptr || !SessionExists()) return;
    // Only a window still in the table: a display window gone first has cleared the pointer.
    for (int slot = 0; slot < gApp.GetSlotCount(WT_PREVIOUS_TRADES); ++slot) {
        if (gApp.GetWindow(WT_PREVIOUS_TRADES, slot) != m_pTradesWnd) continue;
        if (auto* display = dynamic_cast<IPrevTradesDisplay*>(m_pTradesWnd)) display->ModelGone(this);
    }
}

ldb_order_key_prevtrade& CPrimaryOTInq::KeyValue() { return IsCapitalMarket() ? m_CMKey : m_FOKey; }

int CPrimaryOTInq::OnRow(const ldb_order_info& row, int mode, int zero) {
    m_LastRead = row;
    return OnPageRecordFO(row, mode, zero);
}

int CPrimaryOTInq::OnRow(const ldb_auction_order_info& row, int mode, int zero) {
    m_LastRead = OrderRowOf(row);
    return OnPageRecordCM(m_LastRead, mode, zero);
}

int CPrimaryOTInq::OnEnd(int mode, bool auction) {
    const ldb_order_info& r = m_LastRead;
    switch (mode) {
    case 0: return auction ? OnScanEndStartCM(r) : OnScanEndStartFO(r);
    case 1: return auction ? OnScanEndMode1CM(r) : OnScanEndMode1FO(r);
    case 2: return auction ? OnScanEndNextCM(r) : OnScanEndNextFO(r);
    case 3: return auction ? OnScanEndFirstCM(r) : OnScanEndFirstFO(r);
    case 4: return auction ? OnScanEndLastCM(r) : OnScanEndLastFO(r);
    case 5: return auction ? OnScanEndMode5CM(r) : OnScanEndMode5FO(r);
    default: return 1;
    }
}

bool CPrimaryOTInq::CountsRow(const ldb_order_key_g& key, const ldb_order_info& row) {
    return IsTradeInFilterFO(key, row) != 0 && !IsCapitalMarket();
}

bool CPrimaryOTInq::CountsRow(const ldb_order_key_g& key, const ldb_auction_order_info& row) {
    return IsCapitalMarket() && IsTradeInFilterCM(key, OrderRowOf(row)) != 0;
}

namespace {
std::string_view PrevTrdKeyText(const char* text, size_t width) { return {text, strnlen(text, width)}; }
std::string_view PrevTrdKeyTextTrimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
}  // namespace

// The totals count only rows of the key's instrument and symbol, blanks after them aside. Key G
// orders rows by instrument, then symbol, and the texts that begin with a given text lie together
// in that order; so from the key on, the first row whose instrument does not begin with the key's
// is past every row that may count. Within the key's own instrument text, so is the first row whose
// symbol does not begin with the key's, when no blank-padded twin of that instrument can follow
// (the key's fills the characters a record's field holds before its NUL).
bool CPrimaryOTInq::LaterRowsMayCount(const ldb_order_key_g& key, const ldb_order_info& row) {
    const std::string_view keyInstrument = PrevTrdKeyText(key.cInstrumentName, sizeof key.cInstrumentName);
    const std::string_view instrument = PrevTrdKeyText(row.cInstrumentName, sizeof row.cInstrumentName);
    if (!instrument.starts_with(PrevTrdKeyTextTrimmed(keyInstrument))) return false;
    if (instrument != keyInstrument || keyInstrument.size() + 1 < sizeof key.cInstrumentName) return true;
    return PrevTrdKeyText(row.cSymbol, sizeof row.cSymbol)
        .starts_with(PrevTrdKeyTextTrimmed(PrevTrdKeyText(key.cSymbol, sizeof key.cSymbol)));
}

bool CPrimaryOTInq::LaterRowsMayCount(const ldb_order_key_g& key, const ldb_auction_order_info& row) {
    return LaterRowsMayCount(key, OrderRowOf(row));
}

void CPrimaryOTInq::ClearPage() {
    m_bBackward = m_bForward = m_bFirst = m_bLast = m_bReadForward = m_bAtEnd = 0;
    std::memset(&m_Totals, 0, sizeof m_Totals);
}

void CPrimaryOTInq::SetMessage(int id) {
    m_nMessageId = id;
    ClearPage();
}

void CPrimaryOTInq::ClearRows() {
    std::memset(m_CMRows, 0, sizeof m_CMRows);
    std::memset(m_FORows, 0, sizeof m_FORows);
}

int CPrimaryOTInq::ContractDiffers(const ldb_contract_key& key, const ldb_security_info& s) {
    auto differs = [](const char* a, const char* b, size_t n) { return strncmp(a, b, n) != 0; };
    return differs(key.cInstrumentName, s.cInstrumentName, sizeof key.cInstrumentName) ||
                   differs(key.cSymbol, s.cSymbol, sizeof key.cSymbol) ||
                   differs(key.cSeries, s.cSeries, sizeof key.cSeries) || key.lExpiryDate != s.lExpiryDate ||
                   key.lStrikePrice != s.lStrikePrice ||
                   differs(key.cOptionType, s.cOptionType, sizeof key.cOptionType)
               ? 1
               : 0;
}

int16_t CPrimaryOTInq::MarketTypeToBookCode(int marketType) {
    switch (marketType) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 7;
    default: return 0;
    }
}

ldb_order_info CPrimaryOTInq::OrderRowOf(const ldb_auction_order_info& row) {
    ldb_order_info out{};
    static_assert(offsetof(ldb_order_info, iAddlFlags) + sizeof(int16_t) <= sizeof(ldb_auction_order_info));
    std::memcpy(&out, &row, offsetof(ldb_order_info, iAddlFlags) + sizeof(int16_t));
    return out;
}

// The first trade after the key going forward, the last before it going back; 0 unread.
template <typename Row>
int CPrimaryOTInq::ReadBoundaryTrade(const ldb_order_key_trade& key, Row* rec) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return LDB_ABSENT;
    if (m_bForward || m_bFirst || m_bReadForward) return gApp.m_pDB->GetTradeGT(&key, rec, 1);
    if (m_bBackward || m_bLast) return gApp.m_pDB->GetTradeLT(&key, rec, 1);
    return 0;
}

int CPrimaryOTInq::ReadBoundaryTradeFO(const ldb_order_key_trade& key, ldb_order_info* rec) {
    return ReadBoundaryTrade(key, rec);
}

int CPrimaryOTInq::ReadBoundaryTradeCM(const ldb_order_key_trade& key, ldb_auction_order_info* rec) {
    return ReadBoundaryTrade(key, rec);
}

void CPrimaryOTInq::BuildContractText() {
    std::memset(m_ContractText, ' ', sizeof m_ContractText);
    const INQUIRY_CONTRACT empty{};
    const INQUIRY_CONTRACT& s = m_Filter.pSelection != nullptr ? *m_Filter.pSelection : empty;
    PrevTrdPutText(m_ContractText + 0, s.cMarketLetter, 1);
    PrevTrdPutText(m_ContractText + 2, s.cInstrumentName, 6);
    PrevTrdPutText(m_ContractText + 9, s.cSymbol, 10);
    PrevTrdPutText(m_ContractText + 31, s.cSeries, 2);
    PrevTrdPutText(m_ContractText + 34, s.cExpiryDate, 11);
    PrevTrdPutText(m_ContractText + 46, s.cStrikePrice, 10);
    PrevTrdPutText(m_ContractText + 57, s.cOptionType, 2);
}

namespace {

// The free display window of type 34, hiding the inquiry window; null when none is free.
IPrevTradesDisplay* PrevTrdTakeDisplay(CWnd*& held, bool* taken) {
    *taken = false;
    if (held == nullptr && SessionExists()) {
        if (auto* inquiry = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_PREVIOUS_TRADES_INQUIRY, 0)))
            if (CMDIChild* frame = inquiry->GetFrame()) frame->ShowChild(SW_HIDE);
        held = gApp.TakeFreeWindow(WT_PREVIOUS_TRADES, 4);
        *taken = held != nullptr;
    }
    auto* display = dynamic_cast<IPrevTradesDisplay*>(held);
    if (display == nullptr) held = nullptr;
    return display;
}

void PrevTrdShowTaken(CWnd* wnd) {
    if (auto* view = dynamic_cast<CMDIChildView*>(wnd))
        if (CMDIChild* frame = view->GetFrame()) frame->ShowChild(SW_SHOW);
    if (auto* trade = dynamic_cast<CTradeWindow*>(CUtility::GetTopWindowOfKind(WT_TRADE_WINDOW)))
        wnd->SendMessage(WM_USER + 259, static_cast<WPARAM>(trade->GetAction()), 0);
    gApp.SetWindowFree(WT_PREVIOUS_TRADES_INQUIRY, 0, TRUE);
}

}  // namespace

int CPrimaryOTInq::ShowTradesWindowFO(const char* contractText, const PRVTRD_TOTALS& totals,
                                      const PRVTRD_STATS& stats, const PRVTRD_ROW_FO* rows, int16_t status,
                                      int flag) {
    bool taken = false;
    IPrevTradesDisplay* display = PrevTrdTakeDisplay(m_pTradesWnd, &taken);
    if (display == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    if (taken) display->LayOutFor(true);
    display->ShowPage(this, contractText, totals, stats, rows, status, flag);
    PrevTrdShowTaken(m_pTradesWnd);
    return 1;
}

int CPrimaryOTInq::ShowTradesWindowCM(const char* contractText, const PRVTRD_TOTALS& totals,
                                      const PRVTRD_STATS& stats, const PRVTRD_ROW_CM* rows, int16_t status) {
    bool taken = false;
    IPrevTradesDisplay* display = PrevTrdTakeDisplay(m_pTradesWnd, &taken);
    if (display == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    if (taken) display->LayOutFor(false);
    display->ShowPageCM(this, contractText, totals, stats, rows, status);
    PrevTrdShowTaken(m_pTradesWnd);
    return 1;
}
