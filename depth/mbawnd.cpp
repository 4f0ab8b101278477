// The market-by-aggregate window: layout, opening, the entry checks, requests, the delivered rows
// and colours.
#include "depth/mbawnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "wire/depthrecords.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

constexpr UINT kMbaTimer = 1700;
constexpr UINT kMbaTimerMs = 1500;
constexpr int kMbaMarkTicks = 5;
constexpr int kMbaFont = 8;
constexpr UINT kMbaGridOptions = 0x10107bf;
constexpr DWORD kMbaGridStyle = 0x50810000;
constexpr int kMarketCO = 1;

constexpr COLOR_MBA kMbaDefaultColours{{RGB(100, 150, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 100),
                                        RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 255, 255),
                                        RGB(255, 255, 255), RGB(255, 150, 100), RGB(255, 255, 255)}};
// Indexes into m_Colours.c, in the order of kMbaDefaultColours: kBack takes the first colour and
// kSelFore the eleventh. A name inserted here needs its colour inserted at the same place, or the
// later ones shift.
enum : int { kBack = 0, kFore, kLabelText, kErrorBack, kErrorText, kIncHigh, kDecHigh, kIncText, kDecText, kSelBack, kSelFore };

// String resources of the checks.
constexpr UINT kIdsNotValidContract = 61230;
constexpr UINT kIdsWapMissing = 65380;
constexpr UINT kIdsWapTooLarge = 65381;
constexpr UINT kIdsWapOutsideRange = 65383;
constexpr UINT kIdsQuantityMissing = 10039;
constexpr UINT kIdsQuantityNotLot = 10040;
constexpr UINT kIdsValueMissing = 65377;
constexpr UINT kIdsCoNotLoggedOn = 61260;

constexpr int16_t kErrorNotAllowed = 17036;
constexpr int16_t kErrorInsufficient = 17037;

struct ViewItem {
    const char* text;
    int id;
};
// In the list's order; the ids are the request types.
constexpr ViewItem kViews[] = {{"Best Five Prices", 1},       {"Std Cum Qty", 2},         {"Std Cum Value", 3},
                               {"User Defined Cum Qty", 5},   {"User Defined Cum Value", 4}, {"User Defined WAP", 6}};

// An id that is not in the list gives an empty name, not a null pointer.
const char* ViewName(int id) {
    for (const ViewItem& v : kViews)
        if (v.id == id) return v.text;
    return "";
}

// Takes out every blank, inside the text as well as at its ends: "FUT CUR" becomes "FUTCUR".
std::string Trimmed(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

int32_t ExpirySeconds(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// Cuts the text to N - 1 characters so that the zeroed last byte stays as terminator: an 11-byte
// field keeps at most 10 characters.
template <size_t N>
void PutField(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

void CMBAWnd::Register() {
    CAppFactory::RegisterViewClass("CMBAWnd", [] { return static_cast<CMDIChildView*>(new CMBAWnd()); });
}

CMBAWnd::CMBAWnd()
    : CMDIChildView(WT_MBA, kMbaEditCount, static_cast<int>(kMbaLabelCount) - static_cast<int>(kMbaEditCount)), m_Colours(kMbaDefaultColours) {}

CMBAWnd::~CMBAWnd() = default;

// Gives out this window's colours only for its own window type; for another kind the result is
// null and bytes is not written.
COLORREF* CMBAWnd::GetColourBlock(int kind, size_t* bytes) {
    return kind == m_nWindowType ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// Null when the slot has no control or holds one that is not a CGEdit, so the result has to be
// tested where either can happen.
CGEdit* CMBAWnd::Entry(int index) const { return dynamic_cast<CGEdit*>(GetControl(index)); }

// A missing control reads as empty text, which CheckContractFields treats as a field not filled
// in.
std::string CMBAWnd::EntryText(int index) const {
    CWidgetWnd* c = GetControl(index);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

std::string CMBAWnd::LabelText(int index) const {
    CWidgetWnd* c = GetLabel(index);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

// ---- building ----

int CMBAWnd::OnCreate(CREATESTRUCT* cs) {
    // The base window has to exist before the controls, which are made as its children. A control
    // that cannot be made ends the creation with -1.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int x0 = static_cast<int>(20 * (SessionExists() ? gApp.m_fXFactor : 1.0f));
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
    const DWORD centred = label | SS_CENTER;
    auto makeLabel = [&](int slot, const std::string& text, DWORD style, RECT r, COLORREF fg, COLORREF bg) {
        return CreateLabel(text, style, r, this, kMbaFont, fg, bg, slot);
    };
    const COLORREF lt = m_Colours.c[kLabelText], bg = m_Colours.c[kBack], fg = m_Colours.c[kFore];
    if (!makeLabel(kMbaTitleLabel, "MARKET BY AGGREGATE", centred, RECT{2, 2, W - 4, 21}, fg, bg)) return -1;
    // Two rows of five labelled entries at these offsets from x0.
    static constexpr int kLabelX[5][2] = {{0, 75}, {230, 290}, {405, 480}, {595, 670}, {785, 825}};
    static constexpr int kEditX[5][2] = {{75, 150}, {290, 365}, {480, 555}, {670, 745}, {825, 900}};
    static const char* kRow1[5] = {"Instrument", "Symbol", "Expiry", "Strike", "Opt."};
    static const char* kRow2[5] = {"MBA Views", "Buy/Sell", "Cum Qty", "Cum Value", "WAP"};
    // The second row's captions do not take consecutive label slots: "Buy/Sell" sits in slot 11,
    // the other four in 6 to 9.
    static constexpr int kRow2Labels[5] = {6, 11, 7, 8, 9};
    for (int i = 0; i < 5; ++i) {
        if (!makeLabel(i, kRow1[i], label, RECT{x0 + kLabelX[i][0], 29, x0 + kLabelX[i][1], 45}, lt, bg)) return -1;
        if (!makeLabel(kRow2Labels[i], kRow2[i], label, RECT{x0 + kLabelX[i][0], 53, x0 + kLabelX[i][1], 69}, lt, bg))
            return -1;
    }
    struct EditSpec {
        const char* text;
        int mode;
        int limit;
        bool enabled;
    };
    // One entry per edit slot, in slot order. Those that start disabled are opened later according
    // to the contract and the view: strike and option type by OpenView and OnInstrumentChanged,
    // the side and the three targets by OnViewChanged.
    static constexpr EditSpec kEdits[kMbaEditCount] = {
        {"", GEM_ITEMLIST, 0, true},  {"SYMBOL", GEM_FREE, 10, true}, {"DDMMMYYYY", GEM_DATE, 0, true},
        {"", GEM_PRICE, 10, false},   {"", GEM_ITEMLIST, 0, false},   {"", GEM_ITEMLIST, 0, true},
        {"", GEM_ITEMLIST, 0, false}, {"", GEM_DIGITS, 9, false},     {"", GEM_DIGITS, 0, false},
        {"", GEM_DECIMAL, 0, false}};
    for (int i = 0; i < kMbaEditCount; ++i) {
        const EditSpec& e = kEdits[i];
        // Slots 0 to 4 fill the first row and 5 to 9 the second: slot 7 goes to column 2 at top
        // 53, under the third entry of the first row.
        const int column = i < 5 ? i : i == 5 ? 0 : i - 5;
        const int top = i < 5 ? 29 : 53;
        // The view list is wider than the other entries, 75 to 222, to make room for its long item
        // names. It still ends before the next caption at 230.
        const int right = i == kMbaView ? x0 + 222 : x0 + kEditX[column][1];
        GEDIT_CREATE c;
        c.text = e.text;
        // Upper-case input, except in the two lists whose items read in mixed case ("Best Five Prices", "Buy").
        const DWORD upper = (i == kMbaView || i == kMbaSide) ? 0 : ES_UPPERCASE;
        c.style = WS_CHILD | WS_VISIBLE | upper | WS_BORDER | (e.enabled ? 0 : WS_DISABLED);
        c.rect = RECT{x0 + kEditX[column][0], top, right, top + 12 + 4};
        c.parent = this;
        c.id = static_cast<UINT>(i);
        c.inputMode = e.mode;
        c.keyNotify = 1;
        c.autoComplete = (i == kMbaInstrument || i == kMbaSymbol || i == kMbaView) ? 1 : 0;
        c.listSubMode = i == kMbaInstrument ? 3 : -1;
        if (!CreateEdit(c)) return -1;
        CGEdit* edit = Entry(i);
        // The control was made, but Entry can still return null if it is not a CGEdit; the calls
        // below use it without a further test.
        if (edit == nullptr) return -1;
        edit->SetInputMode(e.mode);
        // A limit of 0 in the table means that no limit is set here, not that nothing can be
        // typed.
        if (e.limit > 0) LimitControlText(i, e.limit);
        if (i == kMbaInstrument || i == kMbaView) edit->EnableListCompletion(TRUE);
        if (i == kMbaInstrument || i == kMbaOptionType || i == kMbaSide) edit->SetListWrap(TRUE);
        if (i == kMbaStrike) edit->EnableDecimalPart()->SetDecimalDigits(3, 7);
        if (QFont* font = SessionExists() ? gApp.m_pFont[kMbaFont] : nullptr) edit->SetFont(*font);
    }
    // The instruments with an expiry, the option types, the views and the sides.
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    for (const auto& record : instruments)
        if (record->iInstrumentNumber > 200)
            AddEditItem(kMbaInstrument, std::string(record->cInstrumentName, strnlen(record->cInstrumentName, 8)),
                        record->iInstrumentNumber);
    // The item data is the offset from the first string, 0 to 3, while the views and sides below
    // carry numbers that the request uses directly.
    for (UINT id = 61262; id <= 61265; ++id) AddEditItem(kMbaOptionType, ::LoadString(id), static_cast<int>(id - 61262));
    for (const ViewItem& v : kViews) AddEditItem(kMbaView, v.text, v.id);
    AddEditItem(kMbaSide, "Buy", 1);
    AddEditItem(kMbaSide, "Sell", 2);

    if (!makeLabel(kMbaHintLabel, "Press Enter for Enquiry.", WS_CHILD | SS_NOPREFIX, RECT{x0, 77, x0 + 250, 93}, lt, bg))
        return -1;
    m_nSeparatorY = 95;
    if (!makeLabel(kMbaDescriptionLabel, " ", centred, RECT{2, 97, W - 4, 113}, fg, bg) ||
        !makeLabel(kMbaMidCaption, "MID PRICE", label, RECT{4, 115, x0 + 50, 131}, fg, bg) ||
        !makeLabel(kMbaMidLabel, "_________", label, RECT{x0 + 50, 115, x0 + 125, 131}, fg, bg))
        return -1;

    CreateDepthFont(m_font);
    // Each grid gets half the width less a margin. At W = 916, g is 450: the buy grid runs from 4
    // to 454 and the sell grid from 459 to 909. OnSize repeats this arithmetic, so the two must
    // change together.
    const int g = W / 2 - 8;
    // The grids are at least 90 high however small the client area is. The sell grid and the
    // status label below take their position from this bottom.
    m_rcBuy = RECT{4, 131, 4 + g, std::max(H + 80, 131 + 90)};
    m_rcSell = RECT{9 + g, 131, 9 + 2 * g, m_rcBuy.bottom};
    m_pBuy = CreateDepthGrid(this, kMbaBuyGrid, m_rcBuy, kMbaGridStyle, 5, 5, kMbaGridOptions, &m_font, m_Colours.c[kFore],
                             m_Colours.c[kBack]);
    m_pSell = CreateDepthGrid(this, kMbaSellGrid, m_rcSell, kMbaGridStyle, 5, 5, kMbaGridOptions, &m_font,
                              m_Colours.c[kFore], m_Colours.c[kBack]);
    if (m_pBuy->GetSafeHwnd() == nullptr || m_pSell->GetSafeHwnd() == nullptr) return -1;
    if (!makeLabel(kMbaStatusLabel, " ", centred, RECT{2, m_rcBuy.bottom + 2, W - 4, m_rcBuy.bottom + 17},
                   m_Colours.c[kErrorText], m_Colours.c[kErrorBack]))
        return -1;
    // The two column orders mirror each other so that the prices meet in the middle: buy price in
    // column 4, sell price in column 0, WAP in column 2 on both. ShowRowSide and ShowSingleRow
    // write by these numbers, so a column moved here must be moved there too.
    static const char* kBuyTitles[5] = {"Impact Cost %", "Buy Total Value", "Buy WAP", "Cum Buy Qty at WAP", "Buy Price"};
    static const char* kSellTitles[5] = {"Sell Price", "Cum Sell Qty at WAP", "Sell WAP", "Sell Total Value", "Impact Cost %"};
    for (CGridCtrl* grid : {m_pBuy.get(), m_pSell.get()}) {
        for (int c = 0; c < 5; ++c) {
            grid->SetColumnTitle(c, grid == m_pBuy.get() ? kBuyTitles[c] : kSellTitles[c]);
            const char* title = grid == m_pBuy.get() ? kBuyTitles[c] : kSellTitles[c];
            grid->SetColumnWidth(c, std::max(100, grid->HeaderTitleWidth(title) + 6), 1);
            for (int r = 0; r < 5; ++r) grid->SetItemAlign(r, c, 2);
        }
        grid->SetHighlightTicks(kMbaMarkTicks);
        // Row -1 leaves the grids with no selected row at the start; RestoreSelection tests for
        // that before it touches a selection on a broadcast.
        grid->SelectRow(-1, 1, -1, -1);
    }
    SetGridLines(m_bGridLines);
    ApplyColours();
    // Started last because OnTimer uses both grids without testing them.
    SetTimer(kMbaTimer, kMbaTimerMs, nullptr);
    return 0;
}

// The two sides share the window's width, whatever width the window was made with: made narrow,
// the buy side's quantity and price were past its edge.
void CMBAWnd::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    // A size message can come while the window is still being created, before the grids exist.
    if (!m_pBuy || !m_pSell) return;
    const int g = cx / 2 - 8;
    m_rcBuy.right = 4 + g;
    m_rcSell.left = 9 + g;
    m_rcSell.right = 9 + 2 * g;
    for (CGridCtrl* grid : {m_pBuy.get(), m_pSell.get()}) {
        const RECT& side = grid == m_pBuy.get() ? m_rcBuy : m_rcSell;
        RECT r{};
        grid->GetWindowRect(&r);
        ScreenToClient(&r);  // the top and height as the header left them
        grid->MoveWindow(side.left, r.top, side.right - side.left, r.bottom - r.top);
    }
    for (int slot : {kMbaTitleLabel, kMbaDescriptionLabel, kMbaStatusLabel})
        if (CWidgetWnd* label = GetLabel(slot)) {
            RECT r{};
            label->GetWindowRect(&r);
            ScreenToClient(&r);
            // Follows the layout of OnCreate, left edge 2 and right edge cx - 4, but never
            // narrower than 10, so a very small window gives no negative width.
            label->MoveWindow(2, r.top, std::max(cx - 6, 10), r.bottom - r.top);
        }
}

void CMBAWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, m_Colours.c[kBack]);
    dc.MoveTo(2, m_nSeparatorY);
    dc.LineTo(client.Width() - 2, m_nSeparatorY);
}

void CMBAWnd::OnTimer(UINT id) {
    if (id != kMbaTimer) return;
    // Ages the change marks of both grids every 1500 ms, also when no message arrives, so a mark
    // does not wait for the next update to fade.
    m_pBuy->DecayChangeMarks();
    m_pSell->DecayChangeMarks();
}

void CMBAWnd::ApplyColours() {
    const COLORREF bg = m_Colours.c[kBack], fg = m_Colours.c[kFore];
    for (CGridCtrl* g : {m_pBuy.get(), m_pSell.get()}) {
        if (g == nullptr) continue;
        g->SetTextColor(fg);
        g->SetBkColor(bg);
        g->SetSelectionBkColor(m_Colours.c[kSelBack]);
        g->SetSelectionTextColor(m_Colours.c[kSelFore]);
        // Marks 0 to 3 first get the plain colours. With highlighting on, 1 then becomes the
        // colour of a worse figure and 2 of a better one, the numbers ShowRowSide gives out. With
        // it off those marks are still set but look like plain cells.
        for (int e = 0; e < 4; ++e) g->SetMarkColors(fg, bg, e);
        if (m_bHighlight == 1) {
            g->SetMarkColors(m_Colours.c[kDecText], m_Colours.c[kDecHigh], 1);
            g->SetMarkColors(m_Colours.c[kIncText], m_Colours.c[kIncHigh], 2);
        }
        g->Invalidate();
    }
    SetTabColours(bg, fg);
    Invalidate();
}

HBRUSH CMBAWnd::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (dc == nullptr || wnd == nullptr) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_EDIT) {
        // Held in a member because only the handle is returned; a local brush would be destroyed
        // with its handle on return.
        m_pBrush = std::make_unique<CBrush>(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
    }
    if (nCtlColor != CTLCOLOR_STATIC) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    COLORREF text = m_Colours.c[kLabelText], back = m_Colours.c[kBack];
    // Tested first, so a disabled control is grey whichever label or entry it is.
    if (!wnd->IsWindowEnabled()) {
        back = RGB(200, 200, 200);
    } else if (wnd == GetLabel(kMbaStatusLabel)) {
        text = m_Colours.c[kErrorText];
        back = m_Colours.c[kErrorBack];
    } else if (wnd == GetLabel(kMbaDescriptionLabel) || wnd == GetLabel(kMbaMidCaption) || wnd == GetLabel(kMbaMidLabel)) {
        text = m_Colours.c[kFore];
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    m_pBrush = std::make_unique<CBrush>(back);
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

// ---- opening ----

BOOL CMBAWnd::OpenView(WPARAM, LPARAM) {
    // A window slot is taken before anything is shown; without a free one the opening ends here.
    if (SessionExists() && gApp.TakeFreeWindow(WT_MBA, 1) == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetWindowText("Market By Aggregate");
    }
    // The contract of the option chain or the market watch, when one is selected.
    CONTRACT_SELECTION selected{};
    if (SessionExists() && gApp.IsOptionChainActive()) {
        // No option chain window answers here yet: the record stays empty.
    } else if (SessionExists() && CUtility::GetMarketWatchSelection() == 1) {
        gApp.m_Utility.GetSelectedContract(&selected);
    }
    auto text = [](const char* field, size_t n) { return std::string(field, strnlen(field, n)); };
    const std::string instrument = text(selected.cInstrumentName, sizeof selected.cInstrumentName);
    SelectEditItem(kMbaInstrument, instrument.empty() ? "FUTCUR" : instrument, 0, 0);
    const std::string strike = text(selected.cStrikePrice, sizeof selected.cStrikePrice);
    const std::string option = text(selected.cOptionType, sizeof selected.cOptionType);
    if (!strike.empty()) GetControl(kMbaStrike)->SetWindowText(strike);
    if (!option.empty()) GetControl(kMbaOptionType)->SetWindowText(option);
    const std::string symbol = text(selected.cSymbol, sizeof selected.cSymbol);
    GetControl(kMbaSymbol)->SetWindowText(symbol.empty() ? "SYMBOL" : symbol);
    const std::string expiry = text(selected.cExpiryDate, sizeof selected.cExpiryDate);
    GetControl(kMbaExpiry)->SetWindowText(expiry.empty() ? "DDMMMYYYY" : expiry);
    GetControl(kMbaExpiry)->EnableWindow(TRUE);
    // Instrument codes from 1001 up are treated as options. Below that, strike and option type are
    // emptied and disabled, and BuildRequestParams puts fixed values in the key instead. An
    // unknown instrument has code 0 and so counts as no option.
    const bool option1001 = InstrumentCode(EntryText(kMbaInstrument)) >= 1001;
    if (!option1001) {
        GetControl(kMbaStrike)->SetWindowText("");
        GetControl(kMbaOptionType)->SetWindowText("");
    }
    GetControl(kMbaStrike)->EnableWindow(option1001);
    GetControl(kMbaOptionType)->EnableWindow(option1001);
    GetControl(kMbaInstrument)->SetFocus();
    GetControl(kMbaInstrument)->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    if (m_nView == -1) {
        SelectEditItem(kMbaView, "Best Five Prices", 0, 0);
        m_nView = 1;
    }
    // Enables the entries that belong to the view and builds the caption. It also ends in
    // ResetRequest, so m_nView is -1 again from here until SendInquiry gets as far as sending.
    OnSelectionChange(kMbaView);
    ClearSelection(m_pBuy.get());
    ClearSelection(m_pSell.get());
    LimitControlText(kMbaCumValue, 10);
    UpdatePrecision();
    // ClearDisplay skips the grids while this flag is 1, so it is lowered first to have the cells
    // blanked in any case.
    m_bDisplayCleared = 0;
    ClearDisplay();
    // A result of 0 means that Refuse has stored a message and a field; this is where they reach
    // the user.
    if (!SendInquiry()) ShowPendingRefusal();
    Publish();
    return 1;
}

// Meant to follow a SendInquiry that returned 0. After another result it would show the text and
// focus the field of an older refusal.
void CMBAWnd::ShowPendingRefusal() {
    if (CWidgetWnd* edit = GetControl(m_nPendingEdit)) edit->SetFocus();
    SetStatusText(m_strPending);
}

int CMBAWnd::InstrumentCode(const std::string& name) const {
    ldb_instrument_info info{};
    if (!SessionExists() || gApp.m_pDB == nullptr || name.empty()) return 0;
    // The database is asked for the first six characters only. No session, no database, an empty
    // name or a failed lookup give 0, which callers read as "not an option".
    const std::string head = name.substr(0, 6);
    return gApp.m_pDB->GetInstrumentInfo(head.c_str(), &info) == 0 ? info.iInstrumentNumber : 0;
}

void CMBAWnd::OnSelectionChange(UINT id) {
    switch (id) {
    case kMbaInstrument: OnInstrumentChanged(); break;
    case kMbaSymbol: UpdatePrecision(); break;
    case kMbaView: OnViewChanged(); break;
    case kMbaSide:
        if (CGEdit* e = Entry(kMbaSide)) m_nSide = e->GetSelectedItemData();
        break;
    default: break;
    }
    if (m_bDisplayCleared == 0) ClearDisplay();
    // A strike or a target being typed puts the rows away but keeps the request: the contract's
    // next broadcast fills them again.
    if (id == kMbaStrike || id == kMbaCumQty || id == kMbaCumValue || id == kMbaWap) return;
    // A new choice of contract, view or side ends the old request: the token becomes -1, so
    // messages for the former contract no longer match until the next inquiry.
    ResetRequest();
}

void CMBAWnd::OnViewChanged() {
    CGEdit* views = Entry(kMbaView);
    const int view = views != nullptr ? views->GetSelectedItemData() : 0;
    // Disabling an entry also empties it. BuildRequestParams reads the three targets for whatever
    // view is chosen, and an emptied one reads as 0 instead of an old number.
    auto set = [this](int edit, bool enabled) {
        if (!enabled) GetControl(edit)->SetWindowText("");
        GetControl(edit)->EnableWindow(enabled);
    };
    if (view >= 1 && view <= 6) {
        const bool user = view >= 4;
        set(kMbaSide, user);
        if (user) {
            // Views 1 to 3 have emptied the side entry, so it is filled again from m_nSide. A
            // value other than 2 selects Buy.
            if (CGEdit* side = Entry(kMbaSide)) side->SelectListItem(m_nSide == 2 ? "Sell" : "Buy", m_nSide == 2 ? 2 : 1, FALSE);
        }
        set(kMbaCumValue, view == 4);
        set(kMbaCumQty, view == 5);
        set(kMbaWap, view == 6);
        m_strViewName = ViewName(view);
    }
    ShowCaption();
}

void CMBAWnd::OnInstrumentChanged() {
    const bool option = InstrumentCode(EntryText(kMbaInstrument)) >= 1001;
    // "STRIKE" is a placeholder that CheckContractFields rejects, so an option cannot be requested
    // until a strike is typed. The option type, by contrast, starts with the usable choice CE.
    GetControl(kMbaStrike)->SetWindowText(option ? "STRIKE" : "");
    GetControl(kMbaOptionType)->SetWindowText("");
    if (option) SelectEditItem(kMbaOptionType, "CE", 0, 0);
    GetControl(kMbaStrike)->EnableWindow(option);
    GetControl(kMbaOptionType)->EnableWindow(option);
}

void CMBAWnd::UpdatePrecision() {
    std::string symbol = EntryText(kMbaSymbol);
    // Takes off one trailing blank, not several, before the symbol is looked up. Without a session
    // the precision is 2.
    if (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    for (int edit : {kMbaWap, kMbaStrike})
        if (CGEdit* e = Entry(edit)) e->SetDecimalDigits(7, decimals);
}

void CMBAWnd::ClearDisplay() {
    // The flag saves blanking fifty cells again at each keystroke. Emptied cells also restart the
    // comparison in ShowRowSide, which reads the old figures from the grid: an empty one counts as
    // 0, so the first rows of the next contract carry no change mark.
    if (m_bDisplayCleared == 0) {
        for (CGridCtrl* g : {m_pBuy.get(), m_pSell.get()})
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) {
                    g->SetItemText(r, c, "", 1);
                    g->SetItemBkColorIndex(r, c, 0);
                    g->SetItemTextColorIndex(r, c, 0);
                }
        if (CWidgetWnd* hint = GetLabel(kMbaHintLabel)) hint->ShowWindow(SW_SHOW);
        m_bDisplayCleared = 1;
        m_pBuy->Invalidate();
        m_pSell->Invalidate();
    }
    // Outside the flag's test, so the mid price is blanked even when the grids were already empty.
    if (CWidgetWnd* mid = GetLabel(kMbaMidLabel)) mid->SetWindowText(" ");
}

// The view and the token are both reset before Publish, which sends out their current values.
void CMBAWnd::ResetRequest() {
    m_nView = -1;
    m_Mba.Reset();
    Publish();
}

void CMBAWnd::SetStatusText(const std::string& text) {
    if (CWidgetWnd* s = GetLabel(kMbaStatusLabel)) s->SetWindowText(text);
}

void CMBAWnd::ShowCaption() {
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    if (CWidgetWnd* d = GetLabel(kMbaDescriptionLabel))
        d->SetWindowText("Market By Aggregate of " + m_strViewName + " as of " + time);
}

// The UI helper forwards 7208, 7215 and 7216 by the token, book, view and visibility published here.
void CMBAWnd::Publish() {
    // Publishes the state as it is at this moment, so it has to be called after a change of token,
    // book or view. Without a window handle there is nothing to publish for.
    if (!SessionExists() || GetSafeHwnd() == nullptr) return;
    WINDOW_VIEW view;
    view.nToken = m_Mba.GetToken();
    view.nMarketType = m_Mba.GetBookType();
    view.nKind = static_cast<int16_t>(m_nView);
    view.cVisible = IsFrameVisible() ? 1 : 0;
    gApp.PublishWindowView(WT_MBA, GetSafeHwnd(), view);
}

// ---- checks and the request ----

bool CMBAWnd::CheckContractFields() const {
    // Tests only that the fields are filled in, with the placeholders "SYMBOL", "DDMMMYYYY" and
    // "STRIKE" counting as empty. Whether such a contract exists is found out by
    // BuildRequestParams.
    const std::string instrument = Trimmed(EntryText(kMbaInstrument));
    const std::string symbol = EntryText(kMbaSymbol), expiry = EntryText(kMbaExpiry);
    if (instrument.empty() || instrument == "SYMBOL" || symbol.empty() || symbol == "SYMBOL" || expiry.empty() ||
        expiry == "DDMMMYYYY")
        return false;
    if (InstrumentCode(instrument) >= 1001) {
        const std::string strike = EntryText(kMbaStrike);
        if (strike.empty() || strike == "STRIKE" || EntryText(kMbaOptionType).empty()) return false;
    }
    return true;
}

// Looks the typed contract up in the local database and takes token, multiplier, precision and
// symbol from the record found, not from the entries. The record is also handed back, because
// SendInquiry needs its price band and lots for the checks that follow. False means that no
// request can be made.
bool CMBAWnd::BuildRequestParams(MBA_REQUEST_PARAMS& params, ldb_security_info& security) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    const std::string instrument = Trimmed(EntryText(kMbaInstrument)).substr(0, 6);
    ldb_instrument_info info{};
    if (gApp.m_pDB->ValidateInstrument(instrument, &info) != 0 ||
        gApp.m_pDB->GetInstrumentInfo(instrument.c_str(), &info) != 0)
        return false;
    const int code = info.iInstrumentNumber;
    ldb_contract_key key{};
    PutField(key.cInstrumentName, instrument);
    PutField(key.cSymbol, EntryText(kMbaSymbol).substr(0, 10));
    PutField(key.cSeries, "XX");
    key.lExpiryDate = ExpirySeconds(EntryText(kMbaExpiry));
    key.iCALevel = 99;
    if (code > 1000) {
        // The strike to the nearest hundredth: 2.01 is 201, not a truncated 200.
        key.lStrikePrice = CUtility::ToHundredths(std::atof(EntryText(kMbaStrike).c_str()));
        PutField(key.cOptionType, EntryText(kMbaOptionType));
    } else {
        // A contract that is not an option has no strike or type; the lookup key then carries -1
        // and "XX" in their place.
        key.lStrikePrice = -1;
        PutField(key.cOptionType, "XX");
    }
    if (gApp.m_pDB->GetSecurityByContract(key, &security, 0) != 0) return false;
    params = MBA_REQUEST_PARAMS{};
    params.lToken = security.lToken;
    params.lMultiplier = security.lPriceMultiplier;
    // Has to be set before the answer arrives: the weighted averages, the mid price of view 1 and
    // the price texts are formed with this number of decimals.
    m_Mba.SetPrecision(secfield::Precision(security));
    PutField(params.cSymbol, std::string(security.cSymbol, strnlen(security.cSymbol, sizeof security.cSymbol)));
    // The targets of the user-defined views; each request reads only its own.
    params.nSide = static_cast<int16_t>(Entry(kMbaSide)->GetSelectedItemData() == 2 ? 2 : 1);
    // Typed in units, sent in hundredths: 1000.50 becomes 100050.
    params.dUserValue = std::atof(EntryText(kMbaCumValue).c_str()) * 100;
    params.lUserQuantity = static_cast<int32_t>(std::atol(EntryText(kMbaCumQty).c_str()));
    params.lUserWap = CUtility::ToHundredths(std::atof(EntryText(kMbaWap).substr(0, 11).c_str()));
    return true;
}

// Only records the refusal and the field to return to. Nothing is shown until the caller runs
// ShowPendingRefusal, so a check that fails calls this and returns 0.
void CMBAWnd::Refuse(UINT message, int edit) {
    m_nPendingMessage = message;
    m_nPendingEdit = edit;
    // 61260 is one of the session services' own texts.
    m_strPending = message == kIdsCoNotLoggedOn ? CUtility::LoadStringText(message) : ::LoadString(message);
}

int CMBAWnd::SendInquiry() {
    // Returns 0 when a check refused the inquiry and the message is waiting in m_strPending, and 1
    // otherwise. A failed post also returns 1, because its text is already in the status line and
    // there is no refusal to show. The old figures go first, so they do not stand beside a
    // refusal.
    for (CGridCtrl* g : {m_pBuy.get(), m_pSell.get()})
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) g->SetItemText(r, c, "");
    if (CWidgetWnd* mid = GetLabel(kMbaMidLabel)) mid->SetWindowText("");
    CGEdit* views = Entry(kMbaView);
    const int view = views != nullptr ? views->GetSelectedItemData() : 1;
    MBA_REQUEST_PARAMS params;
    ldb_security_info security{};
    // The order matters: the parameters are built only from filled fields, and the checks below
    // use the security record that BuildRequestParams fills.
    if (!CheckContractFields() || !BuildRequestParams(params, security)) {
        Refuse(kIdsNotValidContract, kMbaInstrument);
        ResetRequest();
        return 0;
    }
    if (view == 6) {
        const double wap = std::atof(EntryText(kMbaWap).substr(0, 11).c_str());
        if (wap == 0 || wap > 214748.3647) {
            Refuse(wap == 0 ? kIdsWapMissing : kIdsWapTooLarge, kMbaWap);
            ResetRequest();
            return 0;
        }
        // Compared without conversion, so the band has to be in hundredths like lUserWap.
        if (params.lUserWap < secfield::LowPriceBand(security) || params.lUserWap > secfield::HighPriceBand(security)) {
            Refuse(kIdsWapOutsideRange, kMbaWap);
            return 0;
        }
    }
    if (view == 5) {
        // Nine digits at most, so the number also fits the 32-bit field of the request.
        const int64_t quantity = std::atol(EntryText(kMbaCumQty).substr(0, 9).c_str());
        int64_t lot = secfield::RegularLot(security);
        // A security without a lot of its own takes the market's default. The quantity must then
        // be the minimum lot plus a multiple of the lot: with a minimum of 50 and a lot of 25, 125
        // passes (75 % 25 = 0) and 130 is refused (80 % 25 = 5).
        if (lot == 0 && SessionExists()) lot = gApp.m_MarketSession[kMarketCO].DefaultRegularLot();
        // With no lot at all there is no multiple to test.
        const bool offLot = lot != 0 && (quantity - secfield::MinimumLot(security)) % lot != 0;
        if (quantity == 0 || offLot) {
            // Zero is reported as a missing quantity even when it is off the lot as well.
            Refuse(quantity == 0 ? kIdsQuantityMissing : kIdsQuantityNotLot, kMbaCumQty);
            ResetRequest();
            return 0;
        }
    }
    if (view == 4 && std::atof(EntryText(kMbaCumValue).c_str()) == 0) {
        Refuse(kIdsValueMissing, kMbaCumValue);
        return 0;
    }
    // Requests go only while the CO session is active.
    if (!SessionExists() || gApp.m_MarketSession[kMarketCO].m_bActive.Load() != 1) {
        Refuse(kIdsCoNotLoggedOn, kMbaInstrument);
        ResetRequest();
        return 0;
    }
    SetStatusText("Sending Message to host");
    ClearSelection(m_pBuy.get());
    ClearSelection(m_pSell.get());
    const bool posted = m_Mba.SendRequest(params, view);
    // Set together with the new token and before Publish, so both go out as one state. OnHostData
    // also needs it: it drops market-by-price messages unless the view is 1.
    m_nView = view;
    if (CWidgetWnd* hint = GetLabel(kMbaHintLabel)) hint->ShowWindow(SW_HIDE);
    // The grids are about to be filled, so the next ClearDisplay has to blank them again.
    m_bDisplayCleared = 0;
    StoreContractKey();
    Publish();
    if (!posted) {
        // No answer will come to a request that did not go: say so now.
        SetStatusText("Request could not be sent to host.");
        ResetRequest();
    }
    return 1;
}

void CMBAWnd::StoreContractKey() {
    // Keeps the five contract entries as they were when the request was sent, at most 19
    // characters of each.
    for (int i = 0; i < 5; ++i) m_Key[static_cast<size_t>(i)] = EntryText(i).substr(0, 19);
}

// ---- delivered data ----

LRESULT CMBAWnd::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // The high word of wParam carries the message length and its low byte the market, read further
    // down.
    const int length = HIWORD(wParam);
    // From here on each way out calls ReleaseMessage, this one included; a new return must do the
    // same. A hidden window drops the message undecoded.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || !IsFrameVisible() ||
        length < kHostHeaderLength) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    HOST_MSG_HEADER header{};
    std::memcpy(&header, msg, sizeof header);
    const int16_t code = header.nTransactionCode;
    // ApplyMessage matches these by token and book only, so while view 2 shows the same contract a
    // 7208 would overwrite its rows with best-five figures. After a reset m_nView is -1 and they
    // are dropped as well.
    if ((code == TC_MBP_RESP || code == TC_MBP_BCAST) && m_nView != 1) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    m_nMarket = static_cast<int>(wParam & 0xFF);
    SetStatusText("");
    if (header.nErrorCode != 0) {
        // This code is a notice: its text is set and the records that did come are still shown.
        // Other error codes end the handling here with the old rows left in place.
        if (header.nErrorCode == kErrorInsufficient) {
            SetStatusText("Insufficient Records.");
        } else {
            SetStatusText(header.nErrorCode == kErrorNotAllowed ? "MBA Inquiry is not allowed for selected contract."
                                                                : "Unknown Error.");
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
    }
    // Zeroed because ApplyMessage writes only the rows it has data for, and ShowRowSide takes a
    // zero cumulative quantity as an empty side.
    MBA_ROW rows[5] = {};
    if (m_Mba.ApplyMessage(msg, length, m_nMarket, rows) == 0) {
        // Runs before the new figures are written and relies on the row counts that ApplyMessage
        // has just set. For a single-row answer it also empties the side that was not asked for.
        BlankUnfilledRows();
        const bool single = code == TC_MBA_USER_QTY_RESP || code == TC_MBA_USER_VALUE_RESP || code == TC_MBA_USER_WAP_RESP;
        if (single)
            ShowSingleRow(rows[0]);
        else if (code == TC_MBP_RESP || code == TC_MBP_BCAST || code == TC_MBA_STD_QTY_RESP ||
                 code == TC_MBA_STD_VALUE_RESP || code == TC_MBA_STD_QTY_BCAST || code == TC_MBA_STD_VALUE_BCAST)
            ShowRows(rows);
    }
    ShowCaption();
    RestoreSelection(code);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CMBAWnd::BlankUnfilledRows() {
    // Begins after the filled rows: with three buy rows, 3 and 4 are emptied. Rows 0 to 2 keep
    // their old text, which ShowRowSide still needs for its comparison.
    for (int r = m_Mba.GetBuyRows(); r < 5; ++r)
        for (int c = 0; c < 5; ++c) m_pBuy->SetItemText(r, c, "", 1);
    for (int r = m_Mba.GetSellRows(); r < 5; ++r)
        for (int c = 0; c < 5; ++c) m_pSell->SetItemText(r, c, "", 1);
}

void CMBAWnd::ShowRows(const MBA_ROW* rows) {
    m_pBuy->SetBatchPaint(1, 200);
    m_pSell->SetBatchPaint(1, 200);
    // Goes through the five rows with sell first and buy second: k = 6 is the sell side of row 3
    // and k = 7 its buy side.
    for (int k = 0; k < 10; ++k) ShowRowSide(rows[k / 2], k / 2, k % 2 == 1);
    m_pBuy->SetBatchPaint(0, 200);
    m_pSell->SetBatchPaint(0, 200);
    char mid[CUtility::kFixedTextSize] = {};
    CUtility::FormatHundredths(rows[0].lMidPrice, 7, m_Mba.GetPrecision(), mid);
    if (CWidgetWnd* label = GetLabel(kMbaMidLabel)) label->SetWindowText(mid);
}

void CMBAWnd::ShowRowSide(const MBA_ROW& row, int index, bool buy) {
    CGridCtrl* g = buy ? m_pBuy.get() : m_pSell.get();
    const int32_t cum = buy ? row.lBuyCumQuantity : row.lSellCumQuantity;
    // The texts of an empty side were already blanked by BlankUnfilledRows; what is left is to
    // take the mark off its background.
    if (cum <= 0) {
        for (int c = 0; c < 5; ++c) g->SetItemBkColorIndex(index, c, 0);
        return;
    }
    auto mark = [&](int column, int entry) {
        g->SetItemBkColorIndex(index, column, entry);
        g->SetItemTextColorIndex(index, column, entry);
    };
    // WAP: for a buyer a higher WAP is the better; for a seller the lower.
    char wap[32] = {};
    CUtility::FormatPrice(static_cast<double>(buy ? row.lBuyWap : row.lSellWap), wap, m_Mba.GetPrecision(), 1);
    // The old figure comes from the cell, so it must be read before the new text is written below.
    // Both are compared as displayed: a change too small to show sets no mark.
    const int64_t oldWap = CUtility::ToHundredths(std::atof(g->GetItemText(index, 2).c_str()));
    const int64_t newWap = CUtility::ToHundredths(std::atof(wap));
    const bool better = buy ? newWap > oldWap : newWap < oldWap;
    // A WAP going from 100.50 to 100.75 is compared as 10050 and 10075: mark 2 on the buy side,
    // mark 1 on the sell side. An old value of 0 means an empty cell and gives no mark.
    mark(2, oldWap == 0 || newWap == oldWap ? 0 : better ? 2 : 1);
    // Impact cost: a fall is the better on both sides.
    const int32_t impactValue = buy ? row.lBuyImpact : row.lSellImpact;
    char impact[32] = {};
    std::snprintf(impact, sizeof impact, "%.4f", impactValue / 10000.0);
    const int impactColumn = buy ? 0 : 4;
    // Scaled by 10000 to match the four decimals shown, so the comparison is between whole
    // numbers: 0.0075 against 0.0069 is 75 against 69, a fall, and gets mark 2.
    const int64_t oldImpact = std::llround(std::atof(g->GetItemText(index, impactColumn).c_str()) * 10000);
    const int64_t newImpact = std::llround(std::atof(impact) * 10000);
    mark(impactColumn, oldImpact == 0 || newImpact == oldImpact ? 0 : newImpact < oldImpact ? 2 : 1);
    const char* priceText = buy ? row.cBuyPriceText : row.cSellPriceText;
    g->SetItemText(index, buy ? 4 : 0, std::string(priceText, strnlen(priceText, sizeof row.cBuyPriceText)), 1);
    g->SetItemLong(index, buy ? 3 : 1, static_cast<long>(cum), 1);
    g->SetItemLong(index, buy ? 1 : 3, static_cast<long>(buy ? row.dBuyValue : row.dSellValue), 1);
    g->SetItemText(index, 2, wap, 1);
    g->SetItemText(index, impactColumn, impact, 1);
}

void CMBAWnd::ShowSingleRow(const MBA_ROW& row) {
    // nSide tells which half of the row PutAggregate filled. Only row 0 of that side's grid is
    // written, without change marks, since this is the answer to one inquiry and not a running
    // update.
    const bool buy = row.nSide == 1;
    if ((buy ? row.lBuyCumQuantity : row.lSellCumQuantity) <= 0) return;
    CGridCtrl* g = buy ? m_pBuy.get() : m_pSell.get();
    char wap[32] = {};
    CUtility::FormatPrice(static_cast<double>(buy ? row.lBuyWap : row.lSellWap), wap, m_Mba.GetPrecision(), 1);
    char impact[32] = {};
    std::snprintf(impact, sizeof impact, "%.4f", (buy ? row.lBuyImpact : row.lSellImpact) / 10000.0);
    const char* priceText = buy ? row.cBuyPriceText : row.cSellPriceText;
    g->SetItemText(0, buy ? 4 : 0, std::string(priceText, strnlen(priceText, sizeof row.cBuyPriceText)), 1);
    g->SetItemText(0, 2, wap, 1);
    g->SetItemLong(0, buy ? 3 : 1, static_cast<long>(buy ? row.lBuyCumQuantity : row.lSellCumQuantity), 1);
    g->SetItemLong(0, buy ? 1 : 3, static_cast<long>(buy ? row.dBuyValue : row.dSellValue), 1);
    g->SetItemText(0, buy ? 0 : 4, impact, 1);
}

void CMBAWnd::RestoreSelection(int16_t code) {
    // A broadcast keeps the user's place: a grid with a selected row keeps that row, or goes to
    // row 0 when its side is now empty, and the focus is not moved, so typing in an entry is not
    // interrupted.
    if (code == TC_MBP_BCAST || code == TC_MBA_STD_QTY_BCAST || code == TC_MBA_STD_VALUE_BCAST) {
        for (CGridCtrl* g : {m_pBuy.get(), m_pSell.get()}) {
            const int rows = g == m_pBuy.get() ? m_Mba.GetBuyRows() : m_Mba.GetSellRows();
            if (g->GetSelectedRow() >= 0) g->SelectRow(rows != 0 ? g->GetSelectedRow() : 0, 1, -1, -1);
        }
        return;
    }
    // An answer to an inquiry does take the focus: to the first buy row, or to the first sell row
    // when there are no buyers. With both sides empty the focus stays where it was.
    if (m_Mba.GetBuyRows() > 0) {
        m_pBuy->SelectRow(0, 1, -1, -1);
        m_pBuy->SetFocus();
    } else if (m_Mba.GetSellRows() > 0) {
        m_pSell->SelectRow(0, 1, -1, -1);
        m_pSell->SetFocus();
    }
}

// ---- messages ----

LRESULT CMBAWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The results of the window's own messages are returned directly; what is not handled here
    // goes on to the base class.
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_COLOURS_CHANGED: ApplyColours(); return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

BOOL CMBAWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A high word of 0 separates the menu ids 51 to 67 from control notifications, which carry
    // their code there.
    if (HIWORD(wParam) == 0 && id >= 51 && id <= 67) {
        OnMenuCommand(id);
        return TRUE;
    }
    // A typed symbol, expiry, strike, quantity, value or WAP puts the shown rows away (the request
    // stays): the rows on show are the request's book, not the contract the fields now name.
    if (HIWORD(wParam) == EN_UPDATE && (id == kMbaSymbol || id == kMbaExpiry || id == kMbaStrike || id == kMbaCumQty ||
                                        id == kMbaCumValue || id == kMbaWap)) {
        // The flag lets the first keystroke do the clearing and the later ones pass. ResetRequest
        // is not called, unlike after a selection, and the update is not handed on to the base
        // class.
        if (m_bDisplayCleared == 0) ClearDisplay();
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}
