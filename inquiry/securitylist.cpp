/*
 * Lists the securities that match a search and lets the user sort, print, send to a market watch
 * or gather them into a named portfolio. Database records become rows, and each row carries a
 * plain pointer to a token and market index that m_Items owns; sorting, selecting, moving and
 * saving read that pointer back. Selecting also builds the current row, which is published to the
 * session. Exchange portfolios come from the host: one request goes out, answers are stored as
 * they arrive, and the request flag and wait cursor last until the final one.
 */
#include "inquiry/securitylist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include "controls/listdragimage.h"
#include "controls/zpoledropsource.h"
#include "core/wire.h"
#include "inquiry/combinationlist.h"
#include "inquiry/waitcursor.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "orderentry/otinitiator.h"
#include "platform/casefold.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kSlAll = "ALL";
constexpr const char* kSlPleaseWait = "   Please Wait  ...";
constexpr const char* kSlNoRecords = "No records found.";
constexpr const char* kSlNoneSelected = "No Securities Selected";
constexpr const char* kSlNothingToPrint = "No Data avilable for Printing";
constexpr const char* kSlNothingToMove = "No Security has been selected";
constexpr const char* kSlNoPortfolio = "This Portfolio does not exist";
constexpr int16_t kSlPortfolioRequest = 1775;
constexpr int16_t kSlPortfolioAnswer = 1776;
constexpr size_t kSlPortfolioRequestLength = 44;
// An answer shorter than this is dropped by StorePortfolioAnswer before its count is read, which
// also keeps the subtraction that gives the record bytes from going below zero.
constexpr size_t kSlPortfolioRecordsAt = 44;
// Portfolio keys are char[11] buffers: ten characters and a terminator. The name box is limited to
// the same ten.
constexpr size_t kSlPortfolioNameLength = 10;
// The buttons of the portfolio half, switched together. EnableEditing covers the first six, those
// that change the portfolio, so that an exchange's portfolio keeps its print and market watch
// buttons.
constexpr int kSlPortfolioButtons[] = {IDC_SL_REMOVE, IDC_SL_MOVE_ALL, IDC_SL_MOVE,           IDC_SL_REMOVE_ALL,
                                       IDC_SL_SAVE,   IDC_SL_DELETE,   IDC_SL_PORTFOLIO_PRINT, IDC_SL_PORTFOLIO_TO_MW};
// The drag's kind: the security list's own bits (36) with those of a market watch (7).
constexpr int kSlDragKind = 39;
// The mask the page's own drop target accepts. The drag kind above is its union with 7: 100100 and
// 000111 in binary give 100111, which is 39, as the shared bit counts once.
constexpr int kSlDropKind = 36;
constexpr int kSlFont = 6;
constexpr int kSlMarketCO = 1;
constexpr size_t kSlNameLength = 25;

struct SlColumn {
    const char* title;
    int width;
};
// A column's position is its meaning: SlContractCells, AddRows and PrintList write or read cells
// by these indexes, and the switch in CompareRows sorts by them. Moving a column here means
// changing all of them.
constexpr SlColumn kSlColumns[] = {{"Mkt", 15},   {"Instru", 60}, {"Symbol", 90}, {"Ser", 30},         {"Expiry", 80},
                                   {"Strike", 55}, {"Opt ", 40},   {"Name", 190},  {"Eligibility", 130}};
// The same order as the first seven columns above, so that SlContractTexts and CompareRows serve
// both lists.
constexpr SlColumn kSlPortfolioColumns[] = {{"Mkt", 15},    {"Instru", 60}, {"Symbol", 85}, {"Ser", 30},
                                            {"Expiry", 80}, {"Strike", 55}, {"Opt", 30}};
// Indexed by the market index a row keeps, 0 to 2. The stored market type is one higher, so index
// 0 is type 1, "N".
constexpr const char* kSlMarketLetters[] = {"N", "O", "D"};

// A text as wide as its column, or wider, comes back unchanged with no blank after it, so the rest
// of that printed line shifts. "ABC" in a width of 6 gets three blanks.
std::string SlPadded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The length is bounded by the field, since a text that fills its field may have no terminator.
std::string SlText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Clears the whole field, then copies at most size - 1 characters, so the result is terminated and
// holds no remains of an earlier text. An 11-byte key takes the first ten characters of a longer
// name.
void SlPut(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

int SlCompareNoCase(const std::string& a, const std::string& b) {
    const std::string x = platform::FoldCase(a), y = platform::FoldCase(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// A search that may start at position 0 alone is a prefix test: "FUTSTK" passes, while a name with
// FUT further on does not.
bool SlIsFutures(const std::string& instrument) { return instrument.rfind("FUT", 0) == 0; }

int SlDecimals(const std::string& symbol) {
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    // A negative precision counts as unknown and falls back to two decimals, the same as when
    // there is no session.
    return decimals < 0 ? 2 : decimals;
}

// The strike in the decimals, right-aligned in 7 characters.
std::string SlStrikeText(int32_t strike, int decimals) {
    char text[CUtility::kFixedTextSize] = {};
    // A negative return means the direct formatter did not produce the text; the printf path below
    // then builds it from the strike as a fraction. With two decimals a strike of 123450 reads
    // 1234.50.
    if (CUtility::FormatHundredths(strike, 7, decimals, text) >= 0) return text;
    std::string format;
    BuildFloatFormat(format, 7, decimals, FALSE);
    std::snprintf(text, sizeof text, format.c_str(), strike / 100.0);
    return text;
}

std::string SlStrikeText(int32_t strike, const std::string& symbol) { return SlStrikeText(strike, SlDecimals(symbol)); }

std::string SlExpiryText(int32_t expiry) {
    if (expiry == -1) return "";
    char date[16] = {};
    CUtility::FormatDateTime(expiry, date, nullptr);
    return date;
}

// Columns 1 to 6 of a row: "XX" and an expiry of -1 show empty, a future no strike. decimals
// gives the symbol's decimals.
template <class Decimals>
void SlContractCells(std::vector<std::string>& cells, const std::string& instrument, const std::string& symbol,
                     const std::string& series, int32_t expiry, int32_t strike, const std::string& option,
                     Decimals&& decimals) {
    // Grows a short vector but does not shrink a longer one, so the nine cells AddRows prepares
    // keep their last two. Cell 0, the market letter, is left to the caller.
    if (cells.size() < 7) cells.resize(7);
    cells[1] = instrument;
    cells[2] = symbol;
    cells[3] = series == "XX" ? "" : series;
    cells[4] = SlExpiryText(expiry);
    // The decimals are asked for only when a strike is shown, so a future costs no lookup of its
    // symbol.
    cells[5] = SlIsFutures(instrument) ? "" : SlStrikeText(strike, decimals(symbol));
    cells[6] = option == "XX" ? "" : option;
}

void SlContractTexts(CListCtrl* list, int row, const std::string& instrument, const std::string& symbol,
                     const std::string& series, int32_t expiry, int32_t strike, const std::string& option) {
    std::vector<std::string> cells;
    SlContractCells(cells, instrument, symbol, series, expiry, strike, option, SlDecimals);
    // Starts at 1 because column 0 was given its market letter when the row was inserted.
    for (int c = 1; c <= 6; ++c) list->SetItemText(row, c, cells[static_cast<size_t>(c)]);
}

// A security row's columns 1 to 7.
void SlRowTexts(CListCtrl* list, int row, const std::string& instrument, const std::string& symbol,
                const std::string& series, int32_t expiry, int32_t strike, const std::string& option,
                const std::string& name) {
    SlContractTexts(list, row, instrument, symbol, series, expiry, strike, option);
    list->SetItemText(row, 7, name);
}

bool SlMarketActive(int market) {
    // The market number is used as an index without a check of its range, so callers must pass an
    // existing market; those here pass 0 or 1.
    return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1;
}

}  // namespace

CSecurityList::CSecurityList() : CPropPageTemplate(IDD_SECURITY_LIST, 0) {}

CSecurityList::~CSecurityList() {
    // The rows go first, while the controls and the drop target can still be reached. After
    // OnClosePage the registration flag is already off, so the window is not unregistered twice.
    ReleaseRows();
    if (!SessionExists()) return;
    gApp.ClearDialog(this);
    if (m_bRegistered) gApp.UnregisterWindow(WT_SECURITY_LIST, this);
}

// No contract stays selected, and no row data outlives its rows.
void CSecurityList::ReleaseRows() {
    // A request left unanswered gives the cursor back with the page.
    if (m_bPortfolioRequest && m_hSavedCursor != nullptr) SetCursor(m_hSavedCursor);
    // Lowered after the cursor has been restored, because the flag is what tells that a saved
    // cursor is due back.
    m_bPortfolioRequest = false;
    m_DropTarget.Revoke();
    ClearCurrentRow();
    PublishCurrentRow();
    for (int id : {IDC_SL_LIST, IDC_SL_PORTFOLIO_LIST})
        if (CListCtrl* list = List(id)) list->DeleteAllItems();
    // The lists hold plain pointers into m_Items, so they are emptied before it; in the other
    // order their rows would point at freed data.
    m_Items.clear();
}

// A close of the page itself: its window goes and the watch no longer finds it; the sheet keeps
// the object.
void CSecurityList::OnClosePage() {
    ReleaseRows();
    if (SessionExists()) {
        gApp.ClearDialog(this);
        if (m_bRegistered) gApp.UnregisterWindow(WT_SECURITY_LIST, this);
    }
    // Tells the destructor that the unregistering is done, and lets OnInitDialog register again if
    // the sheet creates the page's window anew.
    m_bRegistered = false;
    DestroyWindow();
}

CSecurityList* CSecurityList::Open() {
    return SessionExists() ? dynamic_cast<CSecurityList*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

// Null when the page has no window or the control is of another type, for example after the page
// was closed; callers have to test for it.
CListCtrl* CSecurityList::List(int id) const { return dynamic_cast<CListCtrl*>(GetDlgItem(id)); }

void CSecurityList::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CSecurityList::SetStatus(const std::string& text) { SetDlgItemText(IDC_SL_STATUS, text); }

// ---- opening ----

BOOL CSecurityList::OnInitDialog() {
    CPropPageTemplate::OnInitDialog();
    SetColumns();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    if (QFont* font = SessionExists() ? gApp.m_pFont[kSlFont] : nullptr)
        for (int id : {1034, 1047, 1040, 1041, 1042, 1043, 1044, IDC_SL_PORTFOLIO_NAME, IDC_SL_NAME,
                       IDC_SL_ELIGIBILITY, IDC_SL_LIST, IDC_SL_PORTFOLIO_LIST})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    // Ten characters are what an 11-byte portfolio key can hold, so a longer name could not be
    // told from another that begins the same way.
    if (auto* name = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_PORTFOLIO_NAME))) name->LimitText(10);
    m_DropTarget.Register(this);
    InitPage();
    // A negative result means the window was not registered, and the flag then stays off so that
    // no unregistering follows. The flag also keeps a second initialization from entering the page
    // twice.
    if (SessionExists() && !m_bRegistered) m_bRegistered = gApp.RegisterWindow(WT_SECURITY_LIST, this) >= 0;
    SetDefID(IDC_SL_SEARCH);
    // The exchange's portfolios changed since the terminal last had them come at the first opening.
    if (SessionExists() && gApp.m_MarketSession[kSlMarketCO].m_cSystemChar == 'Y') RequestExchangePortfolios();
    return TRUE;
}

void CSecurityList::SetColumns() {
    // Old columns are removed before the new ones go in, so running this again does not double
    // them. A missing list is skipped.
    auto set = [](CListCtrl* list, const SlColumn* columns, size_t count) {
        if (list == nullptr) return;
        while (list->GetColumnCount() > 0) list->DeleteColumn(0);
        for (size_t i = 0; i < count; ++i)
            list->InsertColumn(static_cast<int>(i), columns[i].title, LVCFMT_LEFT, columns[i].width);
        // The two styles are added to those the list already has, so the others are kept.
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    };
    set(List(IDC_SL_LIST), kSlColumns, std::size(kSlColumns));
    set(List(IDC_SL_PORTFOLIO_LIST), kSlPortfolioColumns, std::size(kSlPortfolioColumns));
}

// Brings the page back to its starting state, at opening and after a change of market. Buttons are
// disabled before FillPortfolioCombo, because that may load a portfolio and enable some of them
// again. It also needs m_nMarket, so the market is settled before it.
void CSecurityList::InitPage() {
    for (int id : kSlPortfolioButtons) Enable(id, false);
    for (int id : {1041, 1043, 1044}) Enable(id, false);
    ClearRows(IDC_SL_LIST);
    for (int id : {IDC_SL_SELECT_ALL, IDC_SL_CLEAR_ALL, IDC_SL_SET_TO_MW, IDC_SL_PRINT}) Enable(id, false);
    if (auto* instrument = dynamic_cast<CComboBox*>(GetDlgItem(1047))) instrument->ResetContent();
    auto* market = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_MARKET));
    if (market != nullptr && SlMarketActive(kSlMarketCO)) {
        // With market 1 active alone, the page takes it. With both markets active, the session's
        // market is taken only when the combo has no selection yet; a choice made by the user is
        // kept, which OnMarketChanged relies on.
        if (!SlMarketActive(0)) m_nMarket = kSlMarketCO;
        else if (market->GetCurSel() < 0) m_nMarket = gApp.m_nMarket.load();
        market->ResetContent();
        market->AddString(CAppSession::GetMarketName(kSlMarketCO));
        market->SetItemData(0, kSlMarketCO);
        // The combo holds the one entry for market 1, so its index is 0 for that market, and -1,
        // nothing selected, for another.
        market->SetCurSel(m_nMarket == kSlMarketCO ? 0 : -1);
        if (m_nMarket == kSlMarketCO) FillContractDescriptor();
    }
    FillPortfolioCombo();
    LimitContractFields();
    ClearCurrentRow();
    PublishCurrentRow();
    for (int id : {1044, 1042, 1040, 1041}) Enable(id, false);
}

void CSecurityList::FillContractDescriptor() {
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(1034))) {
        type->ResetContent();
        type->AddString(LoadString(61538));
        type->SetCurSel(0);
    }
    FillInstrumentComboEx(controls::CSF_ALL | controls::CSF_FUTURES | controls::CSF_OPTIONS);
    if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(1044))) {
        option->ResetContent();
        for (const char* o : {"ALL", "CA", "CE", "PA", "PE"}) option->AddString(o);
        // No option type is chosen at first. SearchByFields writes an empty choice into its key as
        // two blanks.
        option->SetCurSel(-1);
    }
    if (auto* eligibility = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_ELIGIBILITY))) {
        eligibility->ResetContent();
        for (const char* e : {"ALL", "ELIGIBLE", "NOT ELIGIBLE"}) eligibility->AddString(e);
        // Entry 0 is "ALL", for which WantedEligibility returns '2', the value that filters
        // nothing out.
        eligibility->SetCurSel(0);
    }
}

// ---- commands and notifications ----

BOOL CSecurityList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SL_SEARCH: OnSearch(); return TRUE;
        case IDC_SL_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_SL_CLEAR_ALL: OnClearAll(); return TRUE;
        case IDC_SL_SET_TO_MW: OnSetToMarketWatch(); return TRUE;
        case IDC_SL_PRINT: PrintList(IDC_SL_LIST); return TRUE;
        case IDC_SL_MOVE: MoveSelected(); return TRUE;
        case IDC_SL_PORTFOLIO_PRINT: PrintList(IDC_SL_PORTFOLIO_LIST); return TRUE;
        case IDC_SL_MOVE_ALL: MoveAll(); return TRUE;
        case IDC_SL_REMOVE: RemoveSelected(); return TRUE;
        case IDC_SL_REMOVE_ALL: RemoveAll(); return TRUE;
        case IDC_SL_SAVE: SavePortfolio(); return TRUE;
        case IDC_SL_DELETE: DeletePortfolio(); return TRUE;
        case IDC_SL_PORTFOLIO_TO_MW: PortfolioToMarketWatch(); return TRUE;
        default: break;
        }
    }
    if (id == IDC_SL_PORTFOLIO_NAME && code == CBN_SELCHANGE) {
        OnPortfolioChosen();
        return TRUE;
    }
    if (id == IDC_SL_PORTFOLIO_NAME && code == CBN_EDITUPDATE) {
        OnPortfolioTyped();
        return TRUE;
    }
    // Does not return, so the base class still gets the focus notice after the editing buttons
    // have been adjusted.
    if (id == 1047 && code == CBN_SETFOCUS) CheckPortfolioType();
    if (id == IDC_SL_MARKET && code == CBN_SELCHANGE) {
        OnMarketChanged();
        return TRUE;
    }
    // The base class handles an instrument change first; OnInstrumentChanged then empties two
    // contract fields and the list, so it has the last word on them.
    const BOOL handled = CPropPageTemplate::OnCommand(wParam, lParam);
    if (id == 1047 && code == CBN_SELCHANGE) OnInstrumentChanged();
    return handled;
}

BOOL CSecurityList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr) {
        const int id = static_cast<int>(hdr->idFrom);
        if (id == IDC_SL_LIST && (hdr->code == NM_CLICK || hdr->code == LVN_KEYDOWN)) {
            // A click also wipes the status line, while a key press leaves it, as
            // OnSelectionChanged does this for clicks alone.
            OnSelectionChanged(hdr->code == NM_CLICK);
            return TRUE;
        }
        if (id == IDC_SL_LIST && hdr->code == LVN_BEGINDRAG) {
            OnBeginDrag();
            return TRUE;
        }
        // The page releases its rows' data itself: no report of each row a clearing deletes.
        if ((id == IDC_SL_LIST || id == IDC_SL_PORTFOLIO_LIST) && hdr->code == LVN_DELETEALLITEMS) {
            if (result != nullptr) *result = TRUE;
            return TRUE;
        }
        if ((id == IDC_SL_LIST || id == IDC_SL_PORTFOLIO_LIST) && hdr->code == LVN_COLUMNCLICK) {
            // The clicked column's index goes unchanged to CompareRows, whose cases follow the
            // column tables.
            SortList(id, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            return TRUE;
        }
    }
    return CPropPageTemplate::OnNotify(wParam, lParam, result);
}

// F1 and F2 open an empty order window, F4 is Set To MW; the key goes on to the page either way.
BOOL CSecurityList::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN) {
        // The function key codes are consecutive, so VK_F1 + 1 is F2 and VK_F1 + 3 is F4. A null
        // message is passed to the base class untouched.
        if (msg->wParam == VK_F1) OpenOrderWindow(1);
        else if (msg->wParam == VK_F1 + 1) OpenOrderWindow(2);
        else if (msg->wParam == VK_F1 + 3) OnSetToMarketWatch();
    }
    return CPropPageTemplate::PreTranslateMessage(msg);
}

LRESULT CSecurityList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SET_PORTFOLIO_ROWS) {
        // lParam is a pointer to the sender's vector. The rows are read before this returns and
        // the pointer is not kept, so the message has to be sent, not posted, unless the vector
        // outlives it.
        AddRowsFromWatch(lParam);
        return 1;
    }
    if (msg == WM_CLOSE) {
        OnClosePage();
        return 0;
    }
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CPropPageTemplate::WindowProc(msg, wParam, lParam);
}

void CSecurityList::OpenOrderWindow(int16_t side) {
    COTInitiator* initiator = GetOTInitiator();
    if (initiator == nullptr) return;
    // Zeroed first, so every field but the side, the action and the requester goes out as zero.
    ORDER_ACTION_REQUEST request{};
    request.nSide = side;
    request.nAction = kActionNewOrder;
    request.nRequester = kRequesterSecurityList;
    initiator->InitiateOrderWindow(request);
}

// ---- the list ----

void CSecurityList::ClearRows(int listId) {
    CListCtrl* list = List(listId);
    if (list == nullptr) return;
    // Both lists share m_Items, so the data of this list's rows is collected before they are
    // deleted, when their pointers can no longer be read. The set keeps the sweep short: 5,000
    // rows need one lookup for each held item rather than up to 5,000 comparisons for each.
    std::unordered_set<const TOKEN_ITEM_DATA*> gone;
    const int count = list->GetItemCount();
    gone.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) gone.insert(reinterpret_cast<TOKEN_ITEM_DATA*>(list->GetItemData(r)));
    list->DeleteAllItems();
    std::erase_if(m_Items, [&](const std::unique_ptr<TOKEN_ITEM_DATA>& item) { return gone.count(item.get()) != 0; });
}

// Row numbers in ascending order, so front() is the topmost selected row. The result is a copy:
// callers may change the selection while going through it. Without the list it is empty.
std::vector<int> CSecurityList::SelectedRows() const {
    std::vector<int> rows;
    CListCtrl* list = List(IDC_SL_LIST);
    for (int r = list != nullptr ? list->GetNextItem(-1, LVNI_SELECTED) : -1; r >= 0;
         r = list->GetNextItem(r, LVNI_SELECTED))
        rows.push_back(r);
    return rows;
}

// The returned character is compared with the one stored in the record. '2' stands for no filter
// and is also the answer for an empty text, as after the combo has been reset.
char CSecurityList::WantedEligibility() const {
    std::string text;
    GetDlgItemText(IDC_SL_ELIGIBILITY, text);
    if (platform::EqualsNoCase(text, "ELIGIBLE")) return '1';
    if (platform::EqualsNoCase(text, "NOT ELIGIBLE")) return '0';
    return '2';
}

// Both lists start again for the market chosen; the page stays registered once.
void CSecurityList::OnMarketChanged() {
    ClearRows(IDC_SL_PORTFOLIO_LIST);
    auto* market = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_MARKET));
    if (SlMarketActive(kSlMarketCO) && SlMarketActive(0) && market != nullptr) {
        const int chosen = market->GetCurSel() >= 0 ? static_cast<int>(market->GetItemData(market->GetCurSel())) : -1;
        // Reached with -1 when nothing is selected. The market then stays as it was and the page
        // is not initialized again.
        if (chosen != 0 && chosen != kSlMarketCO) return;
        m_nMarket = chosen;
        for (int id : {1044, IDC_SL_ELIGIBILITY})
            if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->ResetContent();
        for (int id : {1040, 1041, 1042, 1043}) SetDlgItemText(id, "");
    } else if (SlMarketActive(kSlMarketCO)) {
        m_nMarket = kSlMarketCO;
    }
    InitPage();
}

void CSecurityList::OnInstrumentChanged() {
    SetDlgItemText(1040, "");
    SetDlgItemText(1041, "");
    // The rows listed belong to the instrument chosen before, so they go, and with them the
    // buttons that act on them.
    ClearRows(IDC_SL_LIST);
    for (int id : {IDC_SL_PRINT, IDC_SL_SELECT_ALL, IDC_SL_CLEAR_ALL, IDC_SL_SET_TO_MW}) Enable(id, false);
    SetStatus("");
}

// ---- search ----

void CSecurityList::OnSearch() {
    SetStatus("");
    ClearRows(IDC_SL_LIST);
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    // Run on each search because the name in the portfolio box may be an exchange's, whose editing
    // buttons must stay off.
    if (IsExchangePortfolio(PortfolioName())) EnableEditing(false);
    Enable(IDC_SL_CLEAR_ALL, false);
    std::string instrument;
    GetDlgItemText(1047, instrument);
    CInquiryWaitCursor wait;
    // With "ALL" the symbol, expiry, strike and option fields are not read; the name, market type
    // and eligibility alone narrow the list.
    if (instrument == kSlAll) SearchByName();
    else SearchByFields();
}

int CSecurityList::MarketTypeCode() const {
    std::string typeText;
    GetDlgItemText(1034, typeText);
    return CAppSession::GetMarketTypeCode(typeText);
}

// The security name's first 25 characters as the database's name prefix; false when empty.
bool CSecurityList::NamePrefix(ldb_security_name_prefix* prefix) const {
    std::string name;
    GetDlgItemText(IDC_SL_NAME, name);
    name = name.substr(0, kSlNameLength);
    SlPut(prefix->cName, sizeof prefix->cName, name);
    // The result chooses the query: callers search by prefix when it is true and by contract key
    // otherwise.
    return !name.empty();
}

void CSecurityList::SearchByName() {
    SetStatus(kSlPleaseWait);
    const int typeCode = MarketTypeCode();
    LdbSecurityList records;
    ldb_security_name_prefix prefix{};
    if (NamePrefix(&prefix)) {
        gApp.m_pDB->GetMultipleSecurity(prefix, records);
    } else {
        // With no name typed, a zeroed contract key is passed instead of a prefix.
        gApp.m_pDB->GetMultipleSecurity(ldb_contract_key{}, records);
    }
    // Outside the normal market only the securities of the first market have rows.
    if (typeCode != 1)
        std::erase_if(records, [](const std::unique_ptr<ldb_security_info>& s) { return s->lToken >= 1001; });
    AddRows(records, typeCode, WantedEligibility());
    FinishSearch();
}

// Builds a contract key from the fields that the chosen kind of instrument uses, then runs one of
// three queries. The instrument code decides which parts are typed and which are fixed, so the key
// has the same form as the stored contracts: -1 for no expiry or strike and "XX" for no series or
// option.
void CSecurityList::SearchByFields() {
    for (int id : {IDC_SL_PRINT, IDC_SL_SELECT_ALL, IDC_SL_CLEAR_ALL, IDC_SL_SET_TO_MW}) Enable(id, false);
    SetStatus(kSlPleaseWait);
    std::string instrument;
    GetDlgItemText(1047, instrument);
    ldb_contract_key key{};
    SlPut(key.cInstrumentName, sizeof key.cInstrumentName, instrument.substr(0, 6));
    const int code = GetSelectedInstrumentType();
    // A disabled field reads as empty, so text left in a field the instrument does not use cannot
    // enter the key. The limit cuts the text to the length given for that part.
    auto text = [this](int id, size_t limit) {
        std::string t;
        if (CWidgetWnd* w = GetDlgItem(id); w != nullptr && w->IsWindowEnabled()) GetDlgItemText(id, t);
        return t.substr(0, limit);
    };
    auto expiry = [&] {
        // Eleven characters hold a date with a four-digit year. An empty field gives -1, the same
        // value as for an instrument without an expiry.
        const std::string date = text(1042, 11);
        return date.empty() ? -1
                            : CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(
                                  nullptr, nullptr, nullptr, date.c_str(), nullptr, nullptr, nullptr, nullptr));
    };
    // Set when an option search has no strike typed. The -1 in the key alone could not tell that
    // from a contract that has no strike.
    bool noStrike = false;
    // Codes 1 to 200 take a symbol and a series; 201 to 999 take a symbol and an expiry; above
    // 1000 the strike and option type are added. For 0, 1000 or a negative code the key keeps just
    // the instrument, with its other parts zero.
    if (code >= 0 && code <= 200 && GetSelectedInstrumentType() != 0) {
        SlPut(key.cSymbol, sizeof key.cSymbol, text(1040, 10));
        SlPut(key.cSeries, sizeof key.cSeries, text(1041, 2));
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        SlPut(key.cOptionType, sizeof key.cOptionType, "XX");
    } else if (code > 200 && code < 1000) {
        SlPut(key.cSymbol, sizeof key.cSymbol, text(1040, 10));
        SlPut(key.cSeries, sizeof key.cSeries, "XX");
        key.lExpiryDate = expiry();
        key.lStrikePrice = -1;
        SlPut(key.cOptionType, sizeof key.cOptionType, "XX");
    } else if (code > 1000) {
        SlPut(key.cSymbol, sizeof key.cSymbol, text(1040, 10));
        SlPut(key.cSeries, sizeof key.cSeries, "XX");
        key.lExpiryDate = expiry();
        const std::string strike = text(1043, 10);
        noStrike = strike.empty();
        // Hundredths rounded to the nearest: 1234.57 is 123457, not 123456.
        key.lStrikePrice = noStrike ? -1 : static_cast<int32_t>(std::llround(std::atof(strike.c_str()) * 100.0));
        const std::string option = text(1044, 2);
        // Two blanks mark an option type left open, which keeps it apart from "XX", the text for
        // contracts without one.
        SlPut(key.cOptionType, sizeof key.cOptionType, option.empty() ? "  " : option);
    }
    const int typeCode = MarketTypeCode();
    LdbSecurityList records;
    int rc = 0;
    ldb_security_name_prefix prefix{};
    // A typed name takes precedence, so noStrike counts only when the name is empty.
    if (NamePrefix(&prefix)) {
        rc = gApp.m_pDB->GetMultipleSecBySelection(prefix, key, records);
    } else if (noStrike) {
        rc = gApp.m_pDB->GetMultipleSecBySelection(key, records, LdbNoStrike{});
    } else {
        rc = gApp.m_pDB->GetMultipleSecBySelection(key, records);
    }
    // A failed query may have added records before it stopped; dropping them makes the search end
    // as "No records found." rather than with part of a list.
    if (rc != 0) records.clear();
    AddRows(records, typeCode, WantedEligibility());
    FinishSearch();
}

// Turns records into rows, at most one for each market type, and hands them to the list in one
// call. It switches the list's redrawing off and leaves it off: FinishSearch must follow to switch
// it on again.
void CSecurityList::AddRows(const std::vector<std::unique_ptr<ldb_security_info>>& records, int marketTypeCode,
                            char eligibility) {
    CListCtrl* list = List(IDC_SL_LIST);
    if (list == nullptr) return;
    list->SendMessage(WM_SETREDRAW, FALSE, 0);
    // A listing reads each symbol's decimals once and writes its rows in one insertion.
    std::unordered_map<std::string, int> decimalsOf;
    // Looks a symbol up once per listing and remembers the result, so 300 option contracts on one
    // symbol ask the session for its precision once.
    auto decimals = [&](const std::string& symbol) {
        auto it = decimalsOf.find(symbol);
        if (it == decimalsOf.end()) it = decimalsOf.emplace(symbol, SlDecimals(symbol)).first;
        return it->second;
    };
    std::vector<CListCtrl::Row> rows;
    std::vector<std::unique_ptr<TOKEN_ITEM_DATA>> items;
    rows.reserve(records.size());
    items.reserve(records.size());
    for (const auto& record : records) {
        const ldb_security_info& s = *record;
        if (s.lToken >= 1 && s.lToken <= 1000) continue;
        for (int i = 0; i < 3; ++i) {
            // A token above 1000 passes whatever the market type is. For other tokens, type 0
            // takes each of the three markets, and 1 to 3 take the one at index type - 1.
            if (!(s.lToken > 1000 || marketTypeCode == 0 || marketTypeCode == i + 1)) continue;
            const char held = s.MarketTypes[i].cEligibility;
            // With '1' wanted, a record holding '0' gives no row. The break below stands outside
            // this test, so a token above 1000 is not tried under the next market either.
            if (eligibility == '2' || eligibility == held) {
                CListCtrl::Row& row = rows.emplace_back();
                // Sized for all nine columns, because SlContractCells guarantees seven and cells 7
                // and 8 are written after it.
                row.texts.resize(9);
                row.texts[0] = kSlMarketLetters[i];
                SlContractCells(row.texts, SlText(s.cInstrumentName, sizeof s.cInstrumentName),
                                SlText(s.cSymbol, sizeof s.cSymbol), SlText(s.cSeries, sizeof s.cSeries), s.lExpiryDate,
                                s.lStrikePrice, SlText(s.cOptionType, sizeof s.cOptionType), decimals);
                row.texts[7] = SlText(s.cSecurityName, sizeof s.cSecurityName);
                // A record with any other character shows an empty cell and is listed only when no
                // eligibility is asked for.
                row.texts[8] = held == '1' ? "ELIGIBLE" : held == '0' ? "NOT ELIGIBLE" : "";
                auto& item = items.emplace_back(std::make_unique<TOKEN_ITEM_DATA>());
                item->lToken = s.lToken;
                item->iMarketIndex = static_cast<int16_t>(i);
                // The address stays valid when the unique_ptr is later moved into m_Items, because
                // the move hands over the pointer and leaves the object in place.
                row.data = reinterpret_cast<DWORD_PTR>(item.get());
            }
            // A contract of the derivatives market has its normal-market row only.
            if (s.lToken > 1000) break;
        }
    }
    // When the list refuses the rows, their data is freed with the local vector and m_Items stays
    // as it was.
    if (list->AppendItems(rows) < 0) return;
    for (auto& item : items) m_Items.push_back(std::move(item));
}

// The second half of a search: it must run after AddRows, also when no record was found, because
// it switches the list's redrawing back on and reports the count.
void CSecurityList::FinishSearch() {
    CListCtrl* list = List(IDC_SL_LIST);
    if (list == nullptr) return;
    const int rows = list->GetItemCount();
    if (rows > 0) {
        // The current row described a row of the former listing, so it is emptied and published
        // before the user can choose from the new one.
        ClearCurrentRow();
        PublishCurrentRow();
        Enable(IDC_SL_PRINT, true);
        Enable(IDC_SL_SELECT_ALL, true);
    }
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    list->Invalidate();
    // Row 0 gets the focus but is not selected, so SelectedRows stays empty and nothing can be
    // sent or moved until the user chooses.
    if (rows > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list->SetFocus();
    if (rows == 0) {
        SetStatus(kSlNoRecords);
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "%ld records found.", static_cast<long>(rows));
        SetStatus(text);
    }
}

// ---- selection and the current row ----

void CSecurityList::OnSelectionChanged(bool click) {
    if (click) SetStatus("");
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        Enable(IDC_SL_CLEAR_ALL, true);
        Enable(IDC_SL_SET_TO_MW, true);
        EnablePortfolioButtons();
        // The topmost selected row becomes the current one, not the row just clicked: with rows 3
        // and 7 selected, it is row 3.
        MakeCurrentRow(List(IDC_SL_LIST), rows.front());
    } else {
        Enable(IDC_SL_CLEAR_ALL, false);
        Enable(IDC_SL_SET_TO_MW, false);
        const std::string name = PortfolioName();
        ldb_portf_info found{};
        // With nothing selected, Move All still makes sense for a stored portfolio that may be
        // edited. Names of one character are left out, as SavePortfolio refuses them.
        if (name.size() > 1 && FindPortfolio(name, &found) && found.cKind != 'E') Enable(IDC_SL_MOVE_ALL, true);
        ClearCurrentRow();
    }
    // Reached by both branches, so the session also learns that nothing is selected any more.
    PublishCurrentRow();
}

std::string CSecurityList::PortfolioName() const {
    std::string name;
    GetDlgItemText(IDC_SL_PORTFOLIO_NAME, name);
    return name.substr(0, 19);
}

// Looks the name up under the page's market. The result record is zeroed first, so a caller sees
// an empty one when this returns false early. The key takes ten characters, so a longer name is
// searched for by its first ten.
bool CSecurityList::FindPortfolio(const std::string& name, ldb_portf_info* found) const {
    *found = ldb_portf_info{};
    if (name.empty() || m_nMarket < 0 || !SessionExists() || gApp.m_pDB == nullptr) return false;
    char key[11] = {};
    SlPut(key, sizeof key, name);
    return gApp.m_pDB->PortfolioExists(key, found, static_cast<int16_t>(m_nMarket)) == 0;
}

bool CSecurityList::IsExchangePortfolio(const std::string& name) const {
    ldb_portf_info found{};
    return FindPortfolio(name, &found) && found.cKind == 'E';
}

void CSecurityList::EnablePortfolioButtons() {
    const std::string name = PortfolioName();
    // With no name, or a single character, the buttons keep the state they had.
    if (name.size() <= 1) return;
    for (int id : kSlPortfolioButtons) Enable(id, true);
    // An exchange's portfolio is shown and sent, never edited.
    if (IsExchangePortfolio(name)) EnableEditing(false);
}

void CSecurityList::EnableEditing(bool on) {
    for (int id : {IDC_SL_MOVE_ALL, IDC_SL_REMOVE, IDC_SL_REMOVE_ALL, IDC_SL_MOVE, IDC_SL_DELETE, IDC_SL_SAVE})
        Enable(id, on);
}

// Reads the row's record and writes it as the text form of the current contract. The token and the
// texts change together, after the record has been read, so m_lCurrentToken also tells
// AppendPortfolioRow whose texts m_CurrentRow holds.
void CSecurityList::MakeCurrentRow(CListCtrl* list, int row) {
    const auto* item = list != nullptr ? reinterpret_cast<const TOKEN_ITEM_DATA*>(list->GetItemData(row)) : nullptr;
    if (item == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    ldb_security_info s{};
    if (gApp.m_pDB->GetSecInfo(item->lToken, &s) != 0) return;  // the previous row stays
    m_lCurrentToken = item->lToken;
    m_nCurrentMarketIndex = item->iMarketIndex;
    CONTRACT_SELECTION c{};
    // Rows count markets from 0 and the utility from 1, so index 0 asks for the letter of type 1.
    SlPut(c.cMarketLetter, sizeof c.cMarketLetter, CUtility::GetMarketTypeLetter(item->iMarketIndex + 1));
    // The copies take the destination's width, so the record's fields must be at least as wide as
    // those of the selection.
    std::memcpy(c.cInstrumentName, s.cInstrumentName, sizeof c.cInstrumentName);
    std::memcpy(c.cSymbol, s.cSymbol, sizeof c.cSymbol);
    std::memcpy(c.cSeries, s.cSeries, sizeof c.cSeries);
    // A missing expiry travels as "-1", not as the empty text shown in the list;
    // AppendPortfolioRow turns it back into an empty cell.
    SlPut(c.cExpiryDate, sizeof c.cExpiryDate, s.lExpiryDate == -1 ? "-1" : SlExpiryText(s.lExpiryDate));
    const std::string instrument = SlText(s.cInstrumentName, sizeof s.cInstrumentName);
    // A future's stored value is written as it is, so -1 becomes "-1", while an option's 123450 is
    // formatted as a price, 1234.50 with two decimals.
    SlPut(c.cStrikePrice, sizeof c.cStrikePrice,
          SlIsFutures(instrument) ? std::to_string(s.lStrikePrice)
                                  : SlStrikeText(s.lStrikePrice, SlText(s.cSymbol, sizeof s.cSymbol)));
    std::memcpy(c.cOptionType, s.cOptionType, sizeof c.cOptionType);
    m_CurrentRow = c;
}

// Changes the page's members alone. Where the rest of the session must see it, PublishCurrentRow
// has to be called afterwards.
void CSecurityList::ClearCurrentRow() {
    m_CurrentRow = CONTRACT_SELECTION{};
    m_lCurrentToken = 0;
    m_nCurrentMarketIndex = 0;
}

void CSecurityList::PublishCurrentRow() {
    if (SessionExists()) gApp.m_Utility.SetSelectedContract(m_CurrentRow);
}

void CSecurityList::OnSelectAll() {
    CListCtrl* list = List(IDC_SL_LIST);
    if (list == nullptr) return;
    if (list->GetItemCount() == 0) {
        Enable(IDC_SL_CLEAR_ALL, false);
        for (int id : kSlPortfolioButtons) Enable(id, false);
        const std::string name = PortfolioName();
        // Although the list is empty, Move All is enabled again for a name that could be edited;
        // MoveAll itself reports that there is nothing to move.
        if (name.size() > 1 && !IsExchangePortfolio(name)) Enable(IDC_SL_MOVE_ALL, true);
        ClearCurrentRow();
        PublishCurrentRow();
        return;
    }
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    list->SetFocus();
    // Passing false keeps the status line, so the number of records found stays visible after
    // Select All.
    OnSelectionChanged(false);
}

void CSecurityList::OnClearAll() {
    CListCtrl* list = List(IDC_SL_LIST);
    if (list == nullptr) return;
    for (int r : SelectedRows()) list->SetItemState(r, 0, LVIS_SELECTED);
    Enable(IDC_SL_CLEAR_ALL, false);
    Enable(IDC_SL_SET_TO_MW, false);
    // The Clear All button was disabled just above and can no longer take keys, so the focus moves
    // to Select All.
    if (CWidgetWnd* all = GetDlgItem(IDC_SL_SELECT_ALL)) all->SetFocus();
}

// ---- sorting ----

// Ascending by the clicked column, from the rows' own records; a row whose record is gone goes
// after the others, and equal rows keep their order.
int CSecurityList::CompareRows(LPARAM a, LPARAM b, LPARAM page) {
    const auto* x = reinterpret_cast<const TOKEN_ITEM_DATA*>(a);
    const auto* y = reinterpret_cast<const TOKEN_ITEM_DATA*>(b);
    const auto* self = reinterpret_cast<const CSecurityList*>(page);
    // Zero, for equal, when the rows cannot be compared, so the sort leaves them in their order
    // instead of failing.
    if (x == nullptr || y == nullptr || self == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return 0;
    ldb_security_info p{}, q{};
    const bool hasP = gApp.m_pDB->GetSecurityByToken(x->lToken, &p) == 0;
    const bool hasQ = gApp.m_pDB->GetSecurityByToken(y->lToken, &q) == 0;
    // Two missing records are equal, and a missing one is greater than one found. Each pair thus
    // gets opposite answers when swapped, as a sort requires.
    if (!hasP || !hasQ) return hasP == hasQ ? 0 : (hasP ? -1 : 1);
    // Compares instead of subtracting, because a difference of two values may not fit the int
    // returned: 2,000,000,000 less -1,000,000,000 is beyond it.
    auto number = [](int64_t m, int64_t n) { return m < n ? -1 : m > n ? 1 : 0; };
    auto text = [](const char* m, size_t ms, const char* n, size_t ns) { return SlCompareNoCase(SlText(m, ms), SlText(n, ns)); };
    switch (self->m_nSortColumn) {
    case 0:
        return SlCompareNoCase(CUtility::GetMarketTypeLetter(x->iMarketIndex + 1),
                               CUtility::GetMarketTypeLetter(y->iMarketIndex + 1));
    case 1: return text(p.cInstrumentName, sizeof p.cInstrumentName, q.cInstrumentName, sizeof q.cInstrumentName);
    case 2: return text(p.cSymbol, sizeof p.cSymbol, q.cSymbol, sizeof q.cSymbol);
    case 3: return text(p.cSeries, sizeof p.cSeries, q.cSeries, sizeof q.cSeries);
    // No expiry sorts as 0, ahead of the dated contracts.
    case 4: return number(p.lExpiryDate == -1 ? 0 : p.lExpiryDate, q.lExpiryDate == -1 ? 0 : q.lExpiryDate);
    case 5: {
        // A future without a strike sorts as 0. Another instrument's -1 stays -1 and so comes
        // before it.
        auto strike = [](const ldb_security_info& s) {
            return s.lStrikePrice == -1 && SlIsFutures(SlText(s.cInstrumentName, sizeof s.cInstrumentName))
                       ? 0
                       : s.lStrikePrice;
        };
        return number(strike(p), strike(q));
    }
    case 6: return text(p.cOptionType, sizeof p.cOptionType, q.cOptionType, sizeof q.cOptionType);
    case 7: return text(p.cSecurityName, sizeof p.cSecurityName, q.cSecurityName, sizeof q.cSecurityName);
    default: return 0;
    }
}

void CSecurityList::SortList(int listId, int column) {
    CListCtrl* list = List(listId);
    if (list == nullptr) return;
    CInquiryWaitCursor wait;
    // Set before sorting, since the static CompareRows reads the column from the page passed to
    // it.
    m_nSortColumn = column;
    list->SortItems(&CSecurityList::CompareRows, reinterpret_cast<LPARAM>(this));
}

// ---- to the market watch ----

void CSecurityList::OnSetToMarketWatch() {
    SetStatus("");
    if (SelectedRows().empty()) {
        SetStatus(kSlNoneSelected);
        return;
    }
    // The message tells the watch where to add, not which securities. It is posted, so this
    // returns before the watch has acted; without a visible watch nothing happens.
    if (const HWND watch = FirstVisibleMarketWatch()) ::PostMessage(watch, WM_ADD_SECURITIES_TO_MW, kMwAddAfterLastRow, 0);
}

// Rows a market watch sends go to the top of the list, in its order.
void CSecurityList::AddRowsFromWatch(LPARAM rows) {
    const auto* from = reinterpret_cast<const std::vector<MWPORTFDATA>*>(rows);
    CListCtrl* list = List(IDC_SL_LIST);
    if (from == nullptr || list == nullptr) return;
    // Moves on from the row actually inserted, which keeps the sender's order above the rows
    // already listed. A refused row does not advance it, so no gap is left.
    int at = 0;
    for (const MWPORTFDATA& r : *from) {
        const std::string instrument = SlText(r.cInstrumentName, sizeof r.cInstrumentName);
        const std::string symbol = SlText(r.cSymbol, sizeof r.cSymbol);
        const std::string series = SlText(r.cSeries, sizeof r.cSeries);
        const std::string option = SlText(r.cOptionType, sizeof r.cOptionType);
        const std::string letter = SlText(r.cMarket, sizeof r.cMarket);
        const int row = list->InsertItem(at, letter);
        if (row < 0) continue;
        SlRowTexts(list, row, instrument, symbol, series, r.lExpiryDate, r.lStrikePrice, option,
                   SlText(r.cSecurityName, sizeof r.cSecurityName));
        auto item = std::make_unique<TOKEN_ITEM_DATA>();
        item->lToken = r.lToken;
        // The rows keep the market type less one, the form to which MakeCurrentRow and
        // SavePortfolio add one again.
        item->iMarketIndex = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(letter) - 1);
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(item.get()));
        m_Items.push_back(std::move(item));
        at = row + 1;
    }
    Enable(IDC_SL_SELECT_ALL, true);
}

// ---- printing ----

void CSecurityList::PrintList(int listId) {
    CPrintView& view = CPrintView::Get();
    // There is one shared print view, and replacing its lines now would change a report that is
    // still printing.
    if (view.IsPrinting()) return;
    CListCtrl* list = List(listId);
    if (list == nullptr || list->GetItemCount() == 0) {
        SetStatus(kSlNothingToPrint);
        return;
    }
    CInquiryWaitCursor wait;
    const bool securities = listId == IDC_SL_LIST;
    view.m_Lines.clear();
    if (securities) {
        view.m_Lines.push_back(" Security List Print Info");
    } else {
        std::string name;
        GetDlgItemText(IDC_SL_PORTFOLIO_NAME, name);
        view.m_Lines.push_back(" Portfolio List Print Info" + std::string(16, ' ') + "     PORTFOLIO : " + name);
    }
    view.m_Lines.push_back("End of Report");
    // These widths equal the lengths of the heading texts below, blanks included, so a change to
    // one needs the other. The last column is not padded: the name starts after 81 characters and
    // the portfolio's option type after 97.
    static constexpr size_t kSecurityWidths[] = {6, 12, 16, 8, 17, 14, 8};
    static constexpr size_t kPortfolioWidths[] = {10, 16, 20, 12, 21, 18};
    if (securities)
        view.m_Lines.push_back(std::string("Mkt   ") + "Instr       " + "Symbol          " + "Ser     " +
                               "Exp Date         " + "Str Price     " + "Opt     " + "Security Name     ");
    else
        view.m_Lines.push_back(std::string("Mkt       ") + "Instr           " + "Symbol              " +
                               "Ser         " + "Exp Date             " + "Str Price         " + "Opt    ");
    for (int row = 0; row < list->GetItemCount(); ++row) {
        std::string line;
        if (securities) {
            for (size_t c = 0; c < std::size(kSecurityWidths); ++c)
                line += SlPadded(list->GetItemText(row, static_cast<int>(c)), kSecurityWidths[c]);
            line += list->GetItemText(row, 7);
        } else {
            for (size_t c = 0; c < std::size(kPortfolioWidths); ++c)
                line += SlPadded(list->GetItemText(row, static_cast<int>(c)), kPortfolioWidths[c]);
            line += list->GetItemText(row, 6);
        }
        view.m_Lines.push_back(line);
    }
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}

// ---- to the portfolio list ----

void CSecurityList::AppendPortfolioRow(const TOKEN_ITEM_DATA& item) {
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    if (portfolio == nullptr) return;
    for (int r = 0; r < portfolio->GetItemCount(); ++r) {
        const auto* held = reinterpret_cast<const TOKEN_ITEM_DATA*>(portfolio->GetItemData(r));
        // The same token in the same market is added once; the same token in another market makes
        // a row of its own.
        if (held != nullptr && held->lToken == item.lToken && held->iMarketIndex == item.iMarketIndex) return;
    }
    CListCtrl* securities = List(IDC_SL_LIST);
    for (int r = 0; securities != nullptr && r < securities->GetItemCount(); ++r)
        if (reinterpret_cast<const TOKEN_ITEM_DATA*>(securities->GetItemData(r)) == &item) MakeCurrentRow(securities, r);
    // MakeCurrentRow leaves the token alone when it fails, so a different token here shows that
    // the texts in m_CurrentRow belong to another security.
    if (m_lCurrentToken != item.lToken) return;  // no record: nothing to show
    const CONTRACT_SELECTION& c = m_CurrentRow;
    const std::string instrument = SlText(c.cInstrumentName, sizeof c.cInstrumentName);
    const std::string series = SlText(c.cSeries, sizeof c.cSeries);
    const std::string expiry = SlText(c.cExpiryDate, sizeof c.cExpiryDate);
    const std::string strike = SlText(c.cStrikePrice, sizeof c.cStrikePrice);
    const std::string option = SlText(c.cOptionType, sizeof c.cOptionType);
    const int row = portfolio->InsertItem(portfolio->GetItemCount(), SlText(c.cMarketLetter, sizeof c.cMarketLetter));
    if (row < 0) return;
    portfolio->SetItemText(row, 1, instrument);
    portfolio->SetItemText(row, 2, SlText(c.cSymbol, sizeof c.cSymbol));
    portfolio->SetItemText(row, 3, series == "XX" ? "" : series);
    portfolio->SetItemText(row, 4, expiry == "-1" ? "" : expiry);
    portfolio->SetItemText(row, 5, strike == "-1" || SlIsFutures(instrument) ? "" : strike);
    portfolio->SetItemText(row, 6, option == "XX" ? "" : option);
    // The portfolio row gets its own copy, because a new search frees the data of the securities
    // list while this row stays.
    auto copy = std::make_unique<TOKEN_ITEM_DATA>(item);
    portfolio->SetItemData(row, reinterpret_cast<DWORD_PTR>(copy.get()));
    m_Items.push_back(std::move(copy));
}

void CSecurityList::MoveSelected() {
    CInquiryWaitCursor wait;
    Enable(IDC_SL_REMOVE_ALL, true);
    // Resets the current token to 0, so a row read earlier cannot stand in for one whose record
    // cannot be read now.
    ClearCurrentRow();
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        SetStatus(kSlNothingToMove);
        return;
    }
    CListCtrl* list = List(IDC_SL_LIST);
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    // Redrawing is held back while rows are added one by one; each way out from here on has to
    // switch it on again.
    if (portfolio != nullptr) portfolio->SendMessage(WM_SETREDRAW, FALSE, 0);
    for (int r : rows)
        if (const auto* item = reinterpret_cast<const TOKEN_ITEM_DATA*>(list->GetItemData(r))) AppendPortfolioRow(*item);
    if (portfolio != nullptr) portfolio->SendMessage(WM_SETREDRAW, TRUE, 0);
}

// ---- the drag ----

void CSecurityList::OnBeginDrag() {
    CListCtrl* list = List(IDC_SL_LIST);
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    if (list == nullptr) return;
    m_DropTarget.SetKindMask(kSlDropKind);
    m_DropTarget.SetTargetWindow(portfolio);
    list->SetFocus();

    CImageList image;
    BeginRowsDragImage(image, *list, SelectedRows());

    // Lowered before the drag so that an earlier drop is not taken for this one. DoDragDrop does
    // not return until the drag is over, and the flag is read after that.
    m_DropTarget.m_bDroppedInside = false;
    COleDataSource source;
    source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(kSlDragKind));
    CZPOleDropSource feedback;
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &feedback);
    CImageList::EndDrag();

    // Onto the portfolio list: a Move, when Move is allowed now.
    const bool onPortfolio = m_DropTarget.m_bDroppedInside;
    m_DropTarget.m_bDroppedInside = false;
    // The drop obeys the Move button: while it is disabled, as for an exchange's portfolio,
    // dropped rows are ignored.
    if (onPortfolio && GetDlgItem(IDC_SL_MOVE) != nullptr && GetDlgItem(IDC_SL_MOVE)->IsWindowEnabled()) MoveSelected();
}

// ---- the portfolio half ----

void CSecurityList::DeleteRow(int listId, int row) {
    CListCtrl* list = List(listId);
    // Also takes the -1 that GetNextItem gives when no selected row is left, and then does
    // nothing.
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return;
    // Read before the row goes, as its number means another row afterwards. The data is freed
    // last, when no row refers to it.
    const auto* item = reinterpret_cast<const TOKEN_ITEM_DATA*>(list->GetItemData(row));
    list->DeleteItem(row);
    std::erase_if(m_Items, [&](const std::unique_ptr<TOKEN_ITEM_DATA>& held) { return held.get() == item; });
}

void CSecurityList::FillPortfolioCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_PORTFOLIO_NAME));
    if (combo == nullptr) return;
    combo->ResetContent();
    // The combo has been emptied by now, so a page without a market or database shows no names.
    if (m_nMarket < 0 || !SessionExists() || gApp.m_pDB == nullptr) return;
    LdbPortfolioList names;
    gApp.m_pDB->ReadPortfolioList(static_cast<int16_t>(m_nMarket), names);
    for (const auto& n : names) combo->AddString(SlText(n->cPortfolioName, sizeof n->cPortfolioName));
    if (names.empty()) return;
    combo->SetCurSel(0);
    for (const auto& n : names) {
        const std::string name = SlText(n->cPortfolioName, sizeof n->cPortfolioName);
        ldb_portf_info found{};
        if (!FindPortfolio(name, &found)) return;
        // Loads the first portfolio that qualifies: on market 1 the first name does, on another
        // market the first one of the exchange. A name that cannot be found ends the search.
        if (found.cKind == 'E' || m_nMarket == kSlMarketCO) {
            LoadPortfolio(name);
            Enable(IDC_SL_PORTFOLIO_PRINT, true);
            Enable(IDC_SL_PORTFOLIO_TO_MW, true);
            return;
        }
    }
}

void CSecurityList::LoadPortfolio(const std::string& name) {
    CListCtrl* list = List(IDC_SL_PORTFOLIO_LIST);
    ldb_portf_info found{};
    if (list == nullptr || !FindPortfolio(name, &found)) return;
    list->SendMessage(WM_SETREDRAW, FALSE, 0);
    ClearRows(IDC_SL_PORTFOLIO_LIST);
    // The buttons follow the kind of portfolio shown, so loading a user's portfolio after an
    // exchange's makes editing possible again.
    EnableEditing(found.cKind != 'E');
    char key[11] = {};
    SlPut(key, sizeof key, name);
    LdbSecurityList securities;
    LdbPortfolioList entries;
    gApp.m_pDB->GetMultipleSecByPorf(key, securities, name, entries, static_cast<int16_t>(m_nMarket));
    // The two lists run in parallel: entry i holds the market of security i. The shorter one ends
    // the loop, so neither is read past its end.
    for (size_t i = 0; i < securities.size() && i < entries.size(); ++i) {
        const ldb_security_info& s = *securities[i];
        // A stored market outside 1 to 3 counts as 1, since it is used as an index into the three
        // letters: a 0 would otherwise read the element before the first.
        const int16_t type = entries[i]->iValue >= 1 && entries[i]->iValue <= 3 ? entries[i]->iValue : int16_t{1};
        const int row = list->InsertItem(list->GetItemCount(), kSlMarketLetters[type - 1]);
        if (row < 0) continue;
        SlContractTexts(list, row, SlText(s.cInstrumentName, sizeof s.cInstrumentName), SlText(s.cSymbol, sizeof s.cSymbol),
                        SlText(s.cSeries, sizeof s.cSeries), s.lExpiryDate, s.lStrikePrice,
                        SlText(s.cOptionType, sizeof s.cOptionType));
        auto item = std::make_unique<TOKEN_ITEM_DATA>();
        item->lToken = s.lToken;
        item->iMarketIndex = static_cast<int16_t>(type - 1);
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(item.get()));
        m_Items.push_back(std::move(item));
    }
    // Sorted by symbol while redrawing is still off, so the unsorted rows are not seen. This also
    // sets the sort column the page remembers.
    SortList(IDC_SL_PORTFOLIO_LIST, 2);
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    list->Invalidate();
}

void CSecurityList::OnPortfolioChosen() {
    SetStatus("");
    ClearRows(IDC_SL_PORTFOLIO_LIST);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_PORTFOLIO_NAME));
    if (combo == nullptr || combo->GetCurSel() < 0) return;
    std::string name;
    // Read from the chosen entry, because the edit part of a combo may still show the former name
    // while this notification is handled.
    combo->GetLBText(combo->GetCurSel(), name);
    ldb_portf_info found{};
    if (FindPortfolio(name, &found)) {
        for (int id : kSlPortfolioButtons) Enable(id, true);
        if (found.cKind == 'E') EnableEditing(false);
    }
    LoadPortfolio(name);
}

// A name typed: a new portfolio may be built under it, an existing one is shown.
void CSecurityList::OnPortfolioTyped() {
    ClearRows(IDC_SL_PORTFOLIO_LIST);
    // All buttons go on first, for a name that is new; the lookup below then takes the editing
    // ones back for an exchange's. This runs at each change, so typing "ABC" looks up "A", "AB"
    // and "ABC".
    for (int id : kSlPortfolioButtons) Enable(id, true);
    const std::string name = PortfolioName();
    ldb_portf_info found{};
    if (!FindPortfolio(name, &found)) return;
    if (found.cKind == 'E') EnableEditing(false);
    LoadPortfolio(name);
}

void CSecurityList::CheckPortfolioType() {
    if (IsExchangePortfolio(PortfolioName())) EnableEditing(false);
    SetStatus("");
}

// Takes every row of the list, whatever was selected. The rows are shown selected while they are
// copied and none is selected afterwards.
void CSecurityList::MoveAll() {
    CListCtrl* list = List(IDC_SL_LIST);
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    if (list == nullptr || portfolio == nullptr) return;
    portfolio->SendMessage(WM_SETREDRAW, FALSE, 0);
    CInquiryWaitCursor wait;
    SetStatus(kSlPleaseWait);
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    list->SetFocus();
    if (list->GetItemCount() == 0) {
        SetStatus("No Securities to move");
        // This early return has to switch redrawing on again, or the portfolio list would stay
        // frozen.
        portfolio->SendMessage(WM_SETREDRAW, TRUE, 0);
        return;
    }
    ClearCurrentRow();
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (const auto* item = reinterpret_cast<const TOKEN_ITEM_DATA*>(list->GetItemData(r))) AppendPortfolioRow(*item);
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, LVIS_SELECTED);
    portfolio->SendMessage(WM_SETREDRAW, TRUE, 0);
    SetStatus("");
}

void CSecurityList::RemoveSelected() {
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    if (portfolio == nullptr) return;
    const UINT count = portfolio->GetSelectedCount();
    if (count == 0) {
        SetStatus("No security has been selected");
        return;
    }
    // Each pass searches from the top again, because a deletion moves the later rows up: with rows
    // 2 and 5 selected, the second is row 4 once row 2 is gone.
    for (UINT n = 0; n < count; ++n) DeleteRow(IDC_SL_PORTFOLIO_LIST, portfolio->GetNextItem(-1, LVNI_SELECTED));
}

void CSecurityList::RemoveAll() { ClearRows(IDC_SL_PORTFOLIO_LIST); }

// The rows shown become the portfolio: all its records replaced at once, or none when the store
// fails, so that a failed save keeps the portfolio saved before.
void CSecurityList::SavePortfolio() {
    CListCtrl* portfolio = List(IDC_SL_PORTFOLIO_LIST);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_PORTFOLIO_NAME));
    if (portfolio == nullptr || combo == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    std::string name;
    GetDlgItemText(IDC_SL_PORTFOLIO_NAME, name);
    // The name is cut to ten characters before its trailing blanks are removed, so "MY PORT  " and
    // "MY PORT" are saved under one key and a name of blanks alone ends up empty.
    name = name.substr(0, kSlPortfolioNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (portfolio->GetItemCount() == 0 || name.empty()) {
        SetStatus("No Record has been selected");
        return;
    }
    SetStatus("");
    if (name.size() == 1) {
        SetStatus("Invalid Portfolio Name. Should be more than One Character");
        return;
    }
    ldb_portf_info found{};
    const bool exists = FindPortfolio(name, &found);
    // An exchange's portfolio may not be replaced, even when its name was typed by hand; a user's
    // own may.
    if (exists && found.cKind == 'E') {
        SetStatus("Portfolio already exists");
        return;
    }
    for (int r = 0; r < portfolio->GetItemCount(); ++r) portfolio->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    portfolio->SetFocus();
    std::vector<ldb_portf_info> records;
    for (int r = 0; r < portfolio->GetItemCount(); ++r) {
        const auto* item = reinterpret_cast<const TOKEN_ITEM_DATA*>(portfolio->GetItemData(r));
        if (item == nullptr) continue;
        ldb_portf_info rec{};
        SlPut(rec.cPortfolioName, sizeof rec.cPortfolioName, name);
        // 'U' marks the record as the user's, and the tests for 'E' elsewhere leave it open to
        // editing and deletion.
        rec.cKind = 'U';
        rec.lToken = item->lToken;
        // Stored from 1: market index 0 is written as 1, and LoadPortfolio takes the one off
        // again.
        rec.iValue = static_cast<int16_t>(item->iMarketIndex + 1);
        records.push_back(rec);
    }
    char key[11] = {};
    SlPut(key, sizeof key, name);
    const int rc = gApp.m_pDB->ReplaceUserPortfolio(key, records, static_cast<int16_t>(m_nMarket));
    // Unselected before the result is tested, so the list looks the same after a failed save as
    // after a good one.
    for (int r = 0; r < portfolio->GetItemCount(); ++r) portfolio->SetItemState(r, 0, LVIS_SELECTED);
    if (rc != 0) {
        SetStatus("Portfolio could not be Saved");
        return;
    }
    // Only a name not stored before is added to the combo, which would otherwise list it twice.
    if (!exists) combo->SetCurSel(combo->AddString(name));
    SetStatus("Portfolio has been Saved");
}

void CSecurityList::DeletePortfolio() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SL_PORTFOLIO_NAME));
    if (combo == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    std::string name;
    GetDlgItemText(IDC_SL_PORTFOLIO_NAME, name);
    name = name.substr(0, kSlPortfolioNameLength);
    ldb_portf_info found{};
    if (!FindPortfolio(name, &found)) {
        SetStatus(kSlNoPortfolio);
        ClearRows(IDC_SL_PORTFOLIO_LIST);
        return;
    }
    // Tested here as well as through the disabled button, because the name may have changed since
    // the buttons were last set.
    if (found.cKind == 'E') {
        SetStatus("Cannot delete exchange defined portfolio");
        return;
    }
    if (::MessageBox(GetSafeHwnd(), "Are You Sure!", "Warning", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    char key[11] = {};
    SlPut(key, sizeof key, name);
    // A deletion the database refused is not reported as done.
    if (gApp.m_pDB->DeleteLDBPortfRecord(key, static_cast<int16_t>(m_nMarket)) < 0) {
        SetStatus("Portfolio could not be deleted");
        return;
    }
    // An exact search from the first entry, so that deleting "AB" does not remove "ABC" from the
    // combo. Without a match the result is negative and no entry goes.
    const int entry = combo->FindStringExact(-1, name);
    if (entry >= 0) combo->DeleteString(entry);
    if (combo->GetCount() == 0 || entry >= 0) combo->SetWindowText("");
    SetStatus("Portfolio has been deleted");
    for (int id : kSlPortfolioButtons) Enable(id, false);
    combo->SetFocus();
    ClearRows(IDC_SL_PORTFOLIO_LIST);
}

void CSecurityList::PortfolioToMarketWatch() {
    SetStatus("");
    if (!SessionExists() || gApp.m_pDB == nullptr || m_nMarket < 0) return;
    std::string name;
    GetDlgItemText(IDC_SL_PORTFOLIO_NAME, name);
    char key[11] = {};
    SlPut(key, sizeof key, name);
    LdbPortfolioList records;
    // The records are read just to learn whether the portfolio is stored with at least one
    // security; they are not passed on.
    gApp.m_pDB->GetTotalPortfSecurities(key, records, static_cast<int16_t>(m_nMarket));
    if (name.empty() || records.empty()) {
        SetStatus(kSlNoPortfolio);
        return;
    }
    // The watch adds the rows shown, moved-in rows not yet saved among them.
    if (const HWND watch = FirstVisibleMarketWatch()) ::PostMessage(watch, WM_MW_ADD_PORTFOLIO, kMwAddAfterLastRow, 0);
}

// ---- the exchange's portfolios from the host ----

void CSecurityList::RequestExchangePortfolios() {
    // A request is not repeated while one is under way: a second would save the wait cursor as the
    // one to restore.
    if (m_bPortfolioRequest || !SlMarketActive(kSlMarketCO) || gApp.m_pDB == nullptr) return;
    // Stays 0 unless the database supplies the time of its last update. The host receives it in
    // the body of the request.
    int32_t held = 0;
    gApp.m_pDB->GetPortfUpdateTime(&held, kSlMarketCO);
    uint8_t request[kSlPortfolioRequestLength] = {};
    HOST_MSG_HEADER header{};
    header.cAlphaChar[0] = ' ';
    header.cAlphaChar[1] = ' ';
    header.nTransactionCode = kSlPortfolioRequest;
    header.nMessageLength = static_cast<int16_t>(sizeof request);
    std::memcpy(request, &header, sizeof header);
    // The header is copied in host order and the body is written in wire order, high byte first:
    // 0x01020304 goes out as 01 02 03 04.
    WriteBE32(request + kHostHeaderLength, static_cast<uint32_t>(held));
    if (!gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kSlMarketCO), WM_SEND_TO_HOST, 0, request,
                                     static_cast<WORD>(sizeof request)))
        return;
    // Set only once the request has been posted, so a failed post leaves the page free to ask
    // later. The flag and the saved cursor last until an error, the final answer or the release of
    // the page's rows.
    m_bPortfolioRequest = true;
    m_hSavedCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetStatus("Sending message to Host ");
}

LRESULT CSecurityList::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // wParam packs two values: the high word is the message length and the low byte the market.
    // 0x012C0001 is 300 bytes from market 1.
    const size_t length = HIWORD(wParam);
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && length >= kHostHeaderLength &&
        (wParam & 0xFF) == kSlMarketCO) {
        const auto* msg = static_cast<const uint8_t*>(data);
        HOST_MSG_HEADER header{};
        // Copied into a local header rather than read through a cast, so the message's alignment
        // does not matter. The length test above guarantees that many bytes.
        std::memcpy(&header, msg, sizeof header);
        if (header.nTransactionCode == kSlPortfolioAnswer) {
            if (header.nErrorCode != 0) {
                char text[96];
                std::snprintf(text, sizeof text, "%s - Error Code %d", "Could Not Download Exchange defined portfolios",
                              static_cast<int>(header.nErrorCode));
                SetStatus(text);
                ReleaseCapture();
                // An error ends the request at once, without waiting for a final message, and the
                // saved cursor comes back.
                m_bPortfolioRequest = false;
                if (m_hSavedCursor != nullptr) SetCursor(m_hSavedCursor);
            } else {
                StorePortfolioAnswer(msg, length);
            }
            // The flag is still up while more answers are due, so the combo is filled again once,
            // when the download has ended or failed.
            if (!m_bPortfolioRequest) FillPortfolioCombo();
        }
    }
    // Reached on every path, also for another market or another message code, so that the message
    // is released whatever was done with it.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

// The records are read only as far as the message's received bytes go, whatever its count says.
void CSecurityList::StorePortfolioAnswer(const uint8_t* msg, size_t length) {
    if (length < kSlPortfolioRecordsAt || gApp.m_pDB == nullptr) return;
    SetStatus("Downloading  Exchange defined portfolios");
    const auto count = static_cast<int16_t>(ReadBE16(msg + kHostHeaderLength));
    // 'N' marks the final answer. Any other value leaves the request open, with the flag and the
    // wait cursor in place for the next message.
    const bool last = msg[kHostHeaderLength + 2] == 'N';
    // The count is passed along with the bytes actually received after the fixed part: a message
    // of 244 bytes offers 200 for records.
    const int rc = gApp.m_pDB->OnPortfResponce(count, msg + kSlPortfolioRecordsAt, length - kSlPortfolioRecordsAt,
                                               kSlMarketCO);
    // Remembered across messages: when the second of three answers cannot be stored, the whole
    // download counts as failed, even if the third is stored.
    if (rc != 0) m_bPortfolioStoreFailed = true;
    if (!last) return;
    ReleaseCapture();
    SetStatus(m_bPortfolioStoreFailed ? "Could Not Download Exchange defined portfolios" : " ");
    m_bPortfolioRequest = false;
    // A download not stored whole is asked for again at the next opening.
    if (!m_bPortfolioStoreFailed) gApp.m_MarketSession[kSlMarketCO].m_cSystemChar = 'N';
    // Reset after the outcome has been reported and used, so that the next download starts without
    // this one's failure.
    m_bPortfolioStoreFailed = false;
    if (m_hSavedCursor != nullptr) SetCursor(m_hSavedCursor);
}
