// The chain as a contract source: the selected cell as the terminal's selected contract, the
// order requests it fills, the grid's mouse and keys, and Escape.
#include <cstdio>
#include <cstring>

#include "calculators/optionchain.h"
#include "controls/gridctrl.h"
#include "orderentry/otinitiator.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

constexpr int16_t kRequesterChain = 25;
constexpr int16_t kModeOpenWindow = 2;
// Kept-dialog slots that take the selected contract.
constexpr int kOfflineOrderSlot = 8;
constexpr int kCloseoutOrderSlot = 30;

// N comes from the array itself, so a longer text is cut to N-1 characters and still ends in a
// null. The memset first clears the whole field, so no bytes of an earlier, longer value stay
// behind the terminator.
template <size_t N>
void OcField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::snprintf(field, N, "%s", text.c_str());
}

// A slot counts only when its snapshot is both flagged as kept and has a window handle; either one
// alone is not enough.
bool DialogKept(int slot) {
    const DIALOG_SNAPSHOT d = gApp.SnapshotDialog(slot);
    return d.bKept && d.hDialog != nullptr;
}

// The labels show "-" for no value. Contract fields need an empty text there, or the dash would
// pass as a symbol or a date.
std::string Shown(const std::string& label) { return label == "-" ? std::string() : label; }

}  // namespace

// The type stored with the row wins, index 0 for side 1 and index 1 for side 2. CE and PE are the
// fallback for a row that is out of range or has no stored type.
std::string COptionChain::SideType(int side, int row) const {
    if (row >= 0 && row < static_cast<int>(m_RowTypes.size())) {
        const std::string& type = m_RowTypes[static_cast<size_t>(row)][static_cast<size_t>(side == 2 ? 1 : 0)];
        if (!type.empty()) return type;
    }
    return side == 1 ? "CE" : side == 2 ? "PE" : "";
}

// Strike and option type stay empty from the reset of *out, which is how the result names the
// underlying and not an option.
void COptionChain::GetUnderlyingContract(CONTRACT_SELECTION* out) const {
    if (out == nullptr) return;
    *out = CONTRACT_SELECTION{};
    OcField(out->cMarketLetter, CUtility::GetMarketTypeLetter(1).substr(0, 1));
    const std::string instrument = LabelText(kLblShownInstrument);
    // Before a chain is shown the label is still "-", so the instrument chosen in the entry field
    // is used in its place.
    OcField(out->cInstrumentName, instrument == "-" ? FieldText(kInstrument) : instrument);
    OcField(out->cSymbol, Shown(LabelText(kLblShownSymbol)));
    OcField(out->cExpiryDate, Shown(LabelText(kLblShownExpiry)));
}

// Returns 0 only for a null out. Without a usable cell it still answers 1, with the underlying as
// the contract.
int COptionChain::GetSelectedContract(CONTRACT_SELECTION* out) {
    if (out == nullptr) return 0;
    const int side = m_Divider.GetActiveSide();
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    // The order of these tests matters: the grid pointer and the row range are checked before the
    // grid is asked for row data or text. Side 1 keeps its row data in column 0 and side 2 in
    // column 2; zero there means the side has no contract in this row.
    if ((side != 1 && side != 2) || !m_pGrid || row < 0 || row >= m_pGrid->GetRowCount() ||
        m_pGrid->GetRowData(row, side == 1 ? 0 : 2) == 0 || m_pGrid->GetItemText(row, kStrikeColumn).empty()) {
        GetUnderlyingContract(out);
        return 1;
    }
    // Only the fields named here are written. Unlike the fallback above, this path does not reset
    // *out first.
    OcField(out->cMarketLetter, CUtility::GetMarketTypeLetter(1).substr(0, 1));
    OcField(out->cSymbol, LabelText(kLblShownSymbol).substr(0, 10));
    OcField(out->cInstrumentName, LabelText(kLblShownInstrument).substr(0, 6));
    OcField(out->cStrikePrice, m_pGrid->GetItemText(row, kStrikeColumn).substr(0, 10));
    OcField(out->cExpiryDate, LabelText(kLblShownExpiry).substr(0, 11));
    OcField(out->cOptionType, SideType(side, row));
    return 1;
}

// The caller sets nSide beforehand, since it decides which prices are copied. A result of 1 means
// the request was handled, not that it is complete: it may hold only the contract texts, or the
// contract without prices.
BOOL COptionChain::FillOrderRequest(ORDER_ACTION_REQUEST* r) {
    if (r == nullptr || !m_pGrid) return 0;
    const int side = m_Divider.GetActiveSide();
    const int row = m_pGrid->GetSelectedRow();
    const bool validRow = row >= 0 && row < m_pGrid->GetRowCount();
    OcField(r->cBook, "");
    OcField(r->cInstrument, LabelText(kLblShownInstrument).substr(0, 6));
    OcField(r->cSymbol, LabelText(kLblShownSymbol).substr(0, 10));
    OcField(r->cExpiryDate, LabelText(kLblShownExpiry).substr(0, 11));
    OcField(r->cStrikePrice, validRow ? m_pGrid->GetItemText(row, kStrikeColumn) : std::string());
    OcField(r->cOptionType, (side == 1 || side == 2) && validRow ? SideType(side, row) : std::string());
    // With no side or row chosen the request leaves with strike and option type empty, and its
    // requester and prices untouched.
    if ((side != 1 && side != 2) || !validRow) return 1;
    r->nRequester = kRequesterChain;
    if (m_pGrid->GetRowData(row, side == 1 ? 0 : 2) == 0) return 1;
    // Offer quantity, offer price, bid quantity, bid price of the side.
    const int columns[3][4] = {{}, {8, 7, 5, 6}, {13, 12, 10, 11}};
    // Sides are 1 and 2, so the empty entry 0 lets the side index the table directly.
    const int* c = columns[side];
    // nSide 1 puts the offer in the main fields and the bid in the second leg; nSide 2 swaps them.
    // For side 1 of the chain with nSide 1, the quantity is column 8, the price column 7, and the
    // second leg columns 5 and 6.
    if (r->nSide == 1) {
        OcField(r->cQuantity, m_pGrid->GetItemText(row, c[0]));
        OcField(r->cPrice, m_pGrid->GetItemText(row, c[1]));
        OcField(r->cLeg2Quantity, m_pGrid->GetItemText(row, c[2]));
        OcField(r->cLeg2Price, m_pGrid->GetItemText(row, c[3]));
    } else if (r->nSide == 2) {
        OcField(r->cQuantity, m_pGrid->GetItemText(row, c[2]));
        OcField(r->cPrice, m_pGrid->GetItemText(row, c[3]));
        OcField(r->cLeg2Quantity, m_pGrid->GetItemText(row, c[0]));
        OcField(r->cLeg2Price, m_pGrid->GetItemText(row, c[1]));
    }
    return 1;
}

// Returns 1 once a window was found for the selection and 0 when none is open, in which case
// nothing is sent.
int COptionChain::OrderFromSelection(int spread) {
    ORDER_ACTION_REQUEST r{};
    r.nAction = spread == 1 ? kActionSpreadOrder : 0;
    r.nSide = 1;
    FillOrderRequest(&r);
    CWnd* inquiry = gApp.GetWindow(WT_COMMON_INQUIRY, 0);
    // A visible inquiry window comes before the order windows. Its message carries no data, so the
    // request built above is not passed on here.
    if (CUtility::IsVisibleWindow(inquiry)) {
        inquiry->SendMessage(WM_INQUIRY_TAKE_CONTRACT, 0, 0);
        return 1;
    }
    // This replaces the requester that FillOrderRequest set, so it has to come after that call.
    r.nRequester = kRequesterMarketWatch;
    r.nReserved = kModeOpenWindow;
    // The first match wins, so the order of these tests is the priority among open windows. The
    // multi-leg window must be visible, while the trade cancel window need only exist.
    if (CUtility::IsVisibleWindow(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0)))
        r.nAction = kActionSpreadOrder;
    else if (DialogKept(kOfflineOrderSlot))
        r.nAction = kActionOfflineOrder;
    else if (DialogKept(kCloseoutOrderSlot))
        r.nAction = kActionCloseoutOrder;
    else if (gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0) != nullptr)
        r.nAction = kActionMultipleTradeCancel;
    else
        return 0;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    return 1;
}

// ---- the grid's mouse and keys ----

BOOL COptionChain::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the grid's messages carry a GRIDNOTIFY behind the header, so the sender is compared
    // before the pointer is cast.
    if (hdr != nullptr && m_pGrid && hdr->hwndFrom == m_pGrid->GetSafeHwnd()) {
        const LRESULT answer = OnGridNotify(*reinterpret_cast<const GRIDNOTIFY*>(lParam));
        if (result) *result = answer;
        return TRUE;
    }
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

LRESULT COptionChain::OnGridNotify(const GRIDNOTIFY& note) {
    int handled = 0, code = 0;
    switch (note.hdr.code) {
    case GN_LBUTTONDOWN:
        m_Divider.OnGridClick(note, handled, code);
        if (SessionExists()) gApp.SetOptionChainPriority(1);
        return 0;
    case GN_RBUTTONDOWN:
    case GN_HEADERRCLICK: ShowContextMenu(); return 0;
    case GN_LDBLCLK: OrderFromSelection(0); return 1;
    case GN_KEYDOWN:
        // HandleKey reports through code what the key asks of the view, and the switch below acts
        // on that rather than on the raw key.
        m_Divider.HandleKey(note, handled, code);
        if (SessionExists()) gApp.SetOptionChainPriority(1);
        switch (code) {
        case GDK_TAB_OUT:
            if (CWidgetWnd* c = GetControl(kInstrument)) c->SetFocus();
            break;
        case GDK_SHIFT_TAB_OUT:
            if (CWidgetWnd* c = GetControl(kExpiry)) c->SetFocus();
            break;
        case GDK_ESCAPE: OnEscape(); break;
        case GDK_PAGE_UP:
        case GDK_PAGE_DOWN:
            // A page key is offered to the active view first. A non-null answer ends the handling
            // with 0 instead of 1.
            if (CUtility::NotifyActiveView(code == GDK_PAGE_UP ? VK_PRIOR : VK_NEXT, 0) != nullptr) return 0;
            break;
        default: break;
        }
        return 1;
    case GN_KEYUP:
        if (note.extra == VK_END || note.extra == VK_HOME) {
            // Home and End also go to the active view first; the chain moves its own selection
            // only when that call returns null.
            if (CUtility::NotifyActiveView(static_cast<UINT>(note.extra), 0) == nullptr) {
                if (note.extra == VK_END)
                    m_Divider.SelectLastRow();
                else
                    m_Divider.SelectFirstRow();
            }
        }
        return 1;
    case GN_DIVIDERDBLCLK:
    case GN_HEADERCLICK:
    case GN_HEADERDBLCLK: return 0;
    default: return 1;
    }
}

// Escape first tries to hand over to another open window and keeps the chain open. Only when no
// such window exists does the chain close.
void COptionChain::OnEscape() {
    if (SessionExists()) {
        for (HWND h : gApp.m_FocusList) {
            auto* frame = dynamic_cast<CMDIChild*>(CWidgetWnd::FromHandle(h));
            // The list may hold handles that are not child frames, this chain's own frame or
            // hidden windows; each is passed over, and the first frame left with a view of its own
            // is notified.
            if (frame == nullptr || frame == GetFrame() || !frame->IsWindowVisible()) continue;
            CWnd* view = frame->GetView();
            if (view == nullptr || view == this) continue;
            CUtility::SendGridNotify(view, reinterpret_cast<LPARAM>(GetSafeHwnd()));
            SetFocus();
            return;
        }
    }
    if (SessionExists()) {
        // The slot is looked up by this view's pointer, so it is freed before the view is hidden
        // and closed.
        const int slot = CUtility::FindWindowSlot(WT_OPTION_CHAIN, this);
        if (slot >= 0) gApp.SetWindowFree(WT_OPTION_CHAIN, slot, 1);
    }
    CMDIChildView::HideView();
    CloseChain();
    if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
}
