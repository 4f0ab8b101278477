// The outstanding orders inquiry window: creation, showing it, the filter bar and its fields,
// Enter, the host's answers, paging, moving between orders, keys and mouse, Escape, focus,
// colours and the frame.
#include "outstanding/outstandingordersinq.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/windowcommands.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "resources/commandids.h"

namespace {

// These numbers are string resource ids: ShowStatus hands them to ShowStatusMessage, or
// ::LoadString fetches the text. The status codes that the model reports go the same way, so they
// have to be ids of status texts too.
constexpr UINT kOsqStrInvalidInstrument = 61219;
constexpr UINT kOsqStrNoOrders = 65125;
constexpr UINT kOsqStrBlank = 65207;
constexpr UINT kOsqStrLogInMarket = 65121;
constexpr UINT kOsqStrAuctionLetter = 61570;
constexpr UINT kOsqStatusText = WM_USER + 231;
constexpr int kOsqNumericIdBase = 28000;

// Rows of the window.
constexpr int kOsqCaptionTop = 30, kOsqCaptionHeight = 16;
constexpr int kOsqFieldTop = 57, kOsqFieldHeight = 13;
// The rows add up: the captions stand at 57 + 2 * 13 = 83 and the fields at 83 + 16 + 1 = 100, so
// the fields end at 113.
constexpr int kOsqFilterLabelTop = kOsqFieldTop + 2 * kOsqFieldHeight;
constexpr int kOsqFilterFieldTop = kOsqFilterLabelTop + kOsqCaptionHeight + 1;
constexpr int kOsqStatusHeight = 16;

// The order follows the field ids from kOsqMemberField and the label ids from
// kOsqFirstFilterLabel. CreateFilterBar pairs all three by one index, so a new entry must be put
// in the same place in each.
const char* const kOsqFilterCaptions[6] = {"TM", " Branch", "Dealer", "For", "Pos", "Order Type"};

// A record's text field may fill its array without a closing zero, so the length is bounded by the
// array's size.
std::string OsqText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

template <size_t N>
void OsqPut(char (&to)[N], const std::string& text) {
    // The whole array is zeroed first and at most N - 1 characters are copied, so the result is
    // terminated whatever the length. Longer text is cut without notice: a char[6] keeps five
    // characters.
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// Trims trailing blanks only. Text made of nothing but blanks comes out empty.
std::string OsqTrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The codes of the terminal's own controls (keys, a static's click); the window layer's lie above.
bool OsqIsControlCode(UINT code) { return code <= 0xFF || code == 513; }

// Layout code can run without a session, and then the scale is 1.
float OsqXFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// Truncates and does not round: 15 at a scale of 1.25 is 18.75 and gives 18.
int OsqScaled(int v, float x) { return static_cast<int>(static_cast<float>(v) * x); }

}  // namespace

// ---- class ----

void COutstandingOrdersInq::Register() {
    CAppFactory::RegisterViewClass("COutstandingOrdersInq",
                                   [] { return static_cast<CMDIChildView*>(new COutstandingOrdersInq()); });
    // Ctrl+Tab: from the market watch to the results and back.
    VEVARORADEre::SetCommandTarget(ID_FOCUS_OUTSTANDING_ORDERS, [](CWnd*, int) {
        if (!SessionExists()) return false;
        // The cast gives null when no such window is open or when it is of another class; the test
        // below then ends the command with false.
        auto* w = dynamic_cast<COutstandingOrdersInq*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_INQUIRY, 0));
        // Only a visible frame that shows results can take part in the switch. With the filter bar
        // up, the command is declined.
        if (w == nullptr || w->GetFrame() == nullptr || !w->GetFrame()->IsWindowVisible() ||
            w->GetViewState() != kOutstandingViewResults)
            return false;
        // The window that had the focus since the results last had it: the option chain while it
        // is the source of contracts, else the market watch.
        const int32_t away = gApp.IsOptionChainActive() != 0 ? gApp.m_bOptionChainFocus : gApp.m_bMarketWatchFlag;
        // OnSetFocus clears both flags when the results get the focus. So the first press finds a
        // flag set and comes to the results, and the next finds 0 and leaves them.
        if (away != 0) {
            w->GetFrame()->SetDefaultFocusOnShow(2);
            w->SetFocus();
        } else {
            gApp.m_Utility.FocusDefaultWindow();
        }
        return true;
    });
}

COutstandingOrdersInq::COutstandingOrdersInq()
    : CComInquiryWnd(WT_OUTSTANDING_ORDERS_INQUIRY, kOsqFieldCount, kOsqLabelCount - kOsqFieldCount) {
    // The filter points into this same object, so GetFilterToken has a valid contract before the
    // first Enter, and the pointer must not outlive the window.
    m_Filter.pContract = &m_FilterContract;
}

COutstandingOrdersInq::~COutstandingOrdersInq() {
    m_pModel.reset();
    for (auto& g : m_Grids) g.reset();
}

// Gives null for an id outside the array and for a grid not created yet. Code that can run during
// creation, such as OnSize, depends on this.
CGridCtrl* COutstandingOrdersInq::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

// The token belongs to the contract as ReadFilterFields last copied it. What the user has typed
// since then does not count.
int32_t COutstandingOrdersInq::GetFilterToken() const { return m_Filter.pContract ? m_Filter.pContract->lToken : 0; }

// Follows the market of this inquiry, m_nMarketIndex, which can differ from gApp.m_nMarket, the
// market the terminal works in. Any value but 0 selects session 1.
const CMarketSession& COutstandingOrdersInq::MarketSession() const {
    return gApp.m_MarketSession[m_nMarketIndex == 0 ? 0 : 1];
}

void COutstandingOrdersInq::SetFocusOnShow(uint8_t value) {
    if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(value);
}

// ---- creation ----

int COutstandingOrdersInq::OnCreate(CREATESTRUCT* cs) {
    // The base class builds the header first, as the filter bar and the grids are added to it. A
    // return of -1 makes the creation of the window fail.
    if (CComInquiryWnd::OnCreate(cs) == -1) return -1;
    CreateFilterBar();
    if (!CreateGrids()) return -1;
    ShowResultGrids(0);
    return 0;
}

// Builds the six filter fields from a table, fills in the user's own ids and gives the list fields
// their first items. SetupMarketFields later refills what depends on the market.
void COutstandingOrdersInq::CreateFilterBar() {
    struct FIELD {
        int mode;
        int limit;
        DWORD style;
    };
    // Row i describes the field kOsqMemberField + i, so the rows must keep the order of the ids:
    // member, branch, dealer, account, position, order type.
    const FIELD fields[6] = {
        {GEM_ALNUM, 5, ES_UPPERCASE},     {GEM_DIGITS, 3, 0},
        {GEM_DIGITS, 0, 0},               {GEM_ITEMLIST, 10, ES_UPPERCASE | ES_READONLY},
        {GEM_ITEMLIST, 0, ES_READONLY},   {GEM_ITEMLIST, 0, ES_READONLY},
    };
    for (int i = 0; i < 6; ++i)
        CreateFilterField(kOsqMemberField + i, fields[i].mode, fields[i].limit, fields[i].style, kOsqFilterCaptions[i],
                          kOsqFirstFilterLabel + i, SS_CENTER);
    // The member, branch and user of the market the terminal works in.
    if (SessionExists()) {
        const CMarketSession& s = gApp.m_MarketSession[gApp.m_nMarket.load() == 0 ? 0 : 1];
        FillUserIdFields(s, kOsqMemberField, kOsqBranchField, kOsqDealerField);
    }
    ClearEditItems(kOsqPositionField);
    // ReadFilterFields keeps just the first letter of the chosen text, so each item here must
    // begin with a different one: A, C or O.
    AddEditItem(kOsqPositionField, "ALL", 0);
    AddEditItem(kOsqPositionField, "CLOSE", 1);
    AddEditItem(kOsqPositionField, "OPEN", 2);
    SelectEditItem(kOsqPositionField, "ALL", 1, 0);
    ClearEditItems(kOsqOrderTypeField);
    AddEditItem(kOsqOrderTypeField, "ALL", 0);
    // The texts matter more than the numbers beside them: ReadFilterFields compares the text and
    // turns "COL" into order type 1.
    AddEditItem(kOsqOrderTypeField, "COL", 1);
    SelectEditItem(kOsqOrderTypeField, "ALL", 1, 0);
    ClearEditItems(kOsqAccountField);
    AddEditItem(kOsqAccountField, "ALL", 0);
    SelectEditItem(kOsqAccountField, "ALL", 1, 0);
}

// Creates the five grids at a dummy size, as OnSize gives them their places. If one of them gets
// no window, the answer is false and OnCreate gives up.
bool COutstandingOrdersInq::CreateGrids() {
    const float x = OsqXFactor();
    CreateGridFont(m_GridFont);
    // Widths x times the scale in single precision, truncated; the order number's is fixed.
    const int base[8] = {20, 40, 15, 15, 50, 0, 50, 75};
    for (int c = 0; c < 8; ++c) m_DefaultWidths[static_cast<size_t>(c)] = c == 5 ? 120 : OsqScaled(base[c], x);
    struct PLACE {
        UINT id;
        int rows, columns;
        UINT options;
    };
    const PLACE places[] = {
        {kOsqTitleGrid, 1, 1, 0x80201},    {kOsqBuyGrid, 4, 9, 0x101062F}, {kOsqBuyTotalsGrid, 1, 3, 0x1},
        {kOsqSellGrid, 4, 9, 0x101063F},   {kOsqSellTotalsGrid, 1, 3, 0x1},
    };
    for (const PLACE& p : places) {
        m_Grids[p.id] = CreateWindowGrid(this, p.id, RECT{0, 0, 10, 10}, 0x50010000, p.rows, p.columns, p.options,
                                         &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return false;
    }
    // Column 5 holds the order number in both grids, and OrderNumberAt reads it by that index.
    // Moving the column means changing the index there as well.
    const char* titles[2][9] = {
        {"Book", "User", "O/C", "", "Account No.", "Buy Order No.", "Qty", "Order Price", "Cxl Ind"},
        {"Book", "User", "O/C", "", "Account No", "Sell Order No.", "Qty", "Order Price", "Cxl Ind"},
    };
    for (int side = 0; side < 2; ++side) {
        CGridCtrl* g = Grid(side == 0 ? kOsqBuyGrid : kOsqSellGrid);
        for (int c = 0; c < 9; ++c) {
            // The empty title of column 3 is a filler; its text comes from the string resources.
            g->SetColumnTitle(c, c == 3 ? ::LoadString(65270) : std::string(titles[side][c]));
            // There are eight default widths for nine columns, so the last column gets no width
            // here.
            if (c < 8) g->SetColumnWidth(c, m_DefaultWidths[static_cast<size_t>(c)], 1);
            for (int r = 0; r < 4; ++r) g->SetItemAlign(r, c, (c == 0 || c == 6) ? 1 : 2);
        }
        g->SetColumnType(5, 1);
        g->SetColumnType(6, 1);
        g->SetColumnType(7, 2);
        // OnGridNotify answers the three kinds of notice switched on here: tool tips, column menus
        // and header clicks.
        g->SetNotifyToolTip(1);
        g->SetNotifyColumnMenu(1);
        g->SetNotifyHeaderClick(1);
    }
    // Totals: the caption under the columns before the quantity, then the total.
    const float captionWidth = 20 * x + 40 * x + 15 * x + 15 * x + 50 * x + 120 + 25 * x;
    for (UINT id : {kOsqBuyTotalsGrid, kOsqSellTotalsGrid}) {
        CGridCtrl* g = Grid(id);
        // The caption covers columns 0 to 5 and 25 units of the quantity column. At a scale of 1
        // that is 140 + 120 + 25 = 285; at 1.25 it is 175 + 120 + 31.25, cut to 326.
        g->SetColumnWidth(0, static_cast<int>(captionWidth), 1);
        g->SetColumnWidth(1, 150, 1);
        g->SetColumnType(1, 1);
        g->SetItemAlign(0, 0, 1);
        g->SetItemAlign(0, 1, 0);
    }
    Grid(kOsqTitleGrid)->SetColumnWidth(0, 1000, 1);
    Grid(kOsqTitleGrid)->SetItemAlign(0, 0, 0);
    OnColoursChanged();
    return true;
}

// Places the status line, the time, the grids and the filter bar. The filter bar copies its left
// edges and widths from the header fields, so those must already be in place when this runs.
void COutstandingOrdersInq::OnSize(UINT type, int cx, int cy) {
    CComInquiryWnd::OnSize(type, cx, cy);
    const float x = OsqXFactor();
    if (CWidgetWnd* status = GetLabel(IL_STATUS))
        status->MoveWindow(0, std::max(cy - kOsqStatusHeight, 0), cx, kOsqStatusHeight);
    if (CWidgetWnd* time = GetLabel(kOsqTimeLabel)) time->MoveWindow(0, 2, cx, 16);
    // A size message can arrive before CreateGrids has run. The grids and the filter bar then wait
    // for a later call.
    if (Grid(kOsqTitleGrid) == nullptr) return;
    Grid(kOsqTitleGrid)->MoveWindow(OsqScaled(2, x), 19, cx - 2 * OsqScaled(2, x), 15);
    // Without its header row an order grid starts 15 lower. The height is 118 - top, so the lower
    // edge stays at 118 and the totals below keep their place.
    const int top = Grid(kOsqBuyGrid)->IsHeaderVisible() ? 36 : 51;
    // With cx = 1000 and a scale of 1, l is 5 and half is 500: the buy side runs from 5 to 495 and
    // the sell side from 505 to 995.
    const int l = OsqScaled(5, x), half = cx / 2;
    Grid(kOsqBuyGrid)->MoveWindow(l, top, half - l - l, 118 - top);
    Grid(kOsqSellGrid)->MoveWindow(half + l, top, cx - l - (half + l), 118 - top);
    Grid(kOsqBuyTotalsGrid)->MoveWindow(l, 118, half - l - l, 15);
    Grid(kOsqSellTotalsGrid)->MoveWindow(half + l, 118, cx - l - (half + l), 15);
    // The filter bar: under each of the first six header fields its caption, then its field.
    for (int i = 0; i < 6; ++i) {
        // If the header field is missing, the rectangle stays zero, and the filter field goes to
        // the left edge with the least width.
        RECT r{};
        if (CWidgetWnd* header = GetControl(i)) {
            header->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of
            // the parent.
            ScreenToClient(&r);
        }
        const int width = std::max<int>(r.right - r.left, OsqScaled(60, x));
        if (CWidgetWnd* label = GetLabel(kOsqFirstFilterLabel + i))
            label->MoveWindow(r.left, kOsqFilterLabelTop, width, kOsqCaptionHeight);
        if (CWidgetWnd* field = GetControl(kOsqMemberField + i))
            field->MoveWindow(r.left, kOsqFilterFieldTop, width, kOsqFieldHeight);
    }
}

// Moves the header labels and controls 1 to 8 to fixed columns; control 0 stays where it is. The
// left edges scale, and the widths are mostly those the controls have now.
void COutstandingOrdersInq::LayoutContractHeader() {
    RECT client{};
    GetClientRect(&client);
    const float x = OsqXFactor();
    const int xs[8] = {70, 170, 290, 350, 450, 540, 590, 710};
    for (int i = 1; i <= 8; ++i) {
        const int left = OsqScaled(xs[i - 1], x);
        for (CWidgetWnd* w : {GetLabel(i), GetControl(i)}) {
            if (w == nullptr) continue;
            RECT r{};
            w->GetWindowRect(&r);
            int width = r.right - r.left;
            // Only the strike field gets a width of its own; the label above it keeps the one it
            // has.
            if (i == IC_STRIKE && w == GetControl(i)) width = OsqScaled(68, x);
            if (i == IC_AUCTION) width += 10;
            const bool label = w == GetLabel(i);
            w->MoveWindow(left, label ? kOsqCaptionTop : kOsqFieldTop, std::max(width, 1),
                          label ? kOsqCaptionHeight : kOsqFieldHeight);
        }
    }
    // The filter bar takes its columns from the header fields just moved, so the layout is run
    // again with the present client size.
    OnSize(0, client.right - client.left, client.bottom - client.top);
}

// ---- showing the window ----

BOOL COutstandingOrdersInq::OpenView(WPARAM wParam, LPARAM lParam) {
    if (!SessionExists()) return CComInquiryWnd::OpenView(wParam, lParam);
    // 1. The common inquiry window resets and hides itself.
    if (HWND common = gApp.GetWindowHandle(WT_COMMON_INQUIRY, 0)) ::PostMessage(common, WM_HIDE_INQUIRY, 0, 0);
    // 2.
    ShowResultGrids(0);
    ShowFilterBar(1);
    // This also clears the pending flag, so an answer to a request from before the window was
    // opened again is dropped in OnOsHostData.
    DeleteModel();
    m_nLastPagingStatus = 0;
    // 3-4. The header of kind 4 (its instrument list and the proposed contract's fields).
    const BOOL shown = CComInquiryWnd::OpenView(INQ_OUTSTANDING, lParam);
    // If the base class declines to open, the steps below are skipped and its answer is passed on.
    if (!shown) return shown;
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText("Outstanding Orders Inquiry");
    // 5.
    ShowEntry(IC_AUCTION, true);
    ShowCaption(IC_AUCTION, true);
    SetEntryState(IC_AUCTION, "", false);
    EnableEntry(IC_BOOKTYPE, true);
    EnableEntry(kOsqOrderTypeField, true);
    // 6-7.
    LayoutContractHeader();
    // ShowResultGrids(0) blanked this label above, so its text has to be written again.
    if (CWidgetWnd* l = GetLabel(kOsqPositionLabel)) l->SetWindowText("Pos");
    if (CWidgetWnd* l = GetLabel(kOsqPositionLabel + 1)) l->SetWindowText("Order Type");
    // 8. The proposed contract; a spread's is none.
    CONTRACT_SELECTION proposed{};
    // The proposal is taken into a zeroed record, so without one the instrument, symbol and letter
    // read as empty and the defaults below apply.
    TakeSelectedContract(&proposed);
    std::string letter = OsqText(proposed.cMarketLetter, sizeof proposed.cMarketLetter);
    if (!letter.empty() && letter == CUtility::GetMarketTypeLetter(5)) {
        // Clearing the whole record also empties the instrument and symbol read just below, so a
        // spread falls through to the default instrument and starts no inquiry in step 11.
        proposed = CONTRACT_SELECTION{};
        letter.clear();
    }
    const std::string instrument = OsqText(proposed.cInstrumentName, sizeof proposed.cInstrumentName);
    const std::string symbol = OsqText(proposed.cSymbol, sizeof proposed.cSymbol);
    // 9. Every instrument but the underlying index, and only while the derivatives market is on.
    ClearEditItems(IC_INSTRUMENT);
    if (gApp.m_MarketSession[1].m_bActive.Load() == 1 && gApp.m_pDB != nullptr) {
        LdbInstrumentList instruments;
        gApp.m_pDB->GetAllInstruments(instruments);
        for (const auto& record : instruments) {
            const std::string name = OsqText(record->cInstrumentName, sizeof record->cInstrumentName);
            if (name != "UNDINT") AddEditItem(IC_INSTRUMENT, name, record->iInstrumentNumber);
        }
        SetEditListWrap(IC_INSTRUMENT, 1);
    }
    // 10.
    m_bInitialising = 1;
    SelectDefaultInstrument(instrument);
    m_bInitialising = 0;
    // This needs the market index that SelectDefaultInstrument has just settled, so the two calls
    // cannot change places.
    SetupMarketFields(m_nMarketIndex);
    // SetupMarketFields refills the market field and selects its first letter, so the proposed
    // letter can be entered only after it.
    if (!letter.empty()) SetEntry(IC_MARKET, letter);
    EnableEntry(IC_INSTRUMENT, true);
    FocusEntry(IC_INSTRUMENT);
    // The whole text is selected, so the first key typed replaces the instrument.
    if (CGEdit* edit = Entry(IC_INSTRUMENT)) edit->SetSel(0, -1);
    // 11. The contract of the watch at once.
    if (gApp.m_bDisablePrimary == 1 && !symbol.empty() && symbol != "SYMBOL") {
        if (gApp.m_MarketSession[1].m_bActive.Load() == 1)
            OnDefaultAction();
        else
            AfxMessageBox("Cannot default.You are not logged on into this market", MB_OK | MB_ICONWARNING);
    }
    return shown;
}

// Chooses the instrument and sets m_nMarketIndex to match. A given name is accepted only while
// market 1 is active and the name is in the list; otherwise the default for the terminal's market
// is used.
void COutstandingOrdersInq::SelectDefaultInstrument(const std::string& name) {
    if (!m_bInitialising) {
        m_nMarketIndex = 1;
        return;
    }
    if (!name.empty()) {
        if (gApp.m_MarketSession[1].m_bActive.Load() == 1 && SelectEditItem(IC_INSTRUMENT, name, 1, 0)) {
            m_nMarketIndex = 1;
            return;
        }
        // The second call has an empty name and so goes straight to the defaults; it cannot repeat
        // itself. The message comes after it so that setting up the fields does not hide it.
        SelectDefaultInstrument(std::string());
        ShowStatus(kOsqStrLogInMarket);
        return;
    }
    // With no proposal, the terminal's own market decides: EQUITY for market 0, FUTCUR for the
    // other.
    m_nMarketIndex = gApp.m_nMarket.load() == 0 ? 0 : 1;
    if (m_nMarketIndex == 0) {
        SelectEditItem(IC_INSTRUMENT, "EQUITY", 1, 0);
        SetupFieldsForCash(IC_INSTRUMENT);
    } else {
        SelectEditItem(IC_INSTRUMENT, "FUTCUR", 1, 0);
        SetupFieldsForFutures(IC_INSTRUMENT);
    }
    LimitControlText(kOsqDealerField, 5);
    SetEntry(IC_SYMBOL, "SYMBOL");
}

// Rebuilds the fields whose contents depend on the market. Each list is emptied before it is
// filled, because this runs at each opening and again when the instrument changes.
void COutstandingOrdersInq::SetupMarketFields(int market) {
    // 1.
    ClearEditItems(IC_MARKET);
    const UINT letters[4] = {61543, 61544, 61545, 61546};
    // Market 0 offers four letters, the other market only the first.
    for (int i = 0; i < (market == 0 ? 4 : 1); ++i) AddEditItem(IC_MARKET, ::LoadString(letters[i]), i);
    SelectEditItem(IC_MARKET, ::LoadString(letters[0]), 1, 0);
    // 2.
    ClearEditItems(IC_BOOKTYPE);
    if (market == 0) {
        for (const char* book : {"Regular Lot", "Odd Lot", "Retail Debt", "Auction", "Negotiated", "Stop Loss"})
            AddEditItem(IC_BOOKTYPE, book, 0);
        SetEditListWrap(IC_BOOKTYPE, 1);
        const std::string letter = EntryText(IC_MARKET);
        SelectEditItem(IC_BOOKTYPE,
                       letter == "D" ? "Retail Debt" : letter == "O" ? "Odd Lot" : letter == "A" ? "Auction" : "Regular Lot",
                       1, 0);
    } else {
        for (const char* book : {"Regular Lot", "ALL", "SL/MIT"}) AddEditItem(IC_BOOKTYPE, book, 0);
        SetEditListWrap(IC_BOOKTYPE, 1);
        SelectEditItem(IC_BOOKTYPE, "Regular Lot", 1, 0);
    }
    // 3.
    OnSelectionChange(IC_BOOKTYPE);
    // 4.
    if (market == 1) InitUserIdFieldsCO(kOsqMemberField, kOsqBranchField, kOsqDealerField);
    else InitUserIdFieldsCM(kOsqMemberField, kOsqBranchField, kOsqDealerField);
    // 5.
    ClearEditItems(kOsqAccountField);
    // For market 0 the account is typed freely and starts empty. For the other it is picked from a
    // list, whose "PRO" OnDefaultAction later replaces with the member id.
    if (market == 0) {
        SetEditInputMode(kOsqAccountField, GEM_ALNUM);
        SetEntry(kOsqAccountField, "");
    } else {
        SetEditInputMode(kOsqAccountField, GEM_ITEMLIST);
        int n = 0;
        for (const char* item : {"ALL", "CLIENT A/C", "ALL CLIENTS", "PRO"}) AddEditItem(kOsqAccountField, item, n++);
        SetEditListWrap(kOsqAccountField, 1);
        SelectEditItem(kOsqAccountField, "ALL", 1, 0);
    }
    // 6.
    ShowCaption(kOsqPositionLabel, market == 1);
    ShowEntry(kOsqPositionField, market == 1);
    if (market == 1) {
        SelectEditItem(kOsqPositionField, "ALL", 1, 0);
        SelectEditItem(kOsqOrderTypeField, "ALL", 1, 0);
    }
}

void COutstandingOrdersInq::OnSelectionChange(UINT id) {
    const int control = static_cast<int>(id);
    // In market 1 a change in another field puts the account back into list mode. A change in the
    // account field itself must leave its mode alone.
    if (m_nMarketIndex == 1 && control != kOsqAccountField) SetEditInputMode(kOsqAccountField, GEM_ITEMLIST);
    if (control == IC_INSTRUMENT) {
        // Instruments are looked up by their first six characters, as in OnDefaultAction.
        const std::string name = EntryText(IC_INSTRUMENT).substr(0, 6);
        const int code = CUtility::GetInstrumentNumber(name.c_str());
        // An unknown name changes nothing, and the base class is not told of it either.
        if (code < 0) return;
        CComInquiryWnd::OnSelectionChange(id);
        // Outside the initialising stretch of OpenView this call only sets the market index to 1,
        // so the line below sets up the fields of that market.
        SelectDefaultInstrument(std::string());
        SetupMarketFields(m_nMarketIndex);
        // Code 201 and above keeps the book types just set up; 200 and below narrows them to the
        // auction. The search under IC_BOOKTYPE draws the line at the same place, with numbers
        // below 201.
        if (code > 200) {
            EnableEntry(IC_BOOKTYPE, true);
        } else {
            // A cash instrument: an auction inquiry.
            SetEntry(IC_MARKET, ::LoadString(kOsqStrAuctionLetter));
            SetEntry(IC_SERIES, "GS");
            // This has to follow SetupMarketFields, which would otherwise put its own list of book
            // types back.
            ClearEditItems(IC_BOOKTYPE);
            AddEditItem(IC_BOOKTYPE, "Auction", 0);
            SelectEditItem(IC_BOOKTYPE, "Auction", 1, 0);
            EnableEntry(IC_BOOKTYPE, false);
            EnableEntry(IC_AUCTION, true);
            EnableEntry(IC_EXPIRY, false);
        }
        return;
    }
    if (control == IC_BOOKTYPE) {
        CComInquiryWnd::OnSelectionChange(id);
        const bool auction = EntryText(IC_BOOKTYPE) == "Auction";
        // Each change of book type empties the auction number. The number is open only for an
        // auction and the expiry only for the others, so one of the two is always shut.
        SetEntryState(IC_AUCTION, "", auction);
        EnableEntry(IC_EXPIRY, !auction);
        if (auction && SessionExists() && gApp.m_pDB != nullptr) {
            LdbInstrumentList instruments;
            gApp.m_pDB->GetAllInstruments(instruments);
            std::string cash;
            // The loop runs through the whole list, so of several cash instruments the last one is
            // entered. If there is none, the field stays as it is.
            for (const auto& record : instruments)
                if (record->iInstrumentNumber < 201) cash = OsqText(record->cInstrumentName, sizeof record->cInstrumentName);
            if (!cash.empty()) SetEntry(IC_INSTRUMENT, cash);
        }
        return;
    }
    CComInquiryWnd::OnSelectionChange(id);
}

// Answers 1 only if member, branch and user all match the session of this inquiry's market. An
// empty field, or no session, gives 0.
int COutstandingOrdersInq::IsOwnUserFilter() const {
    if (!SessionExists()) return 0;
    const CMarketSession& s = MarketSession();
    const std::string member = EntryText(kOsqMemberField), branch = EntryText(kOsqBranchField),
                      user = EntryText(kOsqDealerField);
    if (member.empty() || branch.empty() || user.empty()) return 0;
    // A user who acts on behalf of a dealer counts as that dealer, so the dealer's id must be in
    // the field.
    const int32_t own = s.m_bOnBehalf != 0 ? s.m_nDealerId : s.m_nUserId.Load();
    // The numbers are compared as text: for user 12 the entry "12" matches and "012" does not.
    return member == s.m_strMember && branch == std::to_string(s.GetShared().nBranchNumber) &&
                   user == std::to_string(own)
               ? 1
               : 0;
}

void COutstandingOrdersInq::UpdateOrderTypeField() {
    const bool own = IsOwnUserFilter() == 1;
    // The choice returns to "ALL" before the field is shut; otherwise a type left in it would make
    // OnDefaultAction refuse the inquiry.
    if (!own) SelectEditItem(kOsqOrderTypeField, "ALL", 1, 0);
    EnableEntry(kOsqOrderTypeField, own);
}

// A given text wins over the id, so callers with a text of their own pass 0 as the id.
int COutstandingOrdersInq::ShowStatus(UINT stringId, const char* text) {
    if (text != nullptr) ShowStatusText(text);
    else ShowStatusMessage(stringId);
    return 1;
}

// ---- Enter ----

void COutstandingOrdersInq::ReadFilterFields() {
    // This is a copy: OnDefaultAction blanks placeholders in it, and the header's own contract
    // stays untouched.
    m_FilterContract = GetLeg(1);
    // Resetting the filter also wipes its contract pointer, so the pointer must be set again at
    // once.
    m_Filter = OUTSTANDING_FILTER{};
    m_Filter.pContract = &m_FilterContract;
    OsqPut(m_Filter.cMemberId, EntryText(kOsqMemberField));
    // An empty or non-numeric entry becomes 0, here and for the user id below.
    m_Filter.iBranchId = static_cast<int16_t>(std::atoi(EntryText(kOsqBranchField).c_str()));
    m_Filter.lUserId = std::atoi(EntryText(kOsqDealerField).c_str());
    OsqPut(m_Filter.cAccount, EntryText(kOsqAccountField));
    const std::string position = EntryText(kOsqPositionField);
    // The letter is A, C or O, with A for an empty field. OnDefaultAction then turns it into the
    // digit the models receive.
    m_Filter.cOpenClose = position.empty() ? 'A' : position[0];
    const std::string type = EntryText(kOsqOrderTypeField);
    m_Filter.iOrderType = type == "COL" ? 1 : type == "BOC" ? 2 : type == "BOC-COL" ? 3 : 0;
}

// The model and the flag go together. With the flag cleared, an answer still on its way finds
// nobody waiting and is only released.
void COutstandingOrdersInq::DeleteModel() {
    m_pModel.reset();
    m_bRequestPending = 0;
}

void COutstandingOrdersInq::OnDefaultAction() {
    if (!SessionExists()) return;
    // 1. The header's own checks and the contract's token.
    CComInquiryWnd::OnDefaultAction();
    // 2.
    ReadFilterFields();
    // 3.
    const std::string instrument = EntryText(IC_INSTRUMENT).substr(0, 6);
    const int code = CUtility::GetInstrumentNumber(instrument.c_str());
    if (code < 0) {
        ShowStatus(kOsqStrInvalidInstrument);
        return;
    }
    INQUIRY_CONTRACT& c = m_FilterContract;
    // The member id replaces the account "PRO" below, so blanks that pad it must not go along.
    const std::string member = OsqTrimRight(MarketSession().m_strMember);
    // Turns O into '1', C into '2' and anything else into '0'. It may run only once for each
    // reading of the fields: a second run would turn '1' into '0'.
    auto convertPosition = [this] {
        m_Filter.cOpenClose = m_Filter.cOpenClose == 'O' ? '1' : m_Filter.cOpenClose == 'C' ? '2' : '0';
    };
    // Codes above 100 go to COSOrdersFO, the rest to COSOrdersCM. Both branches first blank the
    // placeholder texts, so that "SYMBOL" is not looked up as a real symbol.
    if (code > 100) {
        // 4.
        if (OsqText(c.cSymbol, sizeof c.cSymbol) == "SYMBOL") OsqPut(c.cSymbol, "");
        if (OsqText(c.cExpiryDate, sizeof c.cExpiryDate) == "DDMMMYYYY") OsqPut(c.cExpiryDate, "");
        convertPosition();
        if (OsqText(m_Filter.cAccount, sizeof m_Filter.cAccount) == "PRO") OsqPut(m_Filter.cAccount, member);
        // The old model is released before the new one is built; a plain assignment would have
        // both alive for a moment.
        m_pModel.reset();
        m_pModel = std::make_unique<COSOrdersFO>();
    } else {
        // 5.
        if (EntryText(IC_BOOKTYPE) == "Auction" && EntryText(IC_AUCTION).empty()) {
            // The auction check comes before the model is replaced, so a missing number leaves the
            // present model as it was.
            ShowStatus(0, "Auction Number must be entered.");
            FocusEntry(IC_AUCTION);
            return;
        }
        // For these instruments an empty account is sent as a single blank. The derivatives branch
        // has no such step.
        if (OsqText(m_Filter.cAccount, sizeof m_Filter.cAccount).empty()) OsqPut(m_Filter.cAccount, " ");
        if (OsqText(c.cSeries, sizeof c.cSeries) == "SE") OsqPut(c.cSeries, "");
        if (OsqText(c.cSymbol, sizeof c.cSymbol) == "SYMBOL") OsqPut(c.cSymbol, "");
        if (OsqText(m_Filter.cAccount, sizeof m_Filter.cAccount) == "PRO") OsqPut(m_Filter.cAccount, member);
        convertPosition();
        m_pModel.reset();
        m_pModel = std::make_unique<COSOrdersCM>();
    }
    // The model is new, so an answer to the previous one's request must no longer be accepted.
    m_bRequestPending = 0;
    // 6. Order types other than all only for the user's own orders.
    const std::string type = EntryText(kOsqOrderTypeField);
    if (type != "ALL" && IsOwnUserFilter() != 1) {
        ShowStatus(0, ("Inquiry for " + type + " order type is not allowed for other branches and users").c_str());
        FocusEntry(kOsqOrderTypeField);
        return;
    }
    // 7.
    int status = 0;
    OUTSTANDING_PAGE page{};
    // A return of 0 means that nothing was loaded, and status then holds the id of the text to
    // show.
    if (m_pModel->Load(&m_Filter, &status, &page) == 0) {
        ShowStatus(static_cast<UINT>(status));
        return;
    }
    if (status == kOsWaitForHost) {
        // The filter bar stays up while the host is asked. OnOsHostData goes on from here and
        // needs both this flag and the model.
        m_bRequestPending = 1;
        return;
    }
    // The load worked but neither side has an order. The model is dropped, so the page keys have
    // nothing to work on.
    if (page.iBuyCount == 0 && page.iSellCount == 0) {
        ShowStatus(kOsqStrNoOrders);
        DeleteModel();
        return;
    }
    ShowLocalPage(page);
}

// Shows a page that the model could supply at once. ShowResultGrids comes near the end because it
// also moves the focus, when the grids are already filled.
void COutstandingOrdersInq::ShowLocalPage(const OUTSTANDING_PAGE& page) {
    ShowFilterBar(0);
    ShowStatus(kOsqStrBlank);
    // The filling methods below are given no page, so m_Page must hold the new one before they
    // run.
    m_Page = page;
    FillPageRows();
    ShowPageTitle();
    FillPageTotals();
    ShowResultGrids(1);
    ShowTitleTime();
}

// ---- the host's answers ----

LRESULT COutstandingOrdersInq::OnOsHostData(WPARAM wParam, LPARAM lParam) {
    // Without a message there is nothing to lock or release. From here on, each way out releases
    // the message once.
    if (lParam == 0) return 1;
    const void* data = nullptr;
    // 1-2. Only an answer the window waits for, with the model that asked.
    if (m_bRequestPending == 0 || !m_pModel || !gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    // 3.
    int status = 0;
    OUTSTANDING_PAGE page{};
    // One character more than the longest text, all zero, so the text stays terminated when it
    // fills its room.
    char text[kHostErrorTextLength + 1] = {};
    m_pModel->ProcessReply(data, HIWORD(wParam), &status, &page, text);
    // The message can go now: the page and the text are this method's own, and data is not used
    // again.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // An answer that is not the request's (another code) leaves the request waiting.
    const bool answered = status != 0 || page.iBuyCount != 0 || page.iSellCount != 0 || page.cTitle[0] != '\0';
    if (!answered) return 1;
    m_bRequestPending = 0;
    if (status == kOsWaitForHost) {
        // 4. The host's text, shown as plain text.
        ShowStatus(0, text);
    } else if (status != 0) {
        // 5. Shown at once, and kept for the next key of the same direction.
        m_nLastPagingStatus = status;
        ShowStatus(static_cast<UINT>(status), text[0] != '\0' ? text : nullptr);
    } else {
        ShowAnswerPage(page);
    }
    return 1;
}

void COutstandingOrdersInq::ShowAnswerPage(const OUTSTANDING_PAGE& page) {
    m_Page = page;
    // The answer may replace a page already on show, so both order grids are emptied first.
    // Otherwise two new orders could leave the third and fourth row of the old page standing.
    ClearGrid(Grid(kOsqBuyGrid), "");
    ClearGrid(Grid(kOsqSellGrid), "");
    ShowFilterBar(0);
    ShowStatus(kOsqStrBlank);
    FillPageRows();
    FillPageTotals();
    ShowPageTitle();
    // From here MarketSession uses the market of the answer, and ShowFilterBar uses it to decide
    // whether the position field comes back.
    m_nMarketIndex = page.lMarketIndex == 0 ? 0 : 1;
    ShowResultGrids(1);
    ShowTitleTime();
}

void COutstandingOrdersInq::ClearGrid(CGridCtrl* grid, const char* text) {
    if (grid == nullptr) return;
    grid->SetDefaultText(text, 0, 3);
    grid->Invalidate();
}

// ---- paging and moving ----

void COutstandingOrdersInq::OnPageKey(UINT key) {
    // The virtual key codes of Page Up, Page Down, End and Home follow one another, so the range
    // takes in just these four. Without a model there is nothing to page.
    if (key < VK_PRIOR || key > VK_HOME || !m_pModel) return;
    // 1.
    if ((m_nLastPagingStatus == kOsFirstPage && key == VK_PRIOR) || (m_nLastPagingStatus == kOsEndOfList && key == VK_NEXT)) {
        ShowStatus(static_cast<UINT>(m_nLastPagingStatus));
        return;
    }
    // 2.
    m_nLastPagingStatus = 0;
    ShowStatus(0);
    OUTSTANDING_PAGE page{};
    int changed = 0, status = 0;
    m_pModel->Page(static_cast<int>(key), &page, &changed, &status, &m_Filter);
    // 3.
    if (status == kOsWaitForHost) {
        // The page keeps its present rows until the answer comes through OnOsHostData.
        m_bRequestPending = 1;
        return;
    }
    if (status != 0) {
        ShowStatus(static_cast<UINT>(status));
    } else {
        // 4.
        if (changed) {
            ClearGrid(Grid(kOsqBuyGrid), "");
            ClearGrid(Grid(kOsqSellGrid), "");
        }
        // Only the counts, rows, totals and title are taken over; other members, such as
        // lMarketIndex, stay as they were. Rows past the new count keep old data, so the count
        // must be respected.
        m_Page.iBuyCount = page.iBuyCount;
        m_Page.iSellCount = page.iSellCount;
        // The second test keeps the copy inside the arrays even if the count is larger than a
        // page.
        for (int i = 0; i < page.iBuyCount && i < kOsRowsPerSide; ++i) m_Page.Buy[i] = page.Buy[i];
        for (int i = 0; i < page.iSellCount && i < kOsRowsPerSide; ++i) m_Page.Sell[i] = page.Sell[i];
        m_Page.dTotalBuy = page.dTotalBuy;
        m_Page.dTotalSell = page.dTotalSell;
        std::memcpy(m_Page.cTitle, page.cTitle, sizeof m_Page.cTitle);
        FillPageRows();
        FillPageTotals();
        if (changed) ShowPageTitle();
    }
    // 5. The open order window follows the selection.
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    // The selected row stays where it was while the page beneath it changes, so the number is read
    // only after the rows have been filled.
    CGridCtrl* g = buy->GetSelectedRow() >= 0 ? buy : sell->GetSelectedRow() >= 0 ? sell : nullptr;
    if (g != nullptr && OpenOrderWindow() != nullptr) {
        const double number = OrderNumberAt(g, g->GetSelectedRow());
        ForwardKey(key, &number);
    }
}

// Returns 0 for no order: no grid, a row outside it (also -1, when none is selected) or a cell
// that gives no number. Callers test for 0 only.
double COutstandingOrdersInq::OrderNumberAt(CGridCtrl* grid, int row) const {
    double number = 0;
    if (grid == nullptr || row < 0 || row >= grid->GetRowCount()) return 0;
    if (grid->GetItemDouble(row, 5, &number) == 0) return 0;
    return number;
}

// Counts from the top to the first row without an order, so the rows must be filled without gaps.
// Orders in rows 0 to 2 give 2; an empty grid gives -1.
int COutstandingOrdersInq::LastFilledRow(CGridCtrl* grid) const {
    int row = 0;
    while (row < grid->GetRowCount() && OrderNumberAt(grid, row) != 0) ++row;
    return row - 1;
}

CWnd* COutstandingOrdersInq::OpenOrderWindow() { return CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW); }

void COutstandingOrdersInq::ForwardKey(UINT key, const double* orderNumber) {
    // SendMessage returns only when the order window is done with the key, so callers may pass the
    // address of a local number. A posted message would find it gone.
    if (CWnd* order = OpenOrderWindow())
        order->SendMessage(WM_ORDER_LIST_KEY, key, reinterpret_cast<LPARAM>(orderNumber));
}

// Moves the selection by one arrow key and tells an open order window the new order number. At
// most one of the two grids keeps a selected row, so a change of side clears the row it leaves.
int COutstandingOrdersInq::MoveBetweenOrders(UINT id, UINT key) {
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    const int lastBuy = LastFilledRow(buy), lastSell = LastFilledRow(sell);
    if (key == VK_LEFT || key == VK_RIGHT) {
        CGridCtrl* to = nullptr;
        CGridCtrl* from = nullptr;
        // Left works only from the sell side and Right only from the buy side, and only if the
        // other side has orders. The move always lands on the first row.
        if (key == VK_LEFT && id == kOsqSellGrid && lastBuy >= 0) {
            to = buy;
            from = sell;
        } else if (key == VK_RIGHT && id == kOsqBuyGrid && lastSell >= 0) {
            to = sell;
            from = buy;
        }
        if (to == nullptr) return 0;
        if (OpenOrderWindow() != nullptr) {
            const double number = OrderNumberAt(to, 0);
            ForwardKey(key, &number);
        }
        to->SelectRow(0, 1, -1, -1);
        from->SelectRow(-1, 1, -1, -1);
        to->SetFocus();
        return 0;
    }
    if (key != VK_UP && key != VK_DOWN) return 1;
    const bool onBuy = buy->GetSelectedRow() >= 0;
    CGridCtrl* current = onBuy ? buy : sell;
    const int row = current->GetSelectedRow();
    CGridCtrl* target = nullptr;
    int targetRow = 0;
    // With nothing selected, either arrow starts at the first buy order. Setting current to the
    // same grid keeps the code at the end from clearing the row it has just selected.
    if (buy->GetSelectedRow() < 0 && sell->GetSelectedRow() < 0) {
        target = buy;
        targetRow = 0;
        current = buy;
    } else if (!onBuy && row == 0 && key == VK_UP) {
        // With no order on the other side the selection stays where it is.
        if (lastBuy < 0) return 0;
        target = buy;
        targetRow = lastBuy;
    } else if (onBuy && ((row == lastBuy && key == VK_DOWN) || (row == 0 && key == VK_UP))) {
        // Down runs through both sides in a ring. With three buys and two sells, it leads from buy
        // row 2 to sell row 0, and from sell row 1 back to buy row 0.
        if (lastSell < 0) return 0;
        target = sell;
        targetRow = 0;
    } else if (!onBuy && row == lastSell && key == VK_DOWN) {
        if (lastBuy < 0) return 0;
        target = buy;
        targetRow = 0;
    } else {
        target = current;
        // The limits keep the row inside the grid but not inside its orders; an empty row is
        // caught by the test for 0 below.
        targetRow = key == VK_DOWN ? std::min(row + 1, current->GetRowCount() - 1) : std::max(row - 1, 0);
    }
    const double number = OrderNumberAt(target, targetRow);
    if (number == 0) return 0;
    if (OpenOrderWindow() != nullptr) ForwardKey(key, &number);
    target->SelectRow(targetRow, 1, -1, -1);
    if (target != current) {
        current->SelectRow(-1, 1, -1, -1);
        target->SetFocus();
    } else {
        target->SetFocus();
    }
    return 0;
}

// ---- keys and mouse ----

BOOL COutstandingOrdersInq::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    // A header control could carry the same id as a grid, so the sender's handle must match as
    // well before the notice is read as a GRIDNOTIFY.
    if (id >= kOsqTitleGrid && id <= kOsqSellTotalsGrid && Grid(id) != nullptr && hdr->hwndFrom == Grid(id)->GetSafeHwnd()) {
        LRESULT r = 1;
        OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), &r);
        if (result) *result = r;
        return TRUE;
    }
    // This test must come before the cast. The common NM_ codes are negative numbers held in a
    // UINT, so they lie far above 0xFF and go to the base class.
    if (!OsqIsControlCode(hdr->code)) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    const UINT code = note->hdr.code;
    if (m_nViewState == 0) {
        if (code == 2) {
            ShowContextMenu();
        } else if (code == VK_TAB && (id == kOsqMemberField || id == kOsqBranchField || id == kOsqDealerField)) {
            // Leaving one of these three fields can turn the filter into the user's own or end
            // that. There is no return, so the base class still handles the Tab itself.
            UpdateOrderTypeField();
        } else if (code == VK_RETURN) {
            OnDefaultAction();
            if (result) *result = 0;
            // The notice ends here, because OnDefaultAction has already called the base class's
            // version.
            return TRUE;
        } else if (code == VK_ESCAPE) {
            HideView();
            if (result) *result = 1;
            return TRUE;
        } else if (code == VK_DOWN && GetKeyState(VK_CONTROL) < 0) {
            // The "For" field's Ctrl+Down never reaches here (PreTranslateMessage takes it).
            if (result) *result = 1;
            return TRUE;
        }
        return CComInquiryWnd::OnNotify(wParam, lParam, result);
    }
    // Results: a control of the hidden header.
    if (code == VK_ESCAPE) {
        HideView();
    } else {
        // The hidden header should not hold the focus while results are shown, so a key that lands
        // there sends it to the buy grid with no row selected.
        Grid(kOsqBuyGrid)->SetFocus();
        Grid(kOsqBuyGrid)->SelectRow(-1, 1, -1, -1);
        Grid(kOsqSellGrid)->SelectRow(-1, 1, -1, -1);
        SetFocusOnShow(2);
    }
    if (result) *result = 1;
    return TRUE;
}

BOOL COutstandingOrdersInq::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    *result = 1;
    // While the filter bar is up, grid notices have no effect and leave the result at 1.
    if (m_nViewState != 1) return TRUE;
    const UINT code = note->hdr.code;
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    const bool orders = id == kOsqBuyGrid || id == kOsqSellGrid;
    if (code == GN_COLUMNMENU) {
        if (orders && note->column >= 0 && note->column <= 7) {
            // The commands run on from the first, but number first + 4 is passed over: column 3
            // sends first + 3 and column 4 sends first + 5. Column 8 has no command.
            const UINT first = id == kOsqBuyGrid ? kOsqCmdBuyColumn0 : kOsqCmdSellColumn0;
            OnCommandRange(first + static_cast<UINT>(note->column) + (note->column >= 4 ? 1 : 0));
        }
        *result = 0;
        return TRUE;
    }
    if (code == GN_TOOLTIP) {
        // value 1: a header item; a cell's tip is the grid's own.
        if (note->value == 1 && orders) {
            std::string text;
            const bool shown = GetColumnTip(note->column, &text);
            // For this notice, extra carries the address of a string to fill. It is left alone if
            // there is no tip text.
            if (note->extra != 0 && !text.empty()) *reinterpret_cast<std::string*>(note->extra) = text;
            *result = shown ? 1 : 0;
        }
        return TRUE;
    }
    if (code == GN_HEADERCLICK) {
        *result = 0;
        return TRUE;
    }
    // There is no return here: a right click in an order grid still goes on to select its side and
    // take the focus below.
    if (code == GN_RBUTTONDOWN) ShowContextMenu();
    if (orders) {
        CGridCtrl* self = Grid(id);
        CGridCtrl* other = id == kOsqBuyGrid ? sell : buy;
        OpenOrderFromGrid(id, note, self);
        if (code == GN_LBUTTONDOWN || code == GN_RBUTTONDOWN || code == GN_LDBLCLK || code == GN_RDBLCLK) {
            // Clearing the other grid keeps the selection on one side, which OnPageKey and
            // MoveBetweenOrders count on.
            other->SelectRow(-1, 1, -1, -1);
            // After a left double click the focus stays where OpenOrderFromGrid left it.
            if (code != GN_LDBLCLK) self->SetFocus();
            SetFocusOnShow(2);
            return TRUE;
        }
        if (code != GN_KEYDOWN) return TRUE;
        // In a key notice, extra holds the key and value its flags; in a tool tip notice the same
        // two members mean something else.
        const UINT key = static_cast<UINT>(note->extra);
        const UINT flags = static_cast<UINT>(note->value);
        if (key >= VK_PRIOR && key <= VK_HOME) {
            OnPageKey(key);
            *result = 0;
        } else if (key >= VK_LEFT && key <= VK_DOWN) {
            *result = MoveBetweenOrders(id, key);
        } else if (key == VK_DELETE) {
            // With Ctrl the key goes to CancelMatchingOrders, without it to CancelSelectedOrder,
            // so the state of Ctrl must be read first.
            if (GetKeyState(VK_CONTROL) < 0) CancelMatchingOrders();
            else CancelSelectedOrder();
            *result = 0;
        } else if (key == VK_TAB) {
            // Tab changes sides and selects the first row there, whether or not it holds an order.
            self->SelectRow(-1, 1, -1, -1);
            other->SelectRow(0, 1, -1, -1);
            other->SetFocus();
            *result = 0;
        } else if (key == VK_ESCAPE) {
            // An open order window gets the Escape first, and the results stay. Only with none
            // open does the key close the results.
            if (OpenOrderWindow() != nullptr) {
                SetFocusOnShow(1);
                ForwardKey(VK_ESCAPE, nullptr);
                *result = 0;
            } else {
                HideView();
                // Taken: the frame's own Escape would hide the window as well.
                *result = 0;
            }
        } else if (CUtility::IsDigit(static_cast<int>(key)) || (key == VK_RETURN && (flags & 0x1FF) == 0x11C)) {
            // Digits, and Enter with these flags, are meant for the order window. If none is open,
            // the result stays 1.
            if (OpenOrderWindow() != nullptr) {
                SetFocusOnShow(1);
                ForwardKey(key, nullptr);
                *result = 0;
            }
        }
        return TRUE;
    }
    // The title and totals grids.
    if (code == GN_KEYDOWN) {
        const UINT key = static_cast<UINT>(note->extra);
        if (key == VK_ESCAPE) {
            HideView();
            *result = 0;
        } else {
            // The title and the totals are no place to work in, so other keys pass the focus to
            // the buy grid with no row selected.
            buy->SetFocus();
            buy->SelectRow(-1, 1, -1, -1);
            sell->SelectRow(-1, 1, -1, -1);
            SetFocusOnShow(2);
        }
    }
    return TRUE;
}

void COutstandingOrdersInq::OnKeyDown(UINT nChar, UINT, UINT) {
    // Keys of the window itself; a control's key that comes up here unhandled was the control's.
    if (CWidgetWnd::GetFocus() != this) return;
    // Escape works in both views. The page keys count only while results are shown, as the filter
    // bar has nothing to page.
    if (nChar == VK_ESCAPE) HideView();
    else if (m_nViewState == 1 && nChar >= VK_PRIOR && nChar <= VK_HOME) OnPageKey(nChar);
    else SetFocusOnShow(2);
}

void COutstandingOrdersInq::OnRButtonDown(UINT flags, CPoint point) {
    // Over the filter bar the menu needs Shift; over the results any right click opens it.
    if (GetKeyState(VK_SHIFT) < 0 || m_nViewState == 1) ShowContextMenu();
    else CComInquiryWnd::OnRButtonDown(flags, point);
}

// ---- Escape ----

void COutstandingOrdersInq::HideView() {
    // Escape works in two steps: from the results it leads back to the filter bar, and from there
    // it hides the window.
    if (m_nViewState == 0) ResetFilter();
    else CloseResults();
}

void COutstandingOrdersInq::ResetFilter() {
    // The class name is needed: HideView is what calls this method, so a plain call would go round
    // without end.
    CComInquiryWnd::HideView();
    if (SessionExists()) {
        const CMarketSession& s = gApp.m_MarketSession[gApp.m_nMarket.load() == 0 ? 0 : 1];
        // Another user's ids may have been typed in, so the user's own are put back for the next
        // opening.
        FillUserIdFields(s, kOsqMemberField, kOsqBranchField, kOsqDealerField);
        gApp.SetWindowFree(WT_OUTSTANDING_ORDERS_INQUIRY, 0, TRUE);
    }
    DeleteModel();
}

// Returns from the results to the filter bar without hiding the window. The model goes too, so a
// late page answer cannot bring the results back.
void COutstandingOrdersInq::CloseResults() {
    for (UINT id = kOsqTitleGrid; id <= kOsqSellTotalsGrid; ++id) ClearGrid(Grid(id), " ");
    if (CWidgetWnd* l = GetLabel(kOsqPositionLabel)) l->SetWindowText("");
    ShowResultGrids(0);
    DeleteModel();
    m_nLastPagingStatus = 0;
    ShowFilterBar(1);
    // ShowResultGrids(0) blanks this label, so the text must be written after it.
    if (CWidgetWnd* l = GetLabel(kOsqPositionLabel)) l->SetWindowText("Pos");
    FocusEntry(IC_INSTRUMENT);
}

void COutstandingOrdersInq::ShowFilterBar(int show) {
    const int sw = show ? SW_SHOW : SW_HIDE;
    for (int i = 0; i <= IC_AUCTION; ++i) {
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    }
    for (int i = kOsqMemberField; i <= kOsqOrderTypeField; ++i)
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
    for (int i = kOsqFirstFilterLabel; i < kOsqLabelCount; ++i)
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    // The position field belongs to the derivatives market only.
    if (show && m_nMarketIndex == 0) {
        ShowEntry(kOsqPositionField, false);
        ShowCaption(kOsqPositionLabel, false);
    }
    // 0 stands for the filter bar and 1 for the results. OnNotify, OnGridNotify, HideView and
    // OnSetFocus all choose their way by it.
    m_nViewState = show ? 0 : 1;
    if (show) {
        if (CMDIChild* frame = GetFrame()) {
            frame->SetFocusOnShow(2);
            frame->SetDefaultFocusOnShow(2);
        }
    }
}

void COutstandingOrdersInq::ShowResultGrids(int show) {
    // The colours are set again at each change of view, before the grids are shown or hidden.
    OnColoursChanged();
    for (UINT id = kOsqTitleGrid; id <= kOsqSellTotalsGrid; ++id)
        if (CGridCtrl* g = Grid(id)) g->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (show) {
        m_nViewState = 1;
        if (CMDIChild* frame = GetFrame()) {
            frame->SetFocusOnShow(1);
            frame->SetDefaultFocusOnShow(1);
        }
        // Results come up without keeping the keyboard; the user gets to them by Ctrl+Tab or the
        // mouse.
        if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
    } else {
        m_nViewState = 0;
        for (UINT id = kOsqTitleGrid; id <= kOsqSellTotalsGrid; ++id) ClearGrid(Grid(id), " ");
        // OpenView and CloseResults write the text again once the filter bar is back.
        if (CWidgetWnd* l = GetLabel(kOsqPositionLabel)) l->SetWindowText("");
    }
}

// ---- focus and colours ----

void COutstandingOrdersInq::OnSetFocus(CWidgetWnd* oldWnd) {
    if (m_nViewState != 1) {
        CComInquiryWnd::OnSetFocus(oldWnd);
        FocusEntry(IC_INSTRUMENT);
        return;
    }
    // The version of CWidgetWnd is called on purpose, past the inquiry window's own, because the
    // header is hidden in this view.
    CWidgetWnd::OnSetFocus(oldWnd);
    // The buy side gets the focus if its first row or the page has a buy order, otherwise the sell
    // side.
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    (OrderNumberAt(buy, 0) != 0 || m_Page.iBuyCount > 0 ? buy : Grid(kOsqSellGrid))->SetFocus();
    SetFocusOnShow(2);
    if (SessionExists()) {
        // Both flags at 0 mean that the results had the focus last. The Ctrl+Tab command set up in
        // Register reads them to choose its direction.
        gApp.m_bMarketWatchFlag = 0;
        gApp.m_bOptionChainFocus = 0;
    }
}

void COutstandingOrdersInq::OnColoursChanged() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id = kOsqTitleGrid; id <= kOsqSellTotalsGrid; ++id) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        g->SetTextColor(fg);
        g->SetBkColor(bg);
        g->SetMarkColors(fg, bg, 0);
        if (id == kOsqBuyGrid || id == kOsqSellGrid) {
            // The selected order is black on white whatever colours the user has chosen, so it
            // stands out in both order grids.
            g->SetSelectionBkColor(0xFFFFFF);
            g->SetSelectionTextColor(0);
        }
        g->Invalidate();
    }
}

// ---- the pick-a-client dialog ----

BOOL COutstandingOrdersInq::PreTranslateMessage(MSG* msg) {
    // Ctrl+Down in the "For" field opens the client list and nothing else: the field's own list
    // would first step to its next item, and a cancelled pick would leave "ALL CLIENTS" where the
    // dealer's account was.
    if (m_nViewState == 0 && OpenClientPick(msg, kOsqAccountField, gApp.m_nMarket.load() == 0 ? 0 : 1)) return TRUE;
    return CComInquiryWnd::PreTranslateMessage(msg);
}

void COutstandingOrdersInq::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) { TakeClientPick(wParam, lParam, kOsqAccountField); }

// ---- frame ----

void COutstandingOrdersInq::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float x = OsqXFactor();
    const int top = static_cast<int>(203.0f * x);
    LAYOUT_BLOCK& layout = frame->Layout();
    // Only the offset from the top is scaled; the height stays about 155. At a scale of 1 the
    // window runs from 203 to 358, at 1.25 from 253 to 408.
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), static_cast<int>(203.0f * x + 150.0f + 5.0f)};
    layout.nMinTrackWidth = 700;
    layout.nMinTrackHeight = 203;
    layout.nMaxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
    // The least and greatest height are the same, so only the width has room to change.
    layout.nMaxTrackHeight = 203;
    layout.cMoveRule = 2;
    layout.cSizingRule = 0;
    layout.cVisibility = 0;
    layout.cCaptionState = 0;
    layout.cTabState = 2;
    layout.cViewFlag = 0;
    layout.cZOrderLevel = 60;
    layout.cSelectedTab = 1;
    layout.cMaxTitle = 30;
    frame->SetFocusOnShow(2);
    frame->SetWindowText("Outstanding Orders Inquiry");
    SetTitle("Outstanding Orders Inquiry");
}

int COutstandingOrdersInq::GetNumericId() {
    // With three such windows counted the id is 28003; without a session it is the base alone.
    return kOsqNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_OUTSTANDING_ORDERS_INQUIRY) : 0);
}

// ---- messages ----

LRESULT COutstandingOrdersInq::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnOsHostData(wParam, lParam);
    case WM_HIDE_INQUIRY:
        // The view's own HideView would only take one step back while results are shown. Here the
        // header is reset, the results are closed and the view is hidden in one go.
        ResetHeader();
        CloseResults();
        CMDIChildView::HideView();
        return 1;
    case kOsqStatusText:
        // lParam carries the address of the text; a null one is ignored, yet the message counts as
        // handled.
        if (lParam != 0) ShowStatusText(reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_COLOURS_CHANGED:
        // OnColoursChanged reads m_Colours, so the base class handles the message before the grids
        // are repainted.
        CComInquiryWnd::WindowProc(msg, wParam, lParam);
        OnColoursChanged();
        return 1;
    case WM_ORDER_COMMAND: return OnOrderCommand(wParam);
    case WM_ORDER_ROW_CHANGED: return OnOrderRowChanged(wParam, lParam);
    case WM_CLIENT_DETAILS_CLOSED: OnClientDetailsClosed(wParam, lParam); return 1;
    case WM_COMMAND:
        // Both zero tests pick out commands that come from a menu and not from a control or an
        // accelerator. Numbers outside 51 to 80 go on to the base class.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= 51 && LOWORD(wParam) <= 80) {
            OnCommandRange(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CComInquiryWnd::WindowProc(msg, wParam, lParam);
}
