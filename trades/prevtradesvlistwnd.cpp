// The trade log window: creation, layout, the filter bar, the column sorts, the trade actions, the
// companion keys of the trade window and the export. Its loading and host messages are in
// prevtradesvlistwnd_host.cpp.
#include "trades/prevtradesvlistwnd.h"

#include <QCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridcore.h"
#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "net/netmessages.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orders/ordertext.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appcommands.h"
#include "shell/appfactory.h"
#include "shell/mdichild.h"

namespace {

constexpr COLORREF kTradeLogLabelColour = 0xD5E7EC;  // RGB(236, 231, 213)
constexpr int kTradeLogFieldFont = 3;
constexpr int kTradeLogTitleFont = 6;
constexpr DWORD kTradeLogListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA;
constexpr int kTradeLogColumnWidths[CPrevTradesVListWnd::kColumnCount] = {60, 80, 75, 80, 25, 120, 70,
                                                                          30, 60, 120, 60, 40, 80, 50};
// The placeholders of the text fields, as string resources.
constexpr UINT kTradeLogPromptSymbol = 61646;
constexpr UINT kTradeLogPromptExpiry = 61647;
constexpr UINT kTradeLogPromptStrike = 61649;
constexpr UINT kTradeLogPromptAccount = 61659;

struct TradeLogFieldSpec {
    int x1, y1, x2, y2;
    int mode;
    int limit;  // 0: none
};
constexpr TradeLogFieldSpec kTradeLogFields[CPrevTradesVListWnd::kFieldCount] = {
    {5, 25, 55, 40, GEM_ITEMLIST, 0},    {60, 25, 120, 40, GEM_ALNUM, 10},   {130, 25, 200, 40, GEM_DATE, 0},
    {210, 25, 290, 40, GEM_DECIMAL, 11}, {300, 25, 320, 40, GEM_ITEMLIST, 2}, {65, 45, 85, 60, GEM_ITEMLIST, 10},
    {130, 45, 200, 60, GEM_ALNUM, 10},   {210, 45, 230, 60, GEM_ITEMLIST, 0},
};

QFont* TradeLogFont(int entry) { return SessionExists() ? gApp.m_pFont[static_cast<size_t>(entry)] : nullptr; }
int TradeLogScaleX(int x) { return static_cast<int>(static_cast<float>(x) * (SessionExists() ? gApp.m_fXFactor : 1.0f)); }
int TradeLogScaleY(int y) { return static_cast<int>(static_cast<float>(y) * (SessionExists() ? gApp.m_fYFactor : 1.0f)); }
RECT TradeLogRect(int x1, int y1, int x2, int y2) {
    return RECT{TradeLogScaleX(x1), TradeLogScaleY(y1), TradeLogScaleX(x2), TradeLogScaleY(y2)};
}

// ---- the column sorts ----
// One direction per column, columns 0, 3 and 4 sharing one; every trade log of the run shares
// them, 1 at the start. Text columns sort descending at 1, the others ascending.
constexpr int kTradeLogSortFlags = 12;
constexpr int kTradeLogColumnFlag[CPrevTradesVListWnd::kColumnCount] = {0, 1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11};
int32_t gTradeLogSortDirection[kTradeLogSortFlags] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

const std::string& TradeLogColumnText(const PRVTRDDISPLAY& r, int column) {
    switch (column) {
    case 0: return r.strInstrument;
    case 1: return r.strSymbol;
    case 2: return r.strExpiry;
    case 3: return r.strStrikePrice;
    case 4: return r.strOptionType;
    case 5: return r.strOrderNo;
    case 6: return r.strTradeNo;
    case 7: return r.strBuySell;
    case 8: return r.strQuantity;
    case 9: return r.strPrice;
    case 10: return r.strTime;
    case 11: return r.strProCli;
    case 12: return r.strAccount;
    default: return r.strTradeType;
    }
}

bool TradeLogIsTextColumn(int column) { return column != 2 && column != 5 && column != 6 && column != 8 && column != 9 && column != 10; }

// The value a number, date or time column sorts by; a text that does not read counts as 0.
double TradeLogSortValue(const std::string& text, int column) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    switch (column) {
    case 2: {
        if (text.size() != 9) return 0;
        int16_t year = 0, month = 0, day = 0;
        return CUtility::DateTimeTextToSeconds(&year, &month, &day, text.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    case 10: return text.empty() ? 0 : CUtility::TimeTextToSecondsToday(text.c_str());
    case 6:
    case 8: return static_cast<double>(std::strtoll(p, nullptr, 10));
    default: return std::strtod(p, nullptr);
    }
}

// A strict weak order by the column, ascending; equal keys of different texts fall back on the text.
bool TradeLogLess(const PRVTRDDISPLAY& a, const PRVTRDDISPLAY& b, int column) {
    const std::string& ta = TradeLogColumnText(a, column);
    const std::string& tb = TradeLogColumnText(b, column);
    if (!TradeLogIsTextColumn(column)) {
        const double va = TradeLogSortValue(ta, column), vb = TradeLogSortValue(tb, column);
        if (va != vb) return va < vb;
    }
    return std::strcmp(ta.c_str(), tb.c_str()) < 0;
}

bool TradeLogNewestFirst(const PRVTRDDISPLAY* a, const PRVTRDDISPLAY* b) {
    if (a->lTradeTime != b->lTradeTime) return a->lTradeTime > b->lTradeTime;
    // One second's trades by number, the higher first, so that every rebuild gives one order.
    return std::atoll(a->strTradeNo.c_str()) > std::atoll(b->strTradeNo.c_str());
}

int32_t TradeNumberOf(const PRVTRDDISPLAY& r) { return static_cast<int32_t>(std::atoll(r.strTradeNo.c_str())); }

}  // namespace

const char* const CPrevTradesVListWnd::kColumnTitles[kColumnCount] = {
    "Instrument", "Symbol",   "Expiry", "Strike Price", "Option Type", "Order No", "Trade No",
    "B/S",        "Quantity", "Price",  "Time",         "Pro/Cli",     "Account",  "Trade Type"};
const char* const CPrevTradesVListWnd::kExportTitles[kColumnCount] = {
    "Instrument", "Symbol",  "Expiry", "Strike Price", "Option Type", "Order No", "Trade No",
    "Pro/Cli",    "Account", "B/S",    "Quantity",     "Price",       "Time",     "Trade Type"};

CPrevTradesVListWnd::CPrevTradesVListWnd() : CVListWnd(WT_PREVIOUS_TRADES_LIST, kFieldCount, 0) {}

CPrevTradesVListWnd::~CPrevTradesVListWnd() {
    m_display.clear();
    if (m_pModel) m_pModel->DeleteAllRows();
}

void CPrevTradesVListWnd::Register() {
    CAppFactory::RegisterViewClass("CPrevTradesVListWnd", [] { return static_cast<CMDIChildView*>(new CPrevTradesVListWnd()); });
}

void CPrevTradesVListWnd::ResetSortDirections() {
    std::fill(std::begin(gTradeLogSortDirection), std::end(gTradeLogSortDirection), 1);
}

// ---- creation ----

int CPrevTradesVListWnd::OnCreate(CREATESTRUCT* cs) {
    if (CVListWnd::OnCreate(cs) == -1) return -1;
    if (!CreateLabel(kTitle, WS_CHILD | WS_VISIBLE | SS_CENTER, TradeLogRect(120, 6, 270, 20), this, kTradeLogTitleFont,
                     RGB(0, 0, 0), kTradeLogLabelColour, LBL_TITLE))
        return -1;
    if (!CreateLabel("Pro/Cli", WS_CHILD | WS_VISIBLE | SS_CENTER, TradeLogRect(5, 45, 55, 60), this, kTradeLogFieldFont,
                     RGB(0, 0, 0), kTradeLogLabelColour, LBL_PROCLI))
        return -1;
    if (QFont* font = TradeLogFont(kTradeLogTitleFont)) GetLabel(LBL_TITLE)->SetFont(*font);
    if (QFont* font = TradeLogFont(kTradeLogFieldFont)) GetLabel(LBL_PROCLI)->SetFont(*font);

    for (int field = 0; field < kFieldCount; ++field) {
        const TradeLogFieldSpec& spec = kTradeLogFields[field];
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_UPPERCASE;
        c.rect = TradeLogRect(spec.x1, spec.y1, spec.x2, spec.y2);
        c.parent = this;
        c.id = static_cast<UINT>(field);
        c.inputMode = spec.mode;
        c.keyNotify = 1;
        c.listSubMode = -1;
        if (!CreateEdit(c) || Field(field) == nullptr) return -1;
        Field(field)->SetInputMode(spec.mode);
        // An item list's texts are chosen, not typed: a limit of 2 would cut the option types'
        // "ALL" to "AL", which no row passes.
        if (spec.mode == GEM_ITEMLIST)
            SetEditListWrap(field, 1);
        else if (spec.limit > 0)
            LimitControlText(field, spec.limit);
        if (QFont* font = TradeLogFont(kTradeLogFieldFont)) Field(field)->SetFont(*font);
    }
    Field(FLD_STRIKE)->EnableDecimalPart();
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_ACCOUNT}) RestorePlaceholder(field);
    const std::vector<std::pair<int, std::vector<const char*>>> lists = {
        {FLD_OPTTYPE, {"ALL", "CA", "CE", "PA", "PE"}},
        {FLD_PROCLI, {"ALL", "PRO", "CLI"}},
        {FLD_TRADETYPE, {"ALL", "RL", "SPD"}}};
    for (const auto& [field, items] : lists) {
        for (size_t n = 0; n < items.size(); ++n) AddEditItem(field, items[n], static_cast<int>(n));
        SelectEditItem(field, "ALL", 0, 0);
    }
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);

    // Two "Filter" buttons of one command: the one shown, and one hidden further right.
    for (const auto& [rect, style] : {std::pair{TradeLogRect(355, 43, 395, 60), WS_CHILD | BS_PUSHBUTTON},
                                      std::pair{TradeLogRect(250, 43, 290, 60), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON}}) {
        auto button = std::make_unique<CButton>();
        if (!button->Create("Filter", style, rect, this, kFilterId)) return -1;
        if (QFont* font = TradeLogFont(kTradeLogFieldFont)) button->SetFont(*font);
        AdoptChild(std::move(button));
    }

    m_pList.reset(new CListCtrl());
    if (!m_pList->Create(kTradeLogListStyle, TradeLogRect(4, 70, 400, 185), this, kListId)) return -1;
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
    FillInstrumentList();
    m_pModel = std::make_unique<CFOPrevTrdVList>();
    for (int c = 0; c < kColumnCount; ++c) m_pList->InsertColumn(c, kColumnTitles[c], LVCFMT_LEFT, kTradeLogColumnWidths[c]);
    m_pList->SetItemCountEx(0);
    return 0;
}

void CPrevTradesVListWnd::FillInstrumentList() {
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    if (instruments.empty()) {
        AfxMessageBox(kNoInstrument, MB_OK);
        return;
    }
    int last = 0;
    for (const auto& i : instruments) {
        if (!i || i->iInstrumentNumber <= 200) continue;
        AddEditItem(FLD_INSTRUMENT, ordertext::Text(i->cInstrumentName), i->iInstrumentNumber);
        last = i->iInstrumentNumber;
    }
    AddEditItem(FLD_INSTRUMENT, "ALL", last + 1);
    SelectEditItem(FLD_INSTRUMENT, "ALL", last + 1, 0);
    SetEditListWrap(FLD_INSTRUMENT, 1);
}

void CPrevTradesVListWnd::OnDestroy() {
    m_display.clear();
    if (m_pModel) m_pModel->DeleteAllRows();
    m_pModel.reset();
    m_pList.reset();
    CVListWnd::OnDestroy();
}

void CPrevTradesVListWnd::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& b = frame->Layout();
    b.rcWindow = TradeLogRect(391, 332, 797, 516);
    b.nMinTrackWidth = 700;
    b.nMinTrackHeight = 203;
    b.nMaxTrackWidth = 700;
    b.nMaxTrackHeight = 203;
    // The frame options of the log windows, as the order log has them.
    b.cMoveRule = 2;
    b.cSizingRule = 0;
    b.cZOrderLevel = 30;
    b.cVisibility = 3;
    b.cTabState = 2;
    b.cViewFlag = 2;
    b.cCaptionState = 0;
    b.nPaneOption = 60;
    b.cMaxTitle = 0;
    frame->LayoutTitle() = kTitle;
    frame->SetWindowText(kTitle);
    // Its level keeps it over the market watch's lower rows, as the order log's does: without a
    // theme nothing else enters it in the z-order list.
    if (SessionExists()) gApp.InsertWindowZOrder(frame, b.cZOrderLevel);
}

void CPrevTradesVListWnd::OnSetFocus(CWidgetWnd*) {
    if (m_pList) m_pList->SetFocus();
}

void CPrevTradesVListWnd::OnRButtonDblClk(UINT, CPoint) {}

CGEdit* CPrevTradesVListWnd::Field(int field) const { return dynamic_cast<CGEdit*>(GetControl(field)); }

std::string CPrevTradesVListWnd::FieldText(int field) const {
    CWidgetWnd* c = GetControl(field);
    return c ? c->GetWindowTextString() : std::string();
}

// ---- messages ----

LRESULT CPrevTradesVListWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DOWNLOAD_COMPLETE: return OnDownloadComplete();
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_PREVIOUS_TRADES_ACTION: return OnTradeAction(wParam);
    case WM_CLIENT_DETAILS_CLOSED: return OnClientDetailsClosed(wParam, lParam);
    default: return CVListWnd::WindowProc(msg, wParam, lParam);
    }
}

BOOL CPrevTradesVListWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kFilterId && HIWORD(wParam) == BN_CLICKED) {
        OnFilter();
        return TRUE;
    }
    // 1001 is also the list's id: only a command from no control clears the filter.
    if (id == kClearFilterId && lParam == 0) {
        OnClearFilter();
        return TRUE;
    }
    if (id >= kMenuCancel && id <= kMenuExport) {
        OnTradeMenuCommand(id);
        return TRUE;
    }
    return CVListWnd::OnCommand(wParam, lParam);
}

BOOL CPrevTradesVListWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == kListId && m_pList && hdr->hwndFrom == m_pList->GetSafeHwnd()) {
        switch (hdr->code) {
        case LVN_GETDISPINFO: OnGetDispInfo(lParam); break;
        case LVN_COLUMNCLICK: OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem); break;
        case LVN_ITEMCHANGED: OnListItemChanged(lParam); break;
        case LVN_KEYDOWN: OnListKeyDown(lParam); break;
        case NM_RCLICK: OnListRClick(lParam); break;
        default: return CVListWnd::OnNotify(wParam, lParam, result);
        }
        if (result) *result = 0;
        return TRUE;
    }
    if (hdr != nullptr && hdr->idFrom < static_cast<UINT_PTR>(kFieldCount)) OnFieldNotify(static_cast<UINT>(hdr->idFrom), lParam);
    return CVListWnd::OnNotify(wParam, lParam, result);
}

// ---- the filter edits ----

void CPrevTradesVListWnd::RestorePlaceholder(int field) {
    UINT id = 0;
    switch (field) {
    case FLD_SYMBOL: id = kTradeLogPromptSymbol; break;
    case FLD_EXPIRY: id = kTradeLogPromptExpiry; break;
    case FLD_STRIKE: id = kTradeLogPromptStrike; break;
    case FLD_ACCOUNT: id = kTradeLogPromptAccount; break;
    default: return;
    }
    if (CWidgetWnd* c = GetControl(field)) c->SetWindowText(::LoadString(id));
}

void CPrevTradesVListWnd::OnFieldNotify(UINT id, LPARAM lParam) {
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    // Only the terminal's own controls report with these codes, in the CTRLNOTIFY record.
    if (note->hdr.code > 0xFF && note->hdr.code != 513) return;
    const UINT code = note->hdr.code;
    if (code == VK_TAB && FieldText(static_cast<int>(id)).empty()) RestorePlaceholder(static_cast<int>(id));
    if (id == FLD_PROCLI) {
        // An account is filtered only among client trades.
        if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) {
            if (FieldText(FLD_PROCLI) == "CLI") {
                account->EnableWindow(TRUE);
            } else {
                RestorePlaceholder(FLD_ACCOUNT);
                account->EnableWindow(FALSE);
            }
        }
    }
    if (id == FLD_ACCOUNT && code == VK_DOWN) {
        if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_PREVIOUS_TRADES_LIST, 1);
    }
}

LRESULT CPrevTradesVListWnd::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    CWidgetWnd* account = GetControl(FLD_ACCOUNT);
    if (wParam != 1 && lParam != 0) {
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof(ldb_client_info)) {
            ldb_client_info client{};
            std::memcpy(&client, data, sizeof client);
            const std::string chosen = ordertext::Text(client.cAccountNumber);
            if (!chosen.empty() && account != nullptr) account->SetWindowText(chosen);
        }
        if (auto* edit = Field(FLD_ACCOUNT)) edit->SetSel(0, -1);
    }
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (account != nullptr) account->SetFocus();
    return 1;
}

// ---- the filter ----

void CPrevTradesVListWnd::OnFilter() {
    m_strSymbol = FieldText(FLD_SYMBOL);
    m_strExpiry = FieldText(FLD_EXPIRY);
    m_strProCli = FieldText(FLD_PROCLI);
    m_strAccount = FieldText(FLD_ACCOUNT);
    m_strTradeType = FieldText(FLD_TRADETYPE);
    m_strInstrument = FieldText(FLD_INSTRUMENT);
    m_strStrike = FieldText(FLD_STRIKE);
    m_strOptionType = FieldText(FLD_OPTTYPE);
    const bool symbol = !m_strSymbol.empty() && m_strSymbol != "SYMBOL";
    const bool strike = !m_strStrike.empty() && m_strStrike != "STRIKE";
    const bool digits = std::all_of(m_strStrike.begin(), m_strStrike.end(),
                                    [](char c) { return CUtility::IsDigit(static_cast<unsigned char>(c)) || c == '.'; });
    if (symbol && strike && digits) {
        // The strike as the rows print it, so that 12.5 finds 12.50.
        std::string format;
        BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(m_strSymbol), TRUE);
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), std::atof(m_strStrike.c_str()));
        m_strStrike = text;
    }
    ApplyFilter();
}

void CPrevTradesVListWnd::OnClearFilter() {
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_PROCLI, FLD_ACCOUNT})
        if (CWidgetWnd* c = GetControl(field)) c->SetWindowText("");
    m_strSymbol.clear();
    m_strExpiry.clear();
    m_strProCli.clear();
    m_strAccount.clear();
    m_strTradeType.clear();
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);
    SelectEditItem(FLD_PROCLI, "ALL", 0, 0);
    ApplyFilter();
}

bool CPrevTradesVListWnd::MatchesFilter(const PRVTRDDISPLAY& r) const {
    auto passes = [](const std::string& filter, const std::string& field, const char* neutral) {
        return filter.empty() || filter == field || filter == neutral;
    };
    return passes(m_strSymbol, r.strSymbol, "SYMBOL") && passes(m_strExpiry, r.strExpiry, "DDMMMYYYY") &&
           passes(m_strProCli, r.strProCli, "ALL") && passes(m_strAccount, r.strAccount, "ACCOUNT") &&
           passes(m_strTradeType, r.strTradeType, "ALL") && passes(m_strInstrument, r.strInstrument, "ALL") &&
           passes(m_strStrike, r.strStrikePrice, "STRIKE") && passes(m_strOptionType, r.strOptionType, "ALL");
}

void CPrevTradesVListWnd::ApplyFilter() {
    const PRVTRDDISPLAY* selected = SelectedRow();
    m_display.clear();
    if (m_pModel) {
        m_pModel->ForEach([&](PRVTRDDISPLAY& r) {
            if (r.nCancelled == 0 && MatchesFilter(r)) m_display.push_back(&r);
        });
        std::sort(m_display.begin(), m_display.end(), TradeLogNewestFirst);
    }
    UpdateCount(selected);
}

// ---- the list ----

void CPrevTradesVListWnd::UpdateCount(const PRVTRDDISPLAY* selected) {
    if (!m_pList) return;
    // The list forgets its selection with a new count: the selection stays on its trade, never on
    // the line a new trade pushed into its place.
    m_bRestoring = true;
    m_pList->SetItemCountEx(static_cast<int>(m_display.size()));
    if (selected != nullptr) {
        const auto it = std::find(m_display.begin(), m_display.end(), selected);
        if (it != m_display.end()) {
            const int line = static_cast<int>(it - m_display.begin());
            m_pList->SetItemState(line, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    m_bRestoring = false;
    m_pList->Invalidate();
}

PRVTRDDISPLAY* CPrevTradesVListWnd::SelectedRow() const {
    const int line = SelectedLine();
    return line < 0 ? nullptr : m_display[static_cast<size_t>(line)];
}

int CPrevTradesVListWnd::SelectedLine() const {
    if (!m_pList) return -1;
    const int line = m_pList->GetNextItem(-1, LVNI_SELECTED);
    return line >= 0 && line < static_cast<int>(m_display.size()) ? line : -1;
}

void CPrevTradesVListWnd::DropCancelledRows(int index) {
    if (index < 0) return;
    const PRVTRDDISPLAY* selected = SelectedRow();
    bool dropped = false;
    while (index < static_cast<int>(m_display.size()) && m_display[static_cast<size_t>(index)]->nCancelled != 0) {
        m_display.erase(m_display.begin() + index);
        dropped = true;
    }
    if (dropped) UpdateCount(selected);
}

void CPrevTradesVListWnd::OnGetDispInfo(LPARAM lParam) {
    auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
    const int line = di->item.iItem;
    if (line < 0 || line >= static_cast<int>(m_display.size())) return;
    const PRVTRDDISPLAY& r = *m_display[static_cast<size_t>(line)];
    // A cancelled row leaves the display list when it is marked; none is drawn here.
    if (r.nCancelled != 0) return;
    if ((di->item.mask & LVIF_TEXT) == 0 || di->item.pszText == nullptr || di->item.cchTextMax <= 0) return;
    if (di->item.iSubItem < 0 || di->item.iSubItem >= kColumnCount) return;
    const std::string& text = TradeLogColumnText(r, di->item.iSubItem);
    const size_t n = std::min(text.size(), static_cast<size_t>(di->item.cchTextMax - 1));
    std::memcpy(di->item.pszText, text.data(), n);
    di->item.pszText[n] = '\0';
}

void CPrevTradesVListWnd::OnColumnClick(int column) {
    if (column < 0 || column >= kColumnCount) return;
    const PRVTRDDISPLAY* selected = SelectedRow();
    int32_t& direction = gTradeLogSortDirection[kTradeLogColumnFlag[column]];
    const bool ascending = TradeLogIsTextColumn(column) ? direction != 1 : direction == 1;
    std::stable_sort(m_display.begin(), m_display.end(), [&](const PRVTRDDISPLAY* a, const PRVTRDDISPLAY* b) {
        return ascending ? TradeLogLess(*a, *b, column) : TradeLogLess(*b, *a, column);
    });
    direction = direction == 1 ? 0 : 1;
    UpdateCount(selected);
}

void CPrevTradesVListWnd::OnListItemChanged(LPARAM lParam) {
    if (m_bRestoring) return;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Once per new selection, not for the focus or a row left.
    if ((nm->uNewState & LVIS_SELECTED) == 0 || (nm->uOldState & LVIS_SELECTED) != 0) return;
    CWnd* trade = gApp.GetWindow(WT_TRADE_WINDOW, 0);
    if (trade == nullptr || !CUtility::IsVisibleWindow(trade)) return;
    int line = SelectedLine();
    if (line < 0) line = 0;
    const int32_t number = line < static_cast<int>(m_display.size()) ? TradeNumberOf(*m_display[static_cast<size_t>(line)]) : 0;
    trade->SendMessage(WM_TRADE_LOG_KEY, VK_DOWN, static_cast<LPARAM>(number));
}

void CPrevTradesVListWnd::OnListKeyDown(LPARAM lParam) {
    const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
    if (key != VK_RETURN && key != VK_ESCAPE) return;
    CWnd* trade = gApp.GetWindow(WT_TRADE_WINDOW, 0);
    if (trade == nullptr || !CUtility::IsVisibleWindow(trade)) return;
    trade->SendMessage(WM_TRADE_LOG_KEY, key, 0);
}

void CPrevTradesVListWnd::OnListRClick(LPARAM lParam) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    if (m_display.empty() || nm->iItem < 0) return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kMenuCancel, "Trade Cancellation");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuModify, "Trade Modification");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuExport, "Export");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
}

void CPrevTradesVListWnd::SendTradeRequest(int16_t action, int32_t tradeNumber, int16_t requester) {
    ORDER_ACTION_REQUEST request{};
    request.nAction = action;
    request.lTradeNumber = tradeNumber;
    request.nRequester = requester;
    request.nMarket = 1;
    request.lFetchAtOnce = 0;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

void CPrevTradesVListWnd::OnTradeMenuCommand(UINT id) {
    if (id == kMenuExport) {
        ExportToCsv();
        return;
    }
    if (id != kMenuCancel && id != kMenuModify) return;
    // A row taken out since the menu opened leaves no selection: nothing is done on a guess.
    const int line = SelectedLine();
    if (line < 0) return;
    SendTradeRequest(id == kMenuCancel ? kActionTradeCancel : kActionTradeModify, TradeNumberOf(*m_display[static_cast<size_t>(line)]),
                     kRequesterPreviousTrades);
    if (m_pList) m_pList->SetFocus();
}

LRESULT CPrevTradesVListWnd::OnTradeAction(WPARAM wParam) {
    int32_t number = 0;
    if (!m_display.empty() && m_pList) {
        int line = SelectedLine();
        if (line < 0) {
            line = 0;
            m_pList->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        number = TradeNumberOf(*m_display[static_cast<size_t>(line)]);
    }
    SendTradeRequest(static_cast<int16_t>(LOWORD(wParam)), number, kRequesterCommand);
    return 1;
}

// ---- export ----

int CPrevTradesVListWnd::ExportToCsv() {
    CFileDialog dialog(FALSE, ".csv", "TradeLogExport", 2054, "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return 0;
    return WriteCsv(dialog.GetPathName());
}

int CPrevTradesVListWnd::WriteCsv(const std::string& path) {
    if (m_display.empty()) {
        AfxMessageBox(kNoData, MB_OK);
        return 0;
    }
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    auto line = [&](const std::vector<const std::string*>& cells) {
        std::string out;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += ',';
            out += CGridCore::CsvField(*cells[i], ',', true);
        }
        out += '\n';
        return std::fwrite(out.data(), 1, out.size(), file) == out.size();
    };
    std::vector<std::string> titles(std::begin(kExportTitles), std::end(kExportTitles));
    std::vector<const std::string*> cells;
    for (const std::string& t : titles) cells.push_back(&t);
    bool ok = line(cells);
    for (const PRVTRDDISPLAY* r : m_display) {
        if (!ok) break;
        if (r->nCancelled != 0) continue;
        ok = line({&r->strInstrument, &r->strSymbol, &r->strExpiry, &r->strStrikePrice, &r->strOptionType, &r->strOrderNo,
                   &r->strTradeNo, &r->strProCli, &r->strAccount, &r->strBuySell, &r->strQuantity, &r->strPrice, &r->strTime,
                   &r->strTradeType});
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        CUtility::LogApplicationError("Trade log export to " + path + " was not written whole");
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    return 1;
}
