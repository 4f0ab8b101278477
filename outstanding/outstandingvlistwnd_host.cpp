// The order log's rows from the local database at the end of the logon's message download, and
// from the host's order messages routed to it afterwards.
//
// A routed copy is read only when it holds its code's whole layout: the fields lie up to byte
// 344 of a spread answer, and a shorter copy is logged and dropped. Texts are read within their
// fields. Messages routed before the load are kept and applied after it, in order: the routing
// runs on the channel's thread while the message server writes the rows on its own, so a
// confirmation arriving as the download ends may be in neither the load nor a live update.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/netmessages.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// The layouts the routed codes must hold.
constexpr size_t kOrderLogOrderLength = 316;   // 2073, 2074, 2075, 9002, 2012
constexpr size_t kOrderLogSpreadLength = 480;  // 2124, 2136, 2130, 9004
constexpr size_t kOrderLogTradeLength = 296;   // 2222, 2212

size_t OrderLogLayoutOf(int16_t code) {
    switch (code) {
    case 2012:
    case 2073:
    case 2074:
    case 2075:
    case 9002: return kOrderLogOrderLength;
    case 2124:
    case 2130:
    case 2136:
    case 9004: return kOrderLogSpreadLength;
    case 2212:
    case 2222: return kOrderLogTradeLength;
    default: return 0;
    }
}

// A fixed-width text field: up to its first NUL, without trailing blanks.
std::string OrderLogText(const uint8_t* msg, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(msg + at);
    std::string text(p, strnlen(p, width));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string OrderLogDateText(int32_t seconds) {
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

}  // namespace

// ---- loading ----

LRESULT COutstandingVListWnd::OnDownloadComplete() {
    // The logon's download may have brought the day's contracts since the window was made.
    FillExpiryList();
    m_shown.clear();
    if (m_pModel) m_pModel->RemoveAll();
    m_pModel.reset(new (std::nothrow) CFOOutOrdList());
    if (!m_pModel) {
        if (m_pList) m_pList->SetItemCountEx(0);
        AfxMessageBox(kLoadError, MB_OK);
        return 0;
    }
    m_pModel->Load(m_shown, SessionExists() ? gApp.m_pDB : nullptr);
    // The load shows every row, newest first; the filters apply from the first "Filter" (or
    // the first modification's rebuild).
    std::sort(m_shown.begin(), m_shown.end(), OrderLogNewestFirst);
    m_newestFirst = false;
    UpdateCount(nullptr);
    if (SessionExists()) gApp.m_bOutstandingListReady = 1;
    std::vector<std::vector<uint8_t>> early;
    early.swap(m_early);
    for (const std::vector<uint8_t>& msg : early) ApplyHostMessage(msg.data(), msg.size());
    return 0;
}

// ---- host messages ----

LRESULT COutstandingVListWnd::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    LRESULT acted = 0;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        const size_t length = HIWORD(wParam);
        const int16_t code = length >= kHostHeaderLength ? HostI16(msg, 10) : 0;
        const size_t layout = OrderLogLayoutOf(code);
        if (layout == 0) {
            // Not an order message of the log.
        } else if (length < layout) {
            CUtility::LogApplicationError("Order log: message " + std::to_string(code) + " of " + std::to_string(length) +
                                          " bytes is shorter than its layout (" + std::to_string(layout) + "); dropped");
        } else if (!m_pModel) {
            m_early.emplace_back(msg, msg + layout);
            acted = 1;
        } else {
            acted = ApplyHostMessage(msg, layout);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return acted;
}

bool COutstandingVListWnd::BuildRowFromOrderMessage(OUT_ORD_LIST_INFO* row, const uint8_t* msg, double* orderNumber) {
    using namespace host_order;
    const int16_t book = WireI16(msg, kBookType);
    if (book == 7) return false;
    const double number = WireDouble(msg, kOrderNumber);
    if (orderNumber) *orderNumber = number;
    row->strOrderNo = CFOOutOrdList::OrderNumberText(number);
    row->strInstrument = OrderLogText(msg, kInstrumentName, 6);
    row->strSymbol1 = OrderLogText(msg, kSymbol, 10);
    row->strSymbol2.clear();
    row->strExpiry = OrderLogDateText(WireI32(msg, kExpiryDate));
    const bool future = row->strInstrument.compare(0, 3, "FUT") == 0;
    row->strStrike = future ? "" : CFOOutOrdList::PriceText(WireI32(msg, kStrikePrice), row->strSymbol1);
    // As the local rows show it: no option type for a future, nor the placeholder "XX".
    const std::string option = OrderLogText(msg, kOptionType, 2);
    row->strOptionType = future || option == "XX" ? "" : option;
    row->strBuySell = WireI16(msg, kBuySell) == 1 ? "B" : "S";
    row->strProCli = WireI16(msg, kProClient) == 2 ? "PRO" : "CLI";
    row->strAccount = OrderLogText(msg, kAccountNumber, 10);
    row->strQuantity = std::to_string(WireI32(msg, kTotalVolRemaining));
    row->strPrice = CFOOutOrdList::PriceText(WireI32(msg, book == 3 ? kTriggerPrice : kPrice), row->strSymbol1);
    row->lTimeStamp = WireI32(msg, kEntryDateTime);
    row->bRemoved = 0;
    row->strMarket = "N";
    return true;
}

bool COutstandingVListWnd::BuildRowFromSpreadMessage(OUT_ORD_LIST_INFO* row, const uint8_t* msg, double* orderNumber) {
    using namespace host_order;
    const double number = WireDouble(msg, kOrderNumber);
    if (orderNumber) *orderNumber = number;
    row->strOrderNo = CFOOutOrdList::OrderNumberText(number);
    row->strInstrument = OrderLogText(msg, kInstrumentName, 6);
    row->strSymbol1 = OrderLogText(msg, kSymbol, 10);
    row->strSymbol2 = OrderLogText(msg, 330, 10);
    row->strExpiry = CUtility::GetSpreadMonthsText(WireI32(msg, kExpiryDate), WireI32(msg, 340));
    row->strStrike.clear();
    row->strOptionType.clear();
    row->strBuySell = WireI16(msg, kBuySell) == 1 ? "SSP" : "BSP";
    row->strProCli = WireI16(msg, kProClient) == 2 ? "PRO" : "CLI";
    row->strAccount = OrderLogText(msg, kAccountNumber, 10);
    row->strQuantity = std::to_string(WireI32(msg, kTotalVolRemaining));
    row->strPrice = CFOOutOrdList::PriceText(WireI32(msg, 316), row->strSymbol1);
    row->lTimeStamp = WireI32(msg, kEntryDateTime);
    row->bRemoved = 0;
    row->strMarket = "S";
    return true;
}

int COutstandingVListWnd::ApplyHostMessage(const uint8_t* msg, size_t length) {
    if (!m_pModel || length < kHostHeaderLength) return 0;
    const int16_t code = HostI16(msg, 10);
    if ((code == 2073 || code == 2074 || code == 2075 || code == 9002) && WireI16(msg, host_order::kBookType) == 7) return 0;
    if (code == 2222 && msg[166] == '7') return 0;
    switch (code) {
    case 2073:
    case 2074:
    case 2124:
    case 2136: {
        auto row = std::make_unique<OUT_ORD_LIST_INFO>();
        double number = 0;
        const bool spread = code == 2124 || code == 2136;
        if (spread)
            BuildRowFromSpreadMessage(row.get(), msg, &number);
        else if (!BuildRowFromOrderMessage(row.get(), msg, &number))
            return 0;
        if (code == 2073 || code == 2124)
            Confirm(std::move(row), number);
        else
            Modify(std::move(row), number);
        return 1;
    }
    case 2075:
    case 9002:
    case 2130:
    case 9004: Remove(WireDouble(msg, host_order::kOrderNumber)); return 1;
    case 2012: {
        const int16_t book = WireI16(msg, host_order::kBookType);
        int32_t price = WireI32(msg, book == 3 ? host_order::kTriggerPrice : host_order::kPrice);
        // Every price of the log shows positive, whatever sign the update carries.
        if (price < 0) price = price == INT32_MIN ? INT32_MAX : -price;
        SetPrice(WireDouble(msg, host_order::kOrderNumber),
                 CFOOutOrdList::PriceText(price, OrderLogText(msg, host_order::kSymbol, 10)));
        return 1;
    }
    case 2212: {
        const double number = WireDouble(msg, 40);
        SetPrice(number, CFOOutOrdList::PriceText(WireI32(msg, 86), OrderLogText(msg, 142, 10)));
        if ((msg[91] & 0x08) != 0) Remove(number);
        return 1;
    }
    case 2222: {
        const double number = WireDouble(msg, 40);
        OUT_ORD_LIST_INFO* row = nullptr;
        if (!m_pModel->Lookup(number, row)) return 1;
        const int32_t left = WireI32(msg, 78);
        if (left == 0) {
            Remove(number);
        } else {
            row->strQuantity = std::to_string(left);
            if (m_pList) m_pList->Invalidate();
        }
        return 1;
    }
    default: return 0;
    }
}

void COutstandingVListWnd::Confirm(std::unique_ptr<OUT_ORD_LIST_INFO> row, double number) {
    OUT_ORD_LIST_INFO* known = nullptr;
    // A confirmation of an order the log holds is heard again (a replay): it changes nothing, and
    // a removed line stays removed, as the order's rows do.
    if (m_pModel->Lookup(number, known)) return;
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    OUT_ORD_LIST_INFO* entered = m_pModel->SetAt(number, std::move(row));
    if (entered != nullptr && PassesFilters(*entered)) {
        m_shown.insert(m_shown.begin(), entered);
        // A confirmation older than the top line is listed at the top all the same.
        if (m_shown.size() > 1 && OrderLogNewestFirst(m_shown[1], m_shown[0])) m_newestFirst = false;
    }
    UpdateCount(selected);
}

void COutstandingVListWnd::Modify(std::unique_ptr<OUT_ORD_LIST_INFO> row, double number) {
    OUT_ORD_LIST_INFO* known = nullptr;
    if (!m_pModel->Lookup(number, known)) {
        if (m_pList) m_pList->Invalidate();
        return;
    }
    if (!m_newestFirst) {
        *known = std::move(*row);
        RebuildList();
        return;
    }
    // The list is what a rebuild would make of it: only this row can change its place. A busy
    // day's modifications would otherwise sort the whole list each.
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    auto at = std::lower_bound(m_shown.begin(), m_shown.end(), known, OrderLogNewestFirst);
    if (at == m_shown.end() || *at != known) at = std::find(m_shown.begin(), m_shown.end(), known);
    if (at != m_shown.end()) m_shown.erase(at);
    *known = std::move(*row);
    if (known->bRemoved == 0 && PassesFilters(*known))
        m_shown.insert(std::lower_bound(m_shown.begin(), m_shown.end(), known, OrderLogNewestFirst), known);
    UpdateCount(selected);
}

void COutstandingVListWnd::Remove(double number) {
    OUT_ORD_LIST_INFO* row = nullptr;
    if (!m_pModel || !m_pModel->Lookup(number, row)) return;
    row->bRemoved = 1;
    const auto it = std::find(m_shown.begin(), m_shown.end(), row);
    if (it == m_shown.end()) {
        if (m_pList) m_pList->Invalidate();
        return;
    }
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    m_shown.erase(it);
    UpdateCount(selected == row ? nullptr : selected);
}

void COutstandingVListWnd::SetPrice(double number, const std::string& price) {
    OUT_ORD_LIST_INFO* row = nullptr;
    if (!m_pModel || !m_pModel->Lookup(number, row)) return;
    row->strPrice = price;
    if (m_pList) m_pList->Invalidate();
}

LRESULT COutstandingVListWnd::OnOrderRowChanged(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    if (m_pModel && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data, sizeof number);
        Remove(number);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}
