// The activity log inquiry window: creation, showing it, the filter bar, Enter, the host's
// answers, paging, keys, Escape, the order request and the frame.
#include "orderstatus/activityloginq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "core/ctrlnotify.h"
#include "core/systime.h"
#include "core/utility.h"
#include "core/wire.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

// Resource string shown by SetupInstrument when the market of the selected instrument has no
// active session.
constexpr UINT kAlqStrLogInMarket = 65121;
// Private message carrying a status text: WindowProc reads its lParam as a pointer to a
// NUL-terminated string and ignores a null one.
constexpr UINT kAlqStatusText = WM_USER + 231;
constexpr int kAlqNumericIdBase = 37000;
constexpr int kAlqFontEntry = 8;
// Caption and entry rows of the common header, unscaled pixels. PlaceFilterBar derives the second
// row from the first: its captions start at 57 + 2 * 13 = 83 and its entries at 83 + 16 + 1 = 100.
constexpr int kAlqFieldTop = 57, kAlqFieldHeight = 13, kAlqCaptionTop = 30, kAlqCaptionHeight = 16;
constexpr int kAlqStatusHeight = 16;
constexpr const char* kAlqTextInvalidInstrument = "Invalid Instrument";
constexpr const char* kAlqTextInvalidContract = "Not a valid contract";

const char* const kAlqCaptions[5] = {"TM", " Branch", "Dealer", "For", "Pos"};

// The length is bounded by the field size, so a field filled to its last byte without a NUL is
// still read within its bounds.
std::string AlqText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Copies text into a fixed field, zeroing all of it first so that no bytes of a longer earlier
// text remain. At most N - 1 characters are taken, fewer if limit is smaller, which keeps the last
// byte a NUL. An 11-character text put into an 11-byte field loses its last character.
template <size_t N>
void AlqPut(char (&to)[N], const std::string& text, size_t limit = N - 1) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min({text.size(), N - 1, limit}));
}

// Without a session there is no gApp scale to read, so the layout falls back to unscaled pixels.
float AlqXFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
float AlqYFactor() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }
// Truncates towards zero: a width of 35 at a factor of 1.28 gives 44.8 and becomes 44.
int AlqScaled(int v, float x) { return static_cast<int>(static_cast<float>(v) * x); }

// Tells the codes OnNotify may treat as keys of a control from other notices; those outside this
// set go to the base class even while results are shown.
bool AlqIsControlCode(UINT code) { return code <= 0xFF || code == 513; }

// The application clock's time and date now, at the exchange's wall clock.
std::string AlqClock(const char* format) {
    const int64_t now = SessionExists() ? gApp.m_Clock.ComputeExchangeTime() : static_cast<int64_t>(std::time(nullptr));
    // The zone offset is added by hand and the sum is then broken down with gmtime_r, so the PC's
    // own time zone has no influence on the text. Using localtime here would apply a second
    // offset.
    const time_t wall = static_cast<time_t>(now + kExchangeZoneOffset);
    struct tm tmv {};
    gmtime_r(&wall, &tmv);
    char text[32] = {};
    FormatTimeInCLocale(text, sizeof text, format, &tmv);
    return text;
}

}  // namespace

// ---- class ----

void CActivityLogInq::Register() {
    // The factory creates the window by this name; the lambda hands it back as the CMDIChildView
    // base pointer the factory works with.
    CAppFactory::RegisterViewClass("CActivityLogInq", [] { return static_cast<CMDIChildView*>(new CActivityLogInq()); });
}

CActivityLogInq::CActivityLogInq()
    : CComInquiryWnd(WT_ACTIVITY_LOG_INQUIRY, kAlqFieldCount, kAlqLabelCount - kAlqFieldCount) {}

CActivityLogInq::~CActivityLogInq() {
    m_pLog.reset();
    for (auto& g : m_Grids) g.reset();
}

// A grid's id is also its index in m_Grids. The result is null for an id out of range and for a
// grid that CreateGrids has not made yet, so callers that may run early test it.
CGridCtrl* CActivityLogInq::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

void CActivityLogInq::DeleteActivityHelper() { m_pLog.reset(); }

// The width CreateGrids settled on after scaling and fitting the title, not the raw table value.
// OnGridNotify uses it to bring back a hidden column; an unknown column gives 0.
int CActivityLogInq::DefaultWidth(int column) const {
    return column >= 0 && column < kAlqColumns ? m_Widths[static_cast<size_t>(column)] : 0;
}

// ---- creation ----

int CActivityLogInq::OnCreate(CREATESTRUCT* cs) {
    if (CComInquiryWnd::OnCreate(cs) == -1) return -1;
    // The base window must exist before its children. A failure of the base or of the grids
    // returns -1, which makes the creation of the window fail.
    CreateFilterBar();
    if (!CreateGrids()) return -1;
    CreateLabel("", WS_CHILD | SS_CENTER | SS_NOPREFIX, RECT{}, this, kAlqFontEntry, m_Colours.c[1], m_Colours.c[0],
                kAlqLabelCount - 1);
    // The window starts in entry mode, where the filter is visible and the grids are not;
    // EnterResults reverses this.
    ShowGrids(false);
    return 0;
}

void CActivityLogInq::CreateFilterBar() {
    // One entry of the filter bar: input mode, greatest text length and edit style, in the order
    // member, branch, dealer, for, position. The array index is added to kAlqMemberField and
    // kAlqFirstFilterLabel, so the order here must match those ids and kAlqCaptions.
    struct FIELD {
        int mode;
        int limit;
        DWORD style;
    };
    const FIELD fields[5] = {
        {GEM_ALNUM, 5, ES_UPPERCASE}, {GEM_DIGITS, 3, 0}, {GEM_DIGITS, 5, 0},
        {GEM_ITEMLIST, 10, ES_UPPERCASE | ES_READONLY}, {GEM_ITEMLIST, 0, ES_READONLY},
    };
    // The member's caption centred, the others from the left.
    for (int i = 0; i < 5; ++i)
        CreateFilterField(kAlqMemberField + i, fields[i].mode, fields[i].limit, fields[i].style, kAlqCaptions[i],
                          kAlqFirstFilterLabel + i, i == 0 ? SS_CENTER : 0);
    // Member, branch and dealer start disabled. InitUserIdFieldsCM or InitUserIdFieldsCO sets them
    // up once the market is known, from SetupInstrument or OnSelectionChange.
    for (int i = kAlqMemberField; i <= kAlqDealerField; ++i) EnableEntry(i, false);
    ResetForList();
    ClearEditItems(kAlqPositionField);
    AddEditItem(kAlqPositionField, "ALL", 0);
    AddEditItem(kAlqPositionField, "CLOSE", 1);
    AddEditItem(kAlqPositionField, "OPEN", 2);
    SelectEditItem(kAlqPositionField, "ALL", 1, 0);
}

// Rebuilds the "For" list from nothing and selects "ALL". OnSelectionChange calls it on a change
// of instrument, so a choice made for the previous instrument does not carry over.
void CActivityLogInq::ResetForList() {
    ClearEditItems(kAlqForField);
    int n = 0;
    for (const char* item : {"ALL", "CLIENT A/C", "ALL CLIENTS", "PRO"}) AddEditItem(kAlqForField, item, n++);
    SetEditListWrap(kAlqForField, 1);
    SelectEditItem(kAlqForField, "ALL", 1, 0);
}

// Makes the one-row header grid and the four-row data grid, one row for each activity of a page.
// Both get a dummy 10 by 10 rectangle, since OnSize gives them their real place. Returns false if
// either has no window, and OnCreate then fails.
bool CActivityLogInq::CreateGrids() {
    const float x = AlqXFactor();
    CreateGridFont(m_GridFont);
    m_Grids[kAlqHeaderGrid] = CreateWindowGrid(this, kAlqHeaderGrid, RECT{0, 0, 10, 10}, 0x40010000, 1,
                                               kAlqHeaderColumns, 0x1, &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
    m_Grids[kAlqDataGrid] = CreateWindowGrid(this, kAlqDataGrid, RECT{0, 0, 10, 10}, 0x40010000, 4, kAlqColumns,
                                             0x101062F | GO_SCROLLING, &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
    if (Grid(kAlqHeaderGrid)->GetSafeHwnd() == nullptr || Grid(kAlqDataGrid)->GetSafeHwnd() == nullptr) return false;
    const char* headerTitles[kAlqHeaderColumns] = {"Market Type", "Instrument", "Symbol", "Series", "Expiry Date",
                                                   "Strike Price", "Option Type", "", "Time", "Date"};
    // The caption before the time is right-aligned in its column: 110 keeps the time and date
    // inside the window at the smallest screen.
    const int headerWidths[kAlqHeaderColumns] = {20, 70, 100, 25, 80, 80, 40, 110, 80, 80};
    CGridCtrl* header = Grid(kAlqHeaderGrid);
    header->ShowHeader(0);
    for (int c = 0; c < kAlqHeaderColumns; ++c) {
        header->SetColumnTitle(c, headerTitles[c]);
        header->SetColumnWidth(c, AlqScaled(headerWidths[c], x), 1);
        header->SetItemAlign(0, c, 0);
    }
    const char* titles[kAlqColumns] = {"User id", "Order Number", "Pro/Cli", "Buy/Sell", "O/C", "", "Participant",
                                       "Quantity", "Price", "Duration/Trade No", "GTD", "DQ", "Sp. Terms",
                                       "Min Fill", "Trg Price", "Activity Ind.", "Activity Time", "Order Type"};
    const int widths[kAlqColumns] = {35, 120, 20, 20, 20, 20, 45, 50, 60, 50, 40, 35, 35, 45, 50, 40, 50, 50};
    CGridCtrl* data = Grid(kAlqDataGrid);
    for (int c = 0; c < kAlqColumns; ++c) {
        // Column 5 has an empty entry in the table because its title comes from the string
        // resources.
        const std::string title = c == 5 ? ::LoadString(65270) : std::string(titles[c]);
        // No column narrower than its title: "Buy/Sell" showed as "uy/Se". The grid scrolls
        // sideways where the screen is too narrow for them all.
        const int scaled = c == 1 ? 120 : AlqScaled(widths[c], x);
        // The order number column is a fixed 120 and the others scale; then the title sets a lower
        // bound. A width of 20 at factor 1 with a title measuring 48 gives max(20, 48 + 6) = 54.
        // The result is kept in m_Widths so that DefaultWidth can restore it after the column was
        // hidden.
        m_Widths[static_cast<size_t>(c)] = std::max(scaled, data->HeaderTitleWidth(title) + 6);
        data->SetColumnTitle(c, title);
        data->SetColumnWidth(c, m_Widths[static_cast<size_t>(c)], 1);
        // User id, order number, quantity, price, disclosed quantity, minimum fill and trigger
        // price get the alignment for numbers, the other columns that for text. A new column
        // shifts these indexes as well as the two tables above.
        const bool numeric = c == 0 || c == 1 || c == 7 || c == 8 || c == 11 || c == 13 || c == 14;
        for (int r = 0; r < 4; ++r) data->SetItemAlign(r, c, numeric ? 2 : 1);
    }
    // These switches turn on the notices OnGridNotify handles: title tooltips, column hiding, keys
    // and both mouse buttons.
    data->SetNotifyToolTip(1);
    data->SetNotifyColumnMenu(1);
    data->SetNotifyKeyDown(1);
    data->SetNotifyRButtonDown(1);
    data->SetNotifyLButtonDown(1);
    // Must come after both grids exist, as it skips a missing grid; it also sets the selection and
    // grid line colours that CreateWindowGrid was not given.
    OnColoursChanged();
    return true;
}

void CActivityLogInq::OnSize(UINT type, int cx, int cy) {
    CComInquiryWnd::OnSize(type, cx, cy);
    if (CWidgetWnd* status = GetLabel(IL_STATUS))
        status->MoveWindow(0, std::max(cy - kAlqStatusHeight, 0), cx, kAlqStatusHeight);
    // A size can be set before CreateGrids has run; then the base layout and the status line are
    // all there is to place.
    if (Grid(kAlqHeaderGrid) == nullptr) return;
    Grid(kAlqHeaderGrid)->MoveWindow(2, 2, std::max(cx - 4, 1), 17);
    // The data grid takes what lies between the header grid and the status line: a client height
    // of 145 leaves 145 - 22 - 16 = 107. The lower bound of 1 keeps a very small window from
    // producing a negative size.
    Grid(kAlqDataGrid)->MoveWindow(2, 22, std::max(cx - 4, 1), std::max(cy - 22 - kAlqStatusHeight, 1));
    PlaceFilterBar();
}

// Places the second filter row by reading where the first five header fields stand now, so it has
// to run again whenever they move. OnSize calls it, and OpenView calls OnSize after moving them.
void CActivityLogInq::PlaceFilterBar() {
    const float x = AlqXFactor();
    // Under each of the first five header fields its caption, one header row lower, then the field.
    for (int i = 0; i < 5; ++i) {
        RECT r{};
        if (CWidgetWnd* header = GetControl(i)) {
            header->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        // A narrow header field above does not squeeze the entry below it: the width is at least
        // 60 scaled pixels. A missing header field leaves an empty rectangle, which puts the entry
        // at the left edge with that width.
        const int width = std::max<int>(r.right - r.left, AlqScaled(60, x));
        const int top = kAlqFieldTop + 2 * kAlqFieldHeight;
        if (CWidgetWnd* label = GetLabel(kAlqFirstFilterLabel + i)) label->MoveWindow(r.left, top, width, kAlqCaptionHeight);
        if (CWidgetWnd* field = GetControl(kAlqMemberField + i))
            field->MoveWindow(r.left, top + kAlqCaptionHeight + 1, width, kAlqFieldHeight);
    }
}

// ---- showing the window ----

BOOL CActivityLogInq::OpenView(WPARAM wParam, LPARAM lParam) {
    // Without a session there are no markets, fonts or selected contract to set up, so the common
    // header alone is opened.
    if (!SessionExists()) return CComInquiryWnd::OpenView(INQ_ACTIVITY_LOG, lParam);
    (void)wParam;
    ShowGrids(false);
    // Drops the previous inquiry before anything is shown. OnAnswer then finds no helper and
    // discards an answer that still arrives for it.
    DeleteActivityHelper();
    m_nPageState = 0;
    // 1. The common header of kind 7: its lists and the selected contract.
    const BOOL shown = CComInquiryWnd::OpenView(INQ_ACTIVITY_LOG, lParam);
    if (!shown) return shown;
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText("Activity Log Inquiry");
    // 2. Entry mode; no auction number here.
    m_bEntryMode = 1;
    ShowEntry(IC_AUCTION, false);
    ShowCaption(IC_AUCTION, false);
    SetEntryState(IC_AUCTION, "", false);
    const float x = AlqXFactor();
    const int xs[8] = {70, 160, 290, 350, 450, 540, 590, 740};
    // Spreads the header's columns over the wide window, caption and entry at the same left edge.
    // Column 1 is the exception: its caption goes to 70 and its entry to 170, both scaled. Widths
    // are kept as the base class made them.
    for (int i = 1; i <= 8; ++i) {
        for (CWidgetWnd* w : {GetLabel(i), GetControl(i)}) {
            if (w == nullptr) continue;
            RECT r{};
            w->GetWindowRect(&r);
            const bool label = w == GetLabel(i);
            const int left = AlqScaled(i == 1 && !label ? 170 : xs[i - 1], x);
            w->MoveWindow(left, label ? kAlqCaptionTop : kAlqFieldTop, std::max<int>(r.right - r.left, 1),
                          label ? kAlqCaptionHeight : kAlqFieldHeight);
        }
    }
    // The header fields have just moved without any change of the window's size, so the layout is
    // run by hand; otherwise PlaceFilterBar's row would stay under their old positions.
    RECT client{};
    GetClientRect(&client);
    OnSize(0, client.right - client.left, client.bottom - client.top);
    // 3.
    if (QFont* font = gApp.m_pFont[kAlqFontEntry])
        for (int i = kAlqMemberField; i <= kAlqPositionField; ++i)
            if (CGEdit* e = Entry(i)) e->SetFont(*font);
    // 4-6. The selected contract's instrument (a spread's is none).
    CONTRACT_SELECTION selected{};
    TakeSelectedContract(&selected);
    const std::string letter = AlqText(selected.cMarketLetter, sizeof selected.cMarketLetter);
    // A spread leaves both instrument and symbol empty. SetupInstrument then falls back to the
    // default instrument of the current market, and the empty symbol keeps the inquiry from
    // starting by itself below.
    const bool spread = !letter.empty() && letter == CUtility::GetMarketTypeLetter(5);
    const std::string instrument = spread ? std::string() : AlqText(selected.cInstrumentName, sizeof selected.cInstrumentName);
    const std::string symbol = spread ? std::string() : AlqText(selected.cSymbol, sizeof selected.cSymbol);
    SetupInstrument(instrument);
    // 8.
    ShowFilterBar(true);
    FocusEntry(IC_INSTRUMENT);
    if (CGEdit* edit = Entry(IC_INSTRUMENT)) edit->SetSel(0, -1);
    // 9. The contract of the watch at once.
    if (gApp.m_bDefaultFromMW != 0 && !symbol.empty() && symbol != "SYMBOL") OnDefaultAction();
    return shown;
}

// Prepares the filter for an instrument, or for the current market's default when name is empty.
// Instrument numbers above 200 belong to market 1, the others to market 0. In market 1 the
// position entry is enabled with "ALL"; in market 0 it is emptied and disabled.
void CActivityLogInq::SetupInstrument(const std::string& name) {
    if (!name.empty()) {
        const int market = CUtility::GetInstrumentNumber(name.c_str()) > 200 ? 1 : 0;
        // A contract of a market without an active session cannot be inquired: the contract
        // entries are cleared and the dealer is told to log in. m_nMarketIndex keeps its previous
        // value in that case.
        if (gApp.m_MarketSession[market].m_bActive.Load() != 1) {
            for (int i = IC_INSTRUMENT; i <= IC_OPTTYPE; ++i) SetEntry(i, "");
            ShowStatusMessage(kAlqStrLogInMarket);
        } else {
            m_nMarketIndex = market;
            SelectEditItem(IC_INSTRUMENT, name, 1, 0);
            if (market == 1) {
                EnableEntry(kAlqPositionField, true);
                SelectEditItem(kAlqPositionField, "ALL", 1, 0);
                InitUserIdFieldsCO(kAlqMemberField, kAlqBranchField, kAlqDealerField);
            } else {
                SetEntryState(kAlqPositionField, "", false);
                InitUserIdFieldsCM(kAlqMemberField, kAlqBranchField, kAlqDealerField);
            }
        }
    } else {
        // Folds the application's current market into the two this window knows: 0 stays 0,
        // anything else becomes 1.
        m_nMarketIndex = gApp.m_nMarket.load() == 0 ? 0 : 1;
        if (m_nMarketIndex == 0) {
            SelectEditItem(IC_INSTRUMENT, "EQUITY", 1, 0);
            SetupFieldsForCash(IC_INSTRUMENT);
        } else {
            SelectEditItem(IC_INSTRUMENT, "FUTCUR", 1, 0);
            SetupFieldsForFutures(IC_INSTRUMENT);
        }
        SetEntry(IC_SYMBOL, "SYMBOL");
        // Runs the selection handler by hand for the default instrument, so that the book letters,
        // the position entry and the user fields match it.
        OnSelectionChange(IC_INSTRUMENT);
    }
    SelectEditItem(kAlqForField, "ALL", 1, 0);
}

void CActivityLogInq::OnSelectionChange(UINT id) {
    const int control = static_cast<int>(id);
    if (control == IC_MARKET) {
        const std::string letter = EntryText(IC_MARKET);
        // The book type text follows the letter; "N" and any letter not listed give "Regular Lot".
        const char* book = letter == "O" ? "Odd Lot" : letter == "D" ? "Retail Debt" : letter == "A" ? "Auction" : "Regular Lot";
        SetEntry(IC_BOOKTYPE, book);
        return;
    }
    if (control == IC_INSTRUMENT) {
        // The entry's text is cut to six characters, the length cInstrumentName can hold besides
        // its NUL.
        const std::string name = EntryText(IC_INSTRUMENT).substr(0, 6);
        ldb_instrument_info info{};
        // If the instrument is unknown or the database is absent, the lists stay as they were,
        // because nothing has been cleared yet.
        if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(name.c_str(), &info) != 0) return;
        CComInquiryWnd::OnSelectionChange(id);
        ResetForList();
        ClearEditItems(IC_MARKET);
        // The same limit of 200 as in SetupInstrument. Up to it the market has four book letters
        // and no open or close position; above it "N" is the one book offered.
        if (info.iInstrumentNumber <= 200) {
            SetEntryState(kAlqPositionField, "", false);
            InitUserIdFieldsCM(kAlqMemberField, kAlqBranchField, kAlqDealerField);
            const UINT letters[4] = {61543, 61544, 61545, 61546};
            for (int i = 0; i < 4; ++i) AddEditItem(IC_MARKET, ::LoadString(letters[i]), i);
            m_nMarketIndex = 0;
        } else {
            EnableEntry(kAlqPositionField, true);
            SelectEditItem(kAlqPositionField, "ALL", 1, 0);
            InitUserIdFieldsCO(kAlqMemberField, kAlqBranchField, kAlqDealerField);
            AddEditItem(IC_MARKET, "N", 0);
            m_nMarketIndex = 1;
        }
        SelectEditItem(IC_MARKET, "N", 1, 0);
        return;
    }
    // These two entries change nothing else on the window. ReadFilter picks up their text on
    // Enter.
    if (control == kAlqForField || control == kAlqPositionField) return;
    CComInquiryWnd::OnSelectionChange(id);
}

// Shows or hides the whole entry side: header fields and captions, the five filter entries with
// their captions, and the title. The loop stops before IC_AUCTION, so the auction entry OpenView
// has hidden does not reappear.
void CActivityLogInq::ShowFilterBar(bool show) {
    const int sw = show ? SW_SHOW : SW_HIDE;
    for (int i = 0; i < IC_AUCTION; ++i) {
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    }
    for (int i = kAlqMemberField; i <= kAlqPositionField; ++i)
        if (CWidgetWnd* c = GetControl(i)) c->ShowWindow(sw);
    for (int i = kAlqFirstFilterLabel; i < kAlqFirstFilterLabel + 5; ++i)
        if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(sw);
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->ShowWindow(sw);
}

void CActivityLogInq::ShowGrids(bool show) {
    for (UINT id : {kAlqHeaderGrid, kAlqDataGrid})
        if (CGridCtrl* g = Grid(id)) g->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- Enter ----

void CActivityLogInq::ReadFilter() {
    const INQUIRY_CONTRACT& c = GetLeg(1);
    m_Filter = ACTIVITY_LOG_FILTER{};
    AlqPut(m_Filter.cBookLetter, AlqText(c.cMarketLetter, sizeof c.cMarketLetter));
    AlqPut(m_Filter.cInstrumentName, AlqText(c.cInstrumentName, sizeof c.cInstrumentName));
    AlqPut(m_Filter.cSymbol, AlqText(c.cSymbol, sizeof c.cSymbol));
    AlqPut(m_Filter.cSeries, AlqText(c.cSeries, sizeof c.cSeries));
    AlqPut(m_Filter.cExpiryDate, AlqText(c.cExpiryDate, sizeof c.cExpiryDate));
    AlqPut(m_Filter.cStrikePrice, AlqText(c.cStrikePrice, sizeof c.cStrikePrice));
    AlqPut(m_Filter.cOptionType, AlqText(c.cOptionType, sizeof c.cOptionType));
    AlqPut(m_Filter.cMemberCode, EntryText(kAlqMemberField), 5);
    AlqPut(m_Filter.cBranch, EntryText(kAlqBranchField), 7);
    AlqPut(m_Filter.cUserId, EntryText(kAlqDealerField), 7);
    // "ALL CLIENTS" travels cut to ten characters.
    AlqPut(m_Filter.cFor, EntryText(kAlqForField), 10);
    AlqPut(m_Filter.cPosition, EntryText(kAlqPositionField), 5);
}

void CActivityLogInq::OnDefaultAction() {
    if (!SessionExists()) return;
    // 1. The header's own checks.
    CComInquiryWnd::OnDefaultAction();
    // 2-3.
    ReadFilter();
    // The filter is hidden before the outcome is known; a refusal in StartInquiry brings it back.
    ShowFilterBar(false);
    // 4.
    StartInquiry();
}

// Starts a fresh inquiry from m_Filter. Ends in one of three states: refused, with the filter and
// an error text visible; results shown at once from the local database; or waiting, with
// m_bWaiting set until OnAnswer receives the host's first page.
void CActivityLogInq::StartInquiry() {
    m_bWaiting = 0;
    ShowStatusText("");
    DeleteActivityHelper();
    // The common way back to entry: error text, grids hidden, filter visible, and the focus on the
    // symbol, ready to be corrected.
    auto refuse = [this](const std::string& text) {
        ShowStatusText(text);
        ShowGrids(false);
        ShowFilterBar(true);
        FocusEntry(IC_SYMBOL);
    };
    ldb_instrument_info info{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(m_Filter.cInstrumentName, &info) != 0)
        return refuse(kAlqTextInvalidInstrument);
    m_nDisplayMarket = 1;
    m_pLog = std::make_unique<CActivityLogHelperFO>();
    const int started = m_pLog->Start(m_Filter);
    // The constant is both the result code and the number of its string, so it goes straight to
    // LoadString. The helper is deleted on a refusal, leaving no pending state that OnAnswer or
    // OnPageKey could act on.
    if (started == kActNotSent) {
        DeleteActivityHelper();
        return refuse(::LoadString(kActNotSent));
    }
    if (started != 0) {
        DeleteActivityHelper();
        return refuse(kAlqTextInvalidContract);
    }
    FillHeaderGrid();
    if (CGridCtrl* data = Grid(kAlqDataGrid)) data->SetDefaultText("", 0, 3);
    // A local read has its rows ready when Start returns. For a host read the window stays in
    // entry mode until the answer comes, which also makes OnPageKey ignore paging keys meanwhile.
    if (m_pLog->m_bLocalRead) EnterResults();
    else m_bWaiting = 1;
}

void CActivityLogInq::FillHeaderGrid() {
    CGridCtrl* g = Grid(kAlqHeaderGrid);
    g->SetDefaultText("", 0, 3);
    const std::string instrument = AlqText(m_Filter.cInstrumentName, sizeof m_Filter.cInstrumentName);
    g->SetItemText(0, 0, AlqText(m_Filter.cBookLetter, sizeof m_Filter.cBookLetter), 0);
    g->SetItemText(0, 1, instrument, 0);
    g->SetItemText(0, 2, AlqText(m_Filter.cSymbol, sizeof m_Filter.cSymbol), 0);
    g->SetItemText(0, 4, AlqText(m_Filter.cExpiryDate, sizeof m_Filter.cExpiryDate), 0);
    // Futures have no strike or option type, so these cells stay blank instead of showing "-1" and
    // "XX". FillOrderRequest turns the blanks back into those two values.
    if (instrument.rfind("FUT", 0) != 0) {
        g->SetItemText(0, 5, AlqText(m_Filter.cStrikePrice, sizeof m_Filter.cStrikePrice), 0);
        g->SetItemText(0, 6, AlqText(m_Filter.cOptionType, sizeof m_Filter.cOptionType), 0);
    }
    g->SetItemText(0, 7, "Activity Log as of", 0);
    // Time and date are those of the start of the inquiry; paging does not refresh them.
    g->SetItemText(0, 8, AlqClock("%H:%M:%S"), 0);
    g->SetItemText(0, 9, AlqClock("%d%b%Y"), 0);
    g->Invalidate();
}

// Switches from entry to results. The page is drawn before the grids are made visible, so rows of
// an earlier inquiry are not seen first.
void CActivityLogInq::EnterResults() {
    m_bEntryMode = 0;
    m_nPageState = kActPageFirst;
    ShowFilterBar(false);
    ShowPage();
    ShowStatusText("");
    ShowGrids(true);
    // The results take the keyboard, so that Page Down pages them and Escape closes them; the
    // watch has it back once they close.
    if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(2);
    if (CGridCtrl* data = Grid(kAlqDataGrid)) data->SetFocus();
}

// Flag 0 closes the view; any other value shows the text and returns the focus to the symbol. The
// filter bar comes back if results were not yet on screen, as after a failed first answer.
void CActivityLogInq::ShowStatus(int flag, const std::string& text) {
    if (flag == 0) {
        HideView();
        return;
    }
    if (m_bEntryMode) ShowFilterBar(true);
    ShowStatusText(text);
    FocusEntry(IC_SYMBOL);
}

// ---- the host's answers ----

LRESULT CActivityLogInq::OnAnswer(WPARAM wParam, LPARAM lParam) {
    // With no message handle there is nothing to lock or release.
    if (lParam == 0) return 1;
    const void* data = nullptr;
    // Only the answer to a request this window's host-reading helper has pending.
    if (!m_pLog || m_pLog->m_bLocalRead || !m_pLog->m_bRequestPending || !gApp.m_Utility.LockMessage(lParam, &data, 1) ||
        data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    // The high word of wParam carries the message length, so the helper can check the record count
    // against the bytes received.
    const int result = m_pLog->OnAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam));
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // Result 0 also covers a page up or down that found nothing further: the helper kept its rows
    // and ShowPage draws them again. The first answer of an inquiry switches to results, later
    // ones just redraw.
    if (result == 0) {
        if (m_bWaiting) {
            m_bWaiting = 0;
            EnterResults();
        } else {
            ShowPage();
        }
        return 1;
    }
    if (m_bWaiting) {
        m_bWaiting = 0;
        ShowStatus(4, m_pLog->m_strErrorText);
    } else {
        // An error while paging leaves the current rows on screen and changes the status line
        // alone.
        ShowStatusText(m_pLog->m_strErrorText);
    }
    return 1;
}

// ---- paging ----

void CActivityLogInq::OnPageKey(UINT key) {
    // Paging needs results on screen; in entry mode the keys have no page to move.
    if (m_bEntryMode || !m_pLog) return;
    // The callers pass keys from VK_PRIOR to VK_HOME, which are Page Up, Page Down, End and Home,
    // so the last branch stands for End.
    const int state = key == VK_PRIOR ? kActPagePrevious : key == VK_NEXT ? kActPageNext : key == VK_HOME ? kActPageFirst
                                                                                                        : kActPageLast;
    m_nPageState = state;
    if (m_pLog->m_bLocalRead) {
        m_pLog->ReadLocalPage(state);
        ShowPage();
        return;
    }
    // A request dropped because another is pending returns 0 and shows no message. After a
    // successful post the rows change when OnAnswer receives the page.
    if (m_pLog->RequestPage(state) == kActNotSent) ShowStatusText(::LoadString(kActNotSent));
}

// ---- keys and mouse ----

BOOL CActivityLogInq::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    // Both the id and the sending window must match; a notice with a grid's number from some other
    // window continues to the checks below.
    if ((id == kAlqHeaderGrid || id == kAlqDataGrid) && Grid(id) != nullptr && hdr->hwndFrom == Grid(id)->GetSafeHwnd()) {
        LRESULT r = 1;
        OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), &r);
        if (result) *result = r;
        return TRUE;
    }
    // While the filter is in use, its keys belong to the base class.
    if (!AlqIsControlCode(hdr->code) || m_bEntryMode) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    // Results: a key of a hidden control.
    const UINT code = reinterpret_cast<const CTRLNOTIFY*>(lParam)->hdr.code;
    if (code == VK_ESCAPE) HideView();
    else if (code >= VK_PRIOR && code <= VK_HOME) OnPageKey(code);
    // With results on screen, the remaining control codes are swallowed so that a hidden entry
    // cannot act on them.
    if (result) *result = 1;
    return TRUE;
}

BOOL CActivityLogInq::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    *result = 1;
    const UINT code = note->hdr.code;
    CGridCtrl* data = Grid(kAlqDataGrid);
    if (code == GN_COLUMNMENU) {
        // The window shows and hides its columns itself.
        if (id == kAlqDataGrid && note->column >= 0 && note->column < kAlqColumns)
            data->SetColumnWidth(note->column, data->GetColumnWidth(note->column) != 0 ? 0 : DefaultWidth(note->column), 1);
        *result = 0;
        return TRUE;
    }
    if (code == GN_TOOLTIP) {
        // Over a column title: its name in the reports.
        if (id == kAlqDataGrid && note->value == 1 && note->extra != 0)
            *reinterpret_cast<std::string*>(note->extra) = ReportTitle(note->column);
        return TRUE;
    }
    if (code == GN_RBUTTONDOWN && id == kAlqDataGrid) {
        ShowContextMenu();
        return TRUE;
    }
    if (code == GN_LBUTTONDOWN) {
        OnActivatePane(1);
        return TRUE;
    }
    if (code != GN_KEYDOWN) return TRUE;
    const UINT key = static_cast<UINT>(note->extra);
    // Paging keys and Escape are handled here and answer 0; other keys leave the result at 1.
    if (key >= VK_PRIOR && key <= VK_HOME) {
        OnPageKey(key);
        *result = 0;
    } else if (key == VK_ESCAPE) {
        HideView();
        *result = 0;
    }
    return TRUE;
}

void CActivityLogInq::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    // A key that belongs to a child's focus is ignored here, so it does not page or close the
    // window a second time.
    if (CWidgetWnd::GetFocus() != this) return;
    if (nChar == VK_ESCAPE) HideView();
    else if (!m_bEntryMode && nChar >= VK_PRIOR && nChar <= VK_HOME) OnPageKey(nChar);
    else CComInquiryWnd::OnKeyDown(nChar, repeat, flags);
}

void CActivityLogInq::OnRButtonDown(UINT flags, CPoint point) {
    // GetKeyState is negative while the key is down. The menu opens on Shift and the right button
    // over results; all else goes to the base class.
    if (!m_bEntryMode && GetKeyState(VK_SHIFT) < 0) ShowContextMenu();
    else CComInquiryWnd::OnRButtonDown(flags, point);
}

// ---- Escape ----

void CActivityLogInq::HideView() {
    // The slot is looked up before anything is hidden. It is -1 without a session or when the
    // window is in no slot, and nothing is then freed.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    if (m_bEntryMode) {
        CComInquiryWnd::HideView();
        if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, TRUE);
        return;
    }
    // Closing results deletes the helper, so a late answer is discarded by OnAnswer, and puts
    // entry mode back for the next opening. It calls CMDIChildView::HideView directly, bypassing
    // the inquiry base class that the entry branch uses.
    DeleteActivityHelper();
    ShowGrids(false);
    m_bEntryMode = 1;
    if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, TRUE);
    CMDIChildView::HideView();
}

// ---- the pick-a-client dialog ----

BOOL CActivityLogInq::PreTranslateMessage(MSG* msg) {
    // Ctrl+Down in the "For" field opens the client list and does not step the field's own list.
    if (m_bEntryMode && OpenClientPick(msg, kAlqForField, m_nMarketIndex)) return TRUE;
    return CComInquiryWnd::PreTranslateMessage(msg);
}

// ---- the order request ----

BOOL CActivityLogInq::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // Entry mode has no results to trade from, so the request stays as the caller filled it. The
    // return value is 1 either way.
    if (request == nullptr || m_bEntryMode) return 1;
    ORDER_ACTION_REQUEST& r = *request;
    CGridCtrl* h = Grid(kAlqHeaderGrid);
    // Works on arrays passed by reference, so sizeof gives the field's real size; longer text is
    // cut and the last byte remains a NUL.
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    put(r.cBook, h->GetItemText(0, 0));
    put(r.cInstrument, h->GetItemText(0, 1));
    put(r.cSymbol, h->GetItemText(0, 2));
    if (CUtility::GetInstrumentNumber(h->GetItemText(0, 1).c_str()) > 200) {
        put(r.cExpiryDate, h->GetItemText(0, 4));
        // Restores what FillHeaderGrid left blank for a future: strike "-1" and option type "XX".
        put(r.cStrikePrice, h->GetItemText(0, 5).empty() ? std::string("-1") : h->GetItemText(0, 5));
        put(r.cOptionType, h->GetItemText(0, 6).empty() ? std::string("XX") : h->GetItemText(0, 6));
        r.nMarket = 1;
    } else {
        put(r.cSeries, h->GetItemText(0, 3));
        r.nMarket = 0;
    }
    // The price the order would meet: a sell the best buy, a buy the best sell.
    ldb_watch_info snapshot{};
    const int16_t book = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(h->GetItemText(0, 0)));
    if (m_pLog && gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetTokenMarketRecord(m_pLog->m_Security.lToken, book, 0, &snapshot, 1) == 0) {
        int32_t price = 0;
        // The caller must have set nSide already: 2 reads the price at byte 52 of the record, any
        // other value the one at byte 60. Both offsets depend on the layout of ldb_watch_info and
        // must change with it.
        std::memcpy(&price, reinterpret_cast<const char*>(&snapshot) + (r.nSide == 2 ? 52 : 60), sizeof price);
        std::string format;
        BuildFloatFormat(format, 0, gApp.m_Utility.GetSymbolPrecision(h->GetItemText(0, 2)), FALSE);
        char text[32] = {};
        // Prices are held in hundredths: 12345 becomes 123.45, printed with the symbol's own
        // number of decimals. If the market record cannot be read, cPrice is left untouched.
        std::snprintf(text, sizeof text, format.c_str(), price / 100.0);
        put(r.cPrice, text);
    }
    return 1;
}

// ---- colours and frame ----

void CActivityLogInq::OnColoursChanged() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id : {kAlqHeaderGrid, kAlqDataGrid}) {
        CGridCtrl* g = Grid(id);
        // Colours can change before the grids exist; CreateGrids calls this method again once they
        // do.
        if (g == nullptr) continue;
        g->SetTextColor(fg);
        g->SetBkColor(bg);
        // Marked cells use the two colours exchanged, so they stand out under any colour scheme.
        g->SetMarkColors(fg, bg, 0);
        if (id == kAlqDataGrid) {
            g->SetSelectionBkColor(0xFFFFFF);
            g->SetGridLineColor(0xFFFFFF, 0);
        }
        g->Invalidate();
    }
    Invalidate();
}

void CActivityLogInq::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float v = AlqYFactor();
    // The top edge follows the vertical scale: 210 at factor 1, 262 at 1.25.
    const int top = static_cast<int>(210.0f * v);
    LAYOUT_BLOCK& layout = frame->Layout();
    // The whole screen's width, as the columns are scaled by it: a fixed 700 cut off the kind of
    // each row at 1280 pixels.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    // The window's width and both width limits are the same value, so the layout allows no other
    // width.
    layout.rcWindow = RECT{0, top, width, top + 145};
    layout.nMinTrackWidth = width;
    layout.nMinTrackHeight = 170;
    layout.nMaxTrackWidth = width;
    layout.nMaxTrackHeight = 170;
    layout.cZOrderLevel = 30;
    // A window the dealer opens and closes: a helper's state (never shown nor hidden by the frame)
    // left Escape without effect and the emptied panel over later windows.
    layout.cVisibility = 0;
    frame->SetWindowText("Activity Log Inquiry");
    SetTitle("Activity Log Inquiry");
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 30);
}

void CActivityLogInq::OnActivatePane(int) {
    if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(1);
}

int CActivityLogInq::GetNumericId() {
    // The base number plus the count of windows of this type: with two of them 37002, without a
    // session 37000.
    return kAlqNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_ACTIVITY_LOG_INQUIRY) : 0);
}

// ---- messages ----

LRESULT CActivityLogInq::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnAnswer(wParam, lParam);
    case kAlqStatusText:
        if (lParam != 0) ShowStatusText(reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_COLOURS_CHANGED:
        // The base class goes first, so that the grids are painted from m_Colours after it has
        // dealt with the change.
        CComInquiryWnd::WindowProc(msg, wParam, lParam);
        OnColoursChanged();
        return 1;
    case WM_CLIENT_DETAILS_CLOSED: TakeClientPick(wParam, lParam, kAlqForField); return 1;
    case WM_COMMAND:
        // A zero lParam and a zero high word mark a command chosen from a menu; commands from
        // controls or accelerators, and ids outside the range, go to the base class.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kAlqCmdConfig && LOWORD(wParam) <= kAlqCmdCopy) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CComInquiryWnd::WindowProc(msg, wParam, lParam);
}
