// The order log window: creation, layout, the filters, the column sorts, the order actions and
// the export. Its loading and host messages are in outstandingvlistwnd_host.cpp.
#include "outstanding/outstandingvlistwnd.h"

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
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appcommands.h"
#include "shell/appfactory.h"
#include "shell/mdichild.h"

namespace {

constexpr COLORREF kOrderLogLabelColour = 0xD5E7EC;
constexpr int kOrderLogFieldFont = 3;
constexpr int kOrderLogTitleFont = 6;
constexpr DWORD kOrderLogListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA;
constexpr int kOrderLogColumnWidths[COutstandingVListWnd::kColumnCount] = {60, 80, 80, 75, 80, 25, 120, 30, 60, 120, 40, 80};
// The prompts of the text fields, as string resources.
constexpr UINT kPromptSymbol = 61646;
constexpr UINT kPromptExpiry = 61647;
constexpr UINT kPromptStrike = 61649;
constexpr UINT kPromptAccount = 61659;

struct OrderLogFieldSpec {
    int x1, y1, x2, y2;
    int mode;
    int limit;  // 0: none
};
constexpr OrderLogFieldSpec kOrderLogFields[COutstandingVListWnd::kFieldCount] = {
    {5, 25, 55, 40, GEM_ITEMLIST, 6},     {60, 25, 120, 40, GEM_ALNUM, 10},   {130, 25, 200, 40, GEM_DATE, 10},
    {210, 25, 290, 40, GEM_DECIMAL, 11},  {300, 25, 320, 40, GEM_ITEMLIST, 2}, {65, 45, 85, 60, GEM_ITEMLIST, 10},
    {130, 45, 200, 60, GEM_ALNUM, 10},    {210, 45, 230, 60, GEM_ITEMLIST, 0},
};

QFont* OrderLogFont(int entry) { return SessionExists() ? gApp.m_pFont[static_cast<size_t>(entry)] : nullptr; }
float XFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
float YFactor() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }
int ScaleX(int x) { return static_cast<int>(static_cast<float>(x) * XFactor()); }
int ScaleY(int y) { return static_cast<int>(static_cast<float>(y) * YFactor()); }

// ---- the column sorts ----
// One direction per column, shared by every order-log window of the run; 1 at the start. Text
// columns sort descending at 1, number columns ascending.
enum OrderLogSortGroup { kSortGroupA = 0, kSortGroupB, kSortExpiry, kSortOrderNo, kSortSide, kSortQuantity, kSortPrice,
                         kSortProCli, kSortAccount, kOrderLogSortGroups };
constexpr OrderLogSortGroup kOrderLogColumnGroup[COutstandingVListWnd::kColumnCount] = {
    kSortGroupA, kSortGroupB, kSortGroupB, kSortExpiry, kSortGroupA, kSortGroupA,
    kSortOrderNo, kSortSide, kSortQuantity, kSortPrice, kSortProCli, kSortAccount};
int32_t gOrderLogSortDirection[kOrderLogSortGroups] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

const std::string& ColumnText(const OUT_ORD_LIST_INFO& r, int column) {
    switch (column) {
    case 0: return r.strInstrument;
    case 1: return r.strSymbol1;
    case 2: return r.strSymbol2;
    case 3: return r.strExpiry;
    case 4: return r.strStrike;
    case 5: return r.strOptionType;
    case 6: return r.strOrderNo;
    case 7: return r.strBuySell;
    case 8: return r.strQuantity;
    case 9: return r.strPrice;
    case 10: return r.strProCli;
    default: return r.strAccount;
    }
}

// A "DDMMMYYYY" date's seconds; false for any other text (a spread's two months).
bool OrderLogDate(const std::string& text, int32_t* seconds) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.size() != 9) return false;
    for (size_t i : {0u, 1u, 5u, 6u, 7u, 8u})
        if (!CUtility::IsDigit(static_cast<unsigned char>(text[i]))) return false;
    if (std::none_of(std::begin(kMonths), std::end(kMonths), [&](const char* m) { return text.compare(2, 3, m) == 0; }))
        return false;
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    *seconds = CUtility::DateTimeTextToSeconds(&year, &month, &day, text.c_str(), &hour, &minute, &second, nullptr);
    return true;
}

// The number a column sorts by; a text that does not read as one counts as 0.
double OrderLogNumber(const std::string& text, int column) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    if (column == 8 || column == 11) {
        const long v = std::strtol(p, &end, 10);
        return end == p ? 0.0 : static_cast<double>(v);
    }
    const double v = std::strtod(p, &end);
    return end == p ? 0.0 : v;
}

// A strict weak order of two rows by the column, ascending; ties that the key leaves are broken
// by the text, so that equal keys of different texts never compare both ways.
bool OrderLogLess(const OUT_ORD_LIST_INFO& a, const OUT_ORD_LIST_INFO& b, int column) {
    switch (column) {
    case 1:
    case 2: return std::tie(a.strSymbol1, a.strSymbol2) < std::tie(b.strSymbol1, b.strSymbol2);
    case 3: {
        int32_t da = 0, db = 0;
        const bool va = OrderLogDate(a.strExpiry, &da), vb = OrderLogDate(b.strExpiry, &db);
        // Texts that are not dates come first, among themselves by text.
        if (va != vb) return !va;
        if (va && da != db) return da < db;
        return a.strExpiry < b.strExpiry;
    }
    case 6:
    case 8:
    case 9:
    case 11: {
        const double na = OrderLogNumber(ColumnText(a, column), column), nb = OrderLogNumber(ColumnText(b, column), column);
        if (na != nb) return na < nb;
        return ColumnText(a, column) < ColumnText(b, column);
    }
    default: return std::strcmp(ColumnText(a, column).c_str(), ColumnText(b, column).c_str()) < 0;
    }
}

bool IsNumberColumn(int column) { return column == 3 || column == 6 || column == 8 || column == 9 || column == 11; }

}  // namespace

const char* const COutstandingVListWnd::kColumnTitles[kColumnCount] = {
    "Instrument", "Symbol1", "Symbol2", "Expiry", "Strike Price", "Option Type",
    "Order No",   "B/S",     "Quantity", "Price", "Pro/Cli",      "Account"};

COutstandingVListWnd::COutstandingVListWnd() : CVListWnd(WT_OUTSTANDING_ORDERS_LIST, kFieldCount, 0) {}

COutstandingVListWnd::~COutstandingVListWnd() {
    m_shown.clear();
    if (m_pModel) m_pModel->RemoveAll();
}

void COutstandingVListWnd::Register() {
    CAppFactory::RegisterViewClass("COutstandingVListWnd",
                                   [] { return static_cast<CMDIChildView*>(new COutstandingVListWnd()); });
}

void COutstandingVListWnd::ResetSortDirections() { std::fill(std::begin(gOrderLogSortDirection), std::end(gOrderLogSortDirection), 1); }

// ---- creation ----

int COutstandingVListWnd::OnCreate(CREATESTRUCT* cs) {
    if (CVListWnd::OnCreate(cs) == -1) return -1;
    if (SessionExists()) gApp.m_bOutstandingListReady = 0;
    const float xf = XFactor();
    const RECT titleRect{ScaleX(120), ScaleY(6), 120 + static_cast<int>(150.0f * xf), 5 + ScaleY(15)};
    if (!CreateLabel(kTitle, WS_CHILD | WS_VISIBLE | SS_CENTER, titleRect, this, kOrderLogTitleFont, RGB(0, 0, 0),
                     kOrderLogLabelColour, LBL_TITLE))
        return -1;
    if (!CreateLabel("Pro/Cli", WS_CHILD | WS_VISIBLE | SS_CENTER, RECT{ScaleX(5), ScaleY(45), ScaleX(55), ScaleY(60)}, this,
                     kOrderLogFieldFont, RGB(0, 0, 0), kOrderLogLabelColour, LBL_PROCLI))
        return -1;
    if (QFont* font = OrderLogFont(kOrderLogTitleFont)) GetLabel(LBL_TITLE)->SetFont(*font);
    if (QFont* font = OrderLogFont(kOrderLogFieldFont)) GetLabel(LBL_PROCLI)->SetFont(*font);

    for (int field = 0; field < kFieldCount; ++field) {
        const OrderLogFieldSpec& spec = kOrderLogFields[field];
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_UPPERCASE;
        c.rect = RECT{ScaleX(spec.x1), ScaleY(spec.y1), ScaleX(spec.x2), ScaleY(spec.y2)};
        c.parent = this;
        c.id = static_cast<UINT>(field);
        c.inputMode = spec.mode;
        c.keyNotify = 1;
        c.listSubMode = -1;
        if (!CreateEdit(c) || Field(field) == nullptr) return -1;
        Field(field)->SetInputMode(spec.mode);
        // An item list's texts are chosen, not typed: its limit would cut "ALL" of the option
        // types to "AL", which no filter passes.
        if (spec.mode == GEM_ITEMLIST)
            SetEditListWrap(field, 1);
        else if (spec.limit > 0)
            LimitControlText(field, spec.limit);
        if (QFont* font = OrderLogFont(kOrderLogFieldFont)) Field(field)->SetFont(*font);
    }
    Field(FLD_STRIKE)->EnableDecimalPart();
    m_pExpiryList.reset(new CComboBox);
    if (m_pExpiryList->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFF)) {
        FillExpiryList();
        Field(FLD_EXPIRY)->EnableAutoComplete(TRUE);
        Field(FLD_EXPIRY)->SetAutoCompleteCombo(m_pExpiryList.get());
    } else {
        m_pExpiryList.reset();
    }
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_ACCOUNT}) RestoreFieldPrompt(field);
    // Instruments above code 200 (the derivatives), then "ALL" numbered one above the last.
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    int last = 0;
    for (const auto& i : instruments) {
        if (!i || i->iInstrumentNumber <= 200) continue;
        AddEditItem(FLD_INSTRUMENT, ordertext::Text(i->cInstrumentName), i->iInstrumentNumber);
        last = i->iInstrumentNumber;
    }
    if (!instruments.empty()) {
        AddEditItem(FLD_INSTRUMENT, "ALL", last + 1);
        SelectEditItem(FLD_INSTRUMENT, "ALL", last + 1, 0);
    }
    const std::vector<std::pair<int, std::vector<const char*>>> lists = {
        {FLD_OPTTYPE, {"ALL", "CA", "CE", "PA", "PE"}},
        {FLD_PROCLI, {"ALL", "PRO", "CLI"}},
        {FLD_BOOKSIDE, {"ALL", "RL", "B", "S", "SPD", "BSP", "SSP"}}};
    for (const auto& [field, items] : lists) {
        for (size_t n = 0; n < items.size(); ++n) AddEditItem(field, items[n], static_cast<int>(n));
        SelectEditItem(field, "ALL", 0, 0);
    }
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);

    auto button = std::make_unique<CButton>();
    if (!button->Create("Filter", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{ScaleX(250), ScaleY(43), ScaleX(290), ScaleY(60)},
                        this, kFilterId))
        return -1;
    if (QFont* font = OrderLogFont(kOrderLogFieldFont)) button->SetFont(*font);
    AdoptChild(std::move(button));

    m_pList.reset(new CListCtrl());
    if (!m_pList->Create(kOrderLogListStyle, RECT{ScaleX(4), ScaleY(70), ScaleX(400), ScaleY(185)}, this, kListId)) return -1;
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
    for (int c = 0; c < kColumnCount; ++c) m_pList->InsertColumn(c, kColumnTitles[c], LVCFMT_LEFT, kOrderLogColumnWidths[c]);
    m_pList->SetItemCountEx(0);
    return 0;
}

void COutstandingVListWnd::OnDestroy() {
    m_shown.clear();
    if (m_pModel) m_pModel->RemoveAll();
    m_pModel.reset();
    m_pList.reset();
    CVListWnd::OnDestroy();
}

void COutstandingVListWnd::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& b = frame->Layout();
    const float yf = YFactor();
    b.rcWindow = RECT{0, static_cast<int>(328.125f * yf), GetSystemMetrics(SM_CXSCREEN) / 2, static_cast<int>(517.96875f * yf)};
    b.nMinTrackWidth = 700;
    b.nMinTrackHeight = 203;
    b.nMaxTrackWidth = 700;
    b.nMaxTrackHeight = 203;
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
    // Its level keeps it over the market watch, whose lower rows it opens on: without a theme
    // nothing else enters it in the z-order list, and the watch shown after it would hide its
    // filters.
    if (SessionExists()) gApp.InsertWindowZOrder(frame, b.cZOrderLevel);
}

void COutstandingVListWnd::FillExpiryList() {
    if (!m_pExpiryList || !SessionExists() || gApp.m_ExpiryDates == m_listedExpiries) return;
    m_listedExpiries = gApp.m_ExpiryDates;
    std::vector<int32_t> dates = m_listedExpiries;
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    m_pExpiryList->ResetContent();
    for (const int32_t date : dates) {
        char text[16] = {};
        CUtility::FormatDateTime(date, text, nullptr);
        m_pExpiryList->AddString(text);
    }
}

void COutstandingVListWnd::OnSetFocus(CWidgetWnd*) {
    if (m_pList) m_pList->SetFocus();
}

void COutstandingVListWnd::OnRButtonDblClk(UINT, CPoint) {}

CGEdit* COutstandingVListWnd::Field(int field) const { return dynamic_cast<CGEdit*>(GetControl(field)); }

std::string COutstandingVListWnd::FieldText(int field) const {
    CWidgetWnd* c = GetControl(field);
    return c ? c->GetWindowTextString() : std::string();
}

// ---- messages ----

LRESULT COutstandingVListWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DOWNLOAD_COMPLETE: return OnDownloadComplete();
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_ORDER_ROW_CHANGED: return OnOrderRowChanged(wParam, lParam);
    case WM_OUTSTANDING_ORDERS_ACTION: return OnOrderLogCommand(wParam);
    case WM_CLIENT_DETAILS_CLOSED: return OnClientDetailsClosed(wParam, lParam);
    default: return CVListWnd::WindowProc(msg, wParam, lParam);
    }
}

BOOL COutstandingVListWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kFilterId && HIWORD(wParam) == BN_CLICKED) {
        OnFilter();
        return TRUE;
    }
    if (id >= kMenuCancel && id <= kMenuExport) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CVListWnd::OnCommand(wParam, lParam);
}

BOOL COutstandingVListWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == kListId) {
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

// ---- the fields ----

void COutstandingVListWnd::RestoreFieldPrompt(int field) {
    UINT id = 0;
    switch (field) {
    case FLD_SYMBOL: id = kPromptSymbol; break;
    case FLD_EXPIRY: id = kPromptExpiry; break;
    case FLD_STRIKE: id = kPromptStrike; break;
    case FLD_ACCOUNT: id = kPromptAccount; break;
    default: return;
    }
    if (CWidgetWnd* c = GetControl(field)) c->SetWindowText(::LoadString(id));
}

void COutstandingVListWnd::OnFieldNotify(UINT id, LPARAM lParam) {
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    // Only the terminal's own controls report with these codes, in the CTRLNOTIFY record.
    if (note->hdr.code > 0xFF && note->hdr.code != 513) return;
    const UINT code = note->hdr.code;
    if (code == VK_TAB && FieldText(static_cast<int>(id)).empty()) RestoreFieldPrompt(static_cast<int>(id));
    if (id == FLD_PROCLI) {
        CWidgetWnd* account = GetControl(FLD_ACCOUNT);
        if (account != nullptr) {
            if (FieldText(FLD_PROCLI) == "CLI") {
                account->EnableWindow(TRUE);
            } else {
                RestoreFieldPrompt(FLD_ACCOUNT);
                account->EnableWindow(FALSE);
            }
        }
    }
    if (id == FLD_ACCOUNT && code == VK_DOWN) {
        if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_OUTSTANDING_ORDERS_LIST, 1);
    }
}

LRESULT COutstandingVListWnd::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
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
    return 0;
}

// ---- filters ----

void COutstandingVListWnd::OnFilter() {
    m_strSymbol = FieldText(FLD_SYMBOL);
    m_strExpiry = FieldText(FLD_EXPIRY);
    m_strProCli = FieldText(FLD_PROCLI);
    m_strAccount = FieldText(FLD_ACCOUNT);
    m_strBookSide = FieldText(FLD_BOOKSIDE);
    m_strInstrument = FieldText(FLD_INSTRUMENT);
    m_strStrike = FieldText(FLD_STRIKE);
    m_strOptionType = FieldText(FLD_OPTTYPE);
    const bool symbol = !m_strSymbol.empty() && m_strSymbol != "SYMBOL";
    const bool strike = !m_strStrike.empty() && m_strStrike != "STRIKE";
    const bool digits = std::all_of(m_strStrike.begin(), m_strStrike.end(),
                                    [](char c) { return CUtility::IsDigit(static_cast<unsigned char>(c)) || c == '.'; });
    if (symbol && strike && digits) {
        // The strike as the rows print it.
        std::string format;
        BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(m_strSymbol), TRUE);
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), std::atof(m_strStrike.c_str()));
        m_strStrike = text;
    }
    RebuildList();
}

bool COutstandingVListWnd::PassesFilters(const OUT_ORD_LIST_INFO& r) const {
    auto passes = [](const std::string& filter, const std::string& member, const char* any) {
        return filter.empty() || filter == any || filter == member;
    };
    if (!passes(m_strSymbol, r.strSymbol1, "SYMBOL")) return false;
    if (!passes(m_strExpiry, r.strExpiry, "DDMMMYYYY")) return false;
    if (!passes(m_strProCli, r.strProCli, "ALL")) return false;
    if (!passes(m_strAccount, r.strAccount, "ACCOUNT")) return false;
    if (!passes(m_strInstrument, r.strInstrument, "ALL")) return false;
    if (!passes(m_strStrike, r.strStrike, "STRIKE")) return false;
    if (!passes(m_strOptionType, r.strOptionType, "ALL")) return false;
    const std::string& side = m_strBookSide;
    const std::string& bs = r.strBuySell;
    if (side.empty() || side == "ALL") return true;
    if (side == "RL") return bs == "B" || bs == "S";
    if (side == "SPD") return bs == "BSP" || bs == "SSP";
    if (side == "B" || side == "S" || side == "BSP" || side == "SSP") return bs == side;
    return false;
}

void COutstandingVListWnd::RebuildList() {
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    m_shown.clear();
    if (m_pModel) {
        m_pModel->ForEach([&](OUT_ORD_LIST_INFO& r) {
            if (r.bRemoved == 0 && PassesFilters(r)) m_shown.push_back(&r);
        });
        std::sort(m_shown.begin(), m_shown.end(), OrderLogNewestFirst);
    }
    UpdateCount(selected);
}

// ---- the list ----

int COutstandingVListWnd::SelectedLine() const {
    if (!m_pList) return -1;
    const int line = m_pList->GetNextItem(-1, LVNI_SELECTED);
    return line >= 0 && line < static_cast<int>(m_shown.size()) ? line : -1;
}

OUT_ORD_LIST_INFO* COutstandingVListWnd::SelectedRow() const {
    const int line = SelectedLine();
    return line < 0 ? nullptr : m_shown[static_cast<size_t>(line)];
}

void COutstandingVListWnd::UpdateCount(const OUT_ORD_LIST_INFO* selected) {
    if (!m_pList) return;
    // The list forgets its selection with a new count; the selection stays on its order.
    m_bRestoring = true;
    m_pList->SetItemCountEx(static_cast<int>(m_shown.size()));
    if (selected != nullptr) {
        const auto it = std::find(m_shown.begin(), m_shown.end(), selected);
        if (it != m_shown.end()) {
            const int line = static_cast<int>(it - m_shown.begin());
            m_pList->SetItemState(line, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    m_bRestoring = false;
    m_pList->Invalidate();
}

void COutstandingVListWnd::OnGetDispInfo(LPARAM lParam) {
    auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
    const int line = di->item.iItem;
    if (line < 0 || line >= static_cast<int>(m_shown.size())) return;
    const OUT_ORD_LIST_INFO& r = *m_shown[static_cast<size_t>(line)];
    // A marked row leaves the shown rows when it is marked; none is drawn here.
    if (r.bRemoved != 0) return;
    if ((di->item.mask & LVIF_TEXT) == 0 || di->item.pszText == nullptr || di->item.cchTextMax <= 0) return;
    if (di->item.iSubItem < 0 || di->item.iSubItem >= kColumnCount) return;
    const std::string& text = ColumnText(r, di->item.iSubItem);
    const size_t n = std::min(text.size(), static_cast<size_t>(di->item.cchTextMax - 1));
    std::memcpy(di->item.pszText, text.data(), n);
    di->item.pszText[n] = '\0';
}

void COutstandingVListWnd::OnColumnClick(int column) {
    if (column < 0 || column >= kColumnCount) return;
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    int32_t& direction = gOrderLogSortDirection[kOrderLogColumnGroup[column]];
    // Text columns: 1 descending; number columns: 1 ascending.
    const bool ascending = IsNumberColumn(column) ? direction == 1 : direction == 0;
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](const OUT_ORD_LIST_INFO* a, const OUT_ORD_LIST_INFO* b) {
        return ascending ? OrderLogLess(*a, *b, column) : OrderLogLess(*b, *a, column);
    });
    direction = direction == 0 ? 1 : 0;
    UpdateCount(selected);
}

void COutstandingVListWnd::OnListItemChanged(LPARAM lParam) {
    if (m_bRestoring) return;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Once per new selection, not for the focus or a line left.
    if ((nm->uNewState & LVIS_SELECTED) == 0 || (nm->uOldState & LVIS_SELECTED) != 0) return;
    CWnd* order = gApp.GetWindow(WT_ORDER_WINDOW, 0);
    if (order == nullptr || !CUtility::IsVisibleWindow(order)) return;
    int line = SelectedLine();
    if (line < 0) line = 0;
    double number = 0;
    if (line < static_cast<int>(m_shown.size())) number = std::atof(m_shown[static_cast<size_t>(line)]->strOrderNo.c_str());
    order->SendMessage(WM_ORDER_LIST_VIEW_KEY, VK_DOWN, reinterpret_cast<LPARAM>(&number));
}

void COutstandingVListWnd::OnListKeyDown(LPARAM lParam) {
    const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
    if (key != VK_RETURN && key != VK_ESCAPE) return;
    CWnd* order = gApp.GetWindow(WT_ORDER_WINDOW, 0);
    if (order == nullptr || !CUtility::IsVisibleWindow(order)) return;
    order->SendMessage(WM_ORDER_LIST_VIEW_KEY, key, 0);
}

void COutstandingVListWnd::OnListRClick(LPARAM lParam) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    if (m_shown.empty() || nm->iItem < 0) return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kMenuCancel, "Order Cancellation");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuModify, "Order Modification");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuStatus, "Order Status");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuExport, "Export");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
}

void COutstandingVListWnd::SendRequest(int16_t action, double orderNumber, int16_t requester) {
    ORDER_ACTION_REQUEST request{};
    request.nAction = action;
    request.dOrderNumber = orderNumber;
    request.nRequester = requester;
    request.nMarket = 1;
    request.lFetchAtOnce = 0;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

void COutstandingVListWnd::OnMenuCommand(UINT id) {
    if (m_shown.empty()) return;
    if (id == kMenuExport) {
        Export();
        return;
    }
    // A line taken out since the menu opened leaves no selection: nothing is done on a guess.
    const OUT_ORD_LIST_INFO* row = SelectedRow();
    if (row == nullptr) return;
    const double number = std::atof(row->strOrderNo.c_str());
    switch (id) {
    case kMenuCancel:
        SendRequest(kActionOrderCancel, number, kRequesterOutstanding);
        if (m_pList) m_pList->SetFocus();
        break;
    case kMenuModify: SendRequest(kActionOrderModify, number, kRequesterOutstanding); break;
    case kMenuStatus:
        SendRequest(row->strMarket == "S" ? kActionSpreadOrderStatus : kActionOrderStatus, number, kRequesterOutstanding);
        break;
    default: break;
    }
}

LRESULT COutstandingVListWnd::OnOrderLogCommand(WPARAM action) {
    double number = 0;
    if (!m_shown.empty() && m_pList) {
        int line = SelectedLine();
        if (line < 0) {
            line = 0;
            m_pList->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        number = std::atof(m_shown[static_cast<size_t>(line)]->strOrderNo.c_str());
        const std::string letter = GetOrderMarketLetter(number);
        if ((action == kActionOrderStatus && letter != "N") || (action == kActionSpreadOrderStatus && letter != "S")) number = 0;
    }
    SendRequest(static_cast<int16_t>(action), number, kRequesterCommand);
    return 1;
}

std::string COutstandingVListWnd::GetOrderMarketLetter(double orderNumber) const {
    OUT_ORD_LIST_INFO* row = nullptr;
    if (!m_pModel || !m_pModel->Lookup(orderNumber, row)) return "E";
    return row->strMarket;
}

// ---- export ----

int COutstandingVListWnd::Export() {
    CFileDialog dialog(FALSE, ".csv", "OrderLogExport", 2054, "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return 0;
    return WriteCsv(dialog.GetPathName());
}

int COutstandingVListWnd::WriteCsv(const std::string& path) {
    if (m_shown.empty()) {
        AfxMessageBox(kNoData, MB_OK);
        return 0;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += ',';
            out += CGridCore::CsvField(cells[i], ',', true);
        }
        out += "\r\n";
        return std::fwrite(out.data(), 1, out.size(), file) == out.size();
    };
    bool ok = line(std::vector<std::string>(std::begin(kColumnTitles), std::end(kColumnTitles)));
    for (const OUT_ORD_LIST_INFO* r : m_shown) {
        if (!ok) break;
        if (r->bRemoved != 0) continue;
        std::vector<std::string> cells;
        for (int c = 0; c < kColumnCount; ++c) cells.push_back(ColumnText(*r, c));
        ok = line(cells);
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        CUtility::LogApplicationError("Order log export to " + path + " was not written whole");
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    return 1;
}
