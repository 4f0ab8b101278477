// The trade log window: creation, layout, the filter bar, the column sorts, the trade actions, the
// companion keys of the trade window and the export. Its loading and host messages are in
// prevtradesvlistwnd_host.cpp.
#include "trades/prevtradesvlistwnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

// The order number's column holds sixteen digits whole.
constexpr int kTradeLogColumnWidths[CPrevTradesVListWnd::kColumnCount] = {60, 80, 75, 80, 25, 135, 70,
                                                                          30, 60, 120, 60, 40, 80, 50};
constexpr CVListWnd::FilterFieldSpec kTradeLogFields[CPrevTradesVListWnd::kFieldCount] = {
    {5, 25, 55, 40, GEM_ITEMLIST, 0},    {60, 25, 120, 40, GEM_ALNUM, 10},   {130, 25, 200, 40, GEM_DATE, 0},
    {210, 25, 290, 40, GEM_DECIMAL, 11}, {300, 25, 320, 40, GEM_ITEMLIST, 2}, {65, 45, 85, 60, GEM_ITEMLIST, 10},
    {130, 45, 200, 60, GEM_ALNUM, 10},   {210, 45, 230, 60, GEM_ITEMLIST, 0},
};

// ---- the column sorts ----
// One direction per column, columns 0, 3 and 4 sharing one; every trade log of the run shares
// them, 1 at the start. Text columns sort descending at 1, the others ascending.
constexpr int kTradeLogSortFlags = 12;
// Index into gTradeLogSortDirection for each column, so every value must stay below
// kTradeLogSortFlags. Order No, column 5, uses slot 3; Instrument, Strike Price and Option Type
// all use slot 0, so a click on one of them works on the direction the other two will use next.
constexpr int kTradeLogColumnFlag[CPrevTradesVListWnd::kColumnCount] = {0, 1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11};
int32_t gTradeLogSortDirection[kTradeLogSortFlags] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Returns a reference to the row's own string, not a copy, because OnGetDispInfo passes its
// address on to the list. The default case serves column 13 and also catches a column out of
// range.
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

// Must agree with TradeLogSortValue: a column left out of this list is compared by its text and
// never reaches the conversion there. OnColumnClick also uses the answer to choose the direction.
bool TradeLogIsTextColumn(int column) { return column != 2 && column != 5 && column != 6 && column != 8 && column != 9 && column != 10; }

// The value a number, date or time column sorts by; a text that does not read counts as 0.
double TradeLogSortValue(const std::string& text, int column) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    switch (column) {
    case 2: {
        // An expiry that is not exactly nine characters long, an empty one included, counts as 0
        // without being parsed.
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
    // Number columns compare by value first: quantity 50 comes before 100, although as text "100"
    // would come first.
    if (!TradeLogIsTextColumn(column)) {
        const double va = TradeLogSortValue(ta, column), vb = TradeLogSortValue(tb, column);
        if (va != vb) return va < vb;
    }
    // Reached by text columns and by equal values. Order numbers of sixteen digits above 2^53
    // (9007199254740992) can round to the same double; the text comparison then still tells them
    // apart.
    return std::strcmp(ta.c_str(), tb.c_str()) < 0;
}

// Used by ApplyFilter with std::sort, which does not keep equal elements in place, hence the
// second key. The numbers are compared as integers, not as text, so of two trades in one second
// 100 comes before 99.
bool TradeLogNewestFirst(const PRVTRDDISPLAY* a, const PRVTRDDISPLAY* b) {
    if (a->lTradeTime != b->lTradeTime) return a->lTradeTime > b->lTradeTime;
    // One second's trades by number, the higher first, so that every rebuild gives one order.
    return std::atoll(a->strTradeNo.c_str()) > std::atoll(b->strTradeNo.c_str());
}

// Requests and messages carry the trade number in 32 bits, so the text has to hold a number of
// that size. A text without a number gives 0, the same value the callers send when there is no
// row.
int32_t TradeNumberOf(const PRVTRDDISPLAY& r) { return static_cast<int32_t>(std::atoll(r.strTradeNo.c_str())); }

}  // namespace

// The position in this table is the column number used by TradeLogColumnText, the widths and the
// sort flags; moving a column means changing all of them together.
const char* const CPrevTradesVListWnd::kColumnTitles[kColumnCount] = {
    "Instrument", "Symbol",   "Expiry", "Strike Price", "Option Type", "Order No", "Trade No",
    "B/S",        "Quantity", "Price",  "Time",         "Pro/Cli",     "Account",  "Trade Type"};
// Must list the columns in the same order as the cells filled in WriteCsv, which does not go
// through TradeLogColumnText.
const char* const CPrevTradesVListWnd::kExportTitles[kColumnCount] = {
    "Instrument", "Symbol",  "Expiry", "Strike Price", "Option Type", "Order No", "Trade No",
    "Pro/Cli",    "Account", "B/S",    "Quantity",     "Price",       "Time",     "Trade Type"};

CPrevTradesVListWnd::CPrevTradesVListWnd() : CVListWnd(WT_PREVIOUS_TRADES_LIST, kFieldCount, 0) {}

CPrevTradesVListWnd::~CPrevTradesVListWnd() {
    // m_display holds plain pointers to the model's rows, so it is emptied before the rows go. The
    // model is null here after OnDestroy, or when OnCreate failed before making it.
    m_display.clear();
    if (m_pModel) m_pModel->DeleteAllRows();
}

void CPrevTradesVListWnd::Register() {
    CAppFactory::RegisterViewClass("CPrevTradesVListWnd", [] { return static_cast<CMDIChildView*>(new CPrevTradesVListWnd()); });
}

// Affects only later clicks; rows already on display keep their present order.
void CPrevTradesVListWnd::ResetSortDirections() {
    std::fill(std::begin(gTradeLogSortDirection), std::end(gTradeLogSortDirection), 1);
}

// ---- creation ----

int CPrevTradesVListWnd::OnCreate(CREATESTRUCT* cs) {
    if (CVListWnd::OnCreate(cs) == -1) return -1;
    // Any part that cannot be made returns -1, which makes the creation of the window fail.
    if (!CreateFilterLabels(kTitle, ScaledRect(120, 6, 270, 20)) || !CreateFilterFields(kTradeLogFields)) return -1;
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_ACCOUNT}) RestoreFieldPrompt(field);
    AddFilterChoices({"ALL", "RL", "SPD"});
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);

    // Two "Filter" buttons of one command: the one shown, and one hidden further right.
    if (!CreateFilterButton(ScaledRect(355, 43, 395, 60), WS_CHILD | BS_PUSHBUTTON, kFilterId) ||
        !CreateFilterButton(ScaledRect(250, 43, 290, 60), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kFilterId))
        return -1;

    if (!CreateLogList(ScaledRect(4, 70, 400, 185), kListId, kColumnTitles, kTradeLogColumnWidths, kColumnCount)) return -1;
    FillInstrumentList();
    // Made last, so each failure above leaves the model null; the destructor, OnDestroy and
    // ApplyFilter test for that.
    m_pModel = std::make_unique<CFOPrevTrdVList>();
    return 0;
}

void CPrevTradesVListWnd::FillInstrumentList() {
    // Having no instruments is reported but is not an error for OnCreate, which goes on and opens
    // the window.
    if (!AddInstrumentChoices()) {
        AfxMessageBox(kNoInstrument, MB_OK);
        return;
    }
    SetEditListWrap(FLD_INSTRUMENT, 1);
}

void CPrevTradesVListWnd::OnDestroy() {
    // The pointers are dropped before the rows they point to, and the model and the list are
    // released before the base class does its own clean-up.
    m_display.clear();
    if (m_pModel) m_pModel->DeleteAllRows();
    m_pModel.reset();
    m_pList.reset();
    CVListWnd::OnDestroy();
}

void CPrevTradesVListWnd::SetFrameState() {
    SetLogFrameLayout(ScaledRect(391, 332, 797, 516), kTitle);
    // Its level keeps it over the market watch's lower rows, as the order log's does: without a
    // theme nothing else enters it in the z-order list.
    if (CMDIChild* frame = GetFrame(); frame != nullptr && SessionExists())
        gApp.InsertWindowZOrder(frame, frame->Layout().cZOrderLevel);
}

void CPrevTradesVListWnd::OnSetFocus(CWidgetWnd*) {
    // Passes the keyboard on to the list, so that arrows, Enter and Escape reach it. The list is
    // null before it is created and again after OnDestroy.
    if (m_pList) m_pList->SetFocus();
}

// Deliberately empty: the base class's handling of a right double-click does not run for this
// window.
void CPrevTradesVListWnd::OnRButtonDblClk(UINT, CPoint) {}

// ---- messages ----

LRESULT CPrevTradesVListWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // These four messages are answered here and do not reach the base class; everything else does.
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
    // The range 2000 to 2003 includes kMenuNone, which is taken as handled here and then ignored
    // by OnTradeMenuCommand.
    if (id >= kMenuCancel && id <= kMenuExport) {
        OnTradeMenuCommand(id);
        return TRUE;
    }
    return CVListWnd::OnCommand(wParam, lParam);
}

// ---- the filter edits ----

void CPrevTradesVListWnd::OnFieldNotify(UINT id, LPARAM lParam) {
    if (!OnFilterFieldNotify(id, lParam)) return;
    // The window's handle goes along so that the choice can come back as WM_CLIENT_DETAILS_CLOSED,
    // which OnClientDetailsClosed takes.
    if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_PREVIOUS_TRADES_LIST, 1, GetSafeHwnd());
}

LRESULT CPrevTradesVListWnd::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    TakeChosenAccount(wParam, lParam);
    return 1;
}

// ---- the filter ----

void CPrevTradesVListWnd::OnClearFilter() {
    // Instrument, strike price and option type are left alone, so their filters stay in force and
    // the list can still be narrowed afterwards.
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_PROCLI, FLD_ACCOUNT})
        if (CWidgetWnd* c = GetControl(field)) c->SetWindowText("");
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_PROCLI, FLD_ACCOUNT, FLD_TRADETYPE}) m_filter[field].clear();
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);
    SelectEditItem(FLD_PROCLI, "ALL", 0, 0);
    ApplyFilter();
}

bool CPrevTradesVListWnd::MatchesFilter(const PRVTRDDISPLAY& r) const {
    // A row has to pass all eight fields; the first one that does not match ends the test.
    return FilterMatches(FLD_SYMBOL, r.strSymbol) && FilterMatches(FLD_EXPIRY, r.strExpiry) &&
           FilterMatches(FLD_PROCLI, r.strProCli) && FilterMatches(FLD_ACCOUNT, r.strAccount) &&
           FilterMatches(FLD_TRADETYPE, r.strTradeType) && FilterMatches(FLD_INSTRUMENT, r.strInstrument) &&
           FilterMatches(FLD_STRIKE, r.strStrikePrice) && FilterMatches(FLD_OPTTYPE, r.strOptionType);
}

void CPrevTradesVListWnd::ApplyFilter() {
    // Has to be read before the clear, because the selection is looked up through m_display. The
    // pointer stays good, since filtering only rebuilds the display list and leaves the model's
    // rows in place.
    const PRVTRDDISPLAY* selected = SelectedRow();
    m_display.clear();
    if (m_pModel) {
        // The display list keeps the addresses of the model's own rows, so a row must not be moved
        // or freed while it is listed here.
        m_pModel->ForEach([&](PRVTRDDISPLAY& r) {
            if (r.nCancelled == 0 && MatchesFilter(r)) m_display.push_back(&r);
        });
        // Each rebuild returns to newest first, so a column sort chosen by the user lasts only
        // until the filter is next applied.
        std::sort(m_display.begin(), m_display.end(), TradeLogNewestFirst);
    }
    UpdateCount(selected);
}

// ---- the list ----

void CPrevTradesVListWnd::DropCancelledRows(int index) {
    if (index < 0) return;
    const PRVTRDDISPLAY* selected = SelectedRow();
    bool dropped = false;
    // Erasing moves the next row into the same index, so the index does not advance. With rows 3
    // and 4 cancelled and index 3, both go and the loop stops at the former row 5 if that one is
    // live. Cancelled rows elsewhere are not looked for.
    while (index < static_cast<int>(m_display.size()) && m_display[static_cast<size_t>(index)]->nCancelled != 0) {
        m_display.erase(m_display.begin() + index);
        dropped = true;
    }
    // When nothing was removed, the count and the repaint are skipped.
    if (dropped) UpdateCount(selected);
}

void CPrevTradesVListWnd::OnGetDispInfo(LPARAM lParam) {
    // A cancelled row leaves the display list when it is marked; none is drawn here.
    FillDispInfo(lParam, m_display, kColumnCount, [](const PRVTRDDISPLAY& r, int column) {
        return r.nCancelled != 0 ? nullptr : &TradeLogColumnText(r, column);
    });
}

void CPrevTradesVListWnd::OnColumnClick(int column) {
    // Guards the table lookup below, which is indexed by the column.
    if (column < 0 || column >= kColumnCount) return;
    const PRVTRDDISPLAY* selected = SelectedRow();
    const bool ascending = NextSortAscending(gTradeLogSortDirection[kTradeLogColumnFlag[column]], TradeLogIsTextColumn(column));
    // A stable sort keeps the earlier order among equal rows: sorting by time and then by symbol
    // leaves each symbol's trades in time order. Descending swaps the two arguments instead of
    // negating the result, because a negated test would be true for equal rows, which the sort
    // does not allow.
    std::stable_sort(m_display.begin(), m_display.end(), [&](const PRVTRDDISPLAY* a, const PRVTRDDISPLAY* b) {
        return ascending ? TradeLogLess(*a, *b, column) : TradeLogLess(*b, *a, column);
    });
    UpdateCount(selected);
}

void CPrevTradesVListWnd::OnListItemChanged(LPARAM lParam) {
    CWnd* trade = CompanionForNewSelection(lParam, WT_TRADE_WINDOW);
    if (trade == nullptr) return;
    int line = SelectedLine();
    if (line < 0) line = 0;
    // With no selection the first row's number is sent, and with an empty list 0.
    const int32_t number = line < static_cast<int>(m_display.size()) ? TradeNumberOf(*m_display[static_cast<size_t>(line)]) : 0;
    // VK_DOWN stands for any change of selection, whichever way it moved. Being sent, not posted,
    // it is handled by the trade window before this returns.
    trade->SendMessage(WM_TRADE_LOG_KEY, VK_DOWN, static_cast<LPARAM>(number));
}

void CPrevTradesVListWnd::OnListKeyDown(LPARAM lParam) { ForwardListKey(lParam, WT_TRADE_WINDOW, WM_TRADE_LOG_KEY); }

void CPrevTradesVListWnd::OnListRClick(LPARAM lParam) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // A right click below the last row reports item -1 and opens no menu, so Export too needs a
    // row under the pointer.
    if (m_display.empty() || nm->iItem < 0) return;
    TrackListMenu({{kMenuCancel, "Trade Cancellation"}, {kMenuModify, "Trade Modification"}, {kMenuExport, "Export"}});
}

void CPrevTradesVListWnd::SendTradeRequest(int16_t action, int32_t tradeNumber, int16_t requester) {
    // Zeroes every field not set below.
    ORDER_ACTION_REQUEST request{};
    request.nAction = action;
    request.lTradeNumber = tradeNumber;
    request.nRequester = requester;
    request.nMarket = 1;
    request.lFetchAtOnce = 0;
    // Without an initiator the request is dropped without a message.
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

void CPrevTradesVListWnd::OnTradeMenuCommand(UINT id) {
    // Handled first because the export writes all displayed rows and needs no selection.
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
    // Unlike the menu, a trade key falls back on the first row when none is selected. With an
    // empty list the request still goes out, with trade number 0.
    const int line = SelectedLineOrFirst(m_display.size());
    const int32_t number = line < 0 ? 0 : TradeNumberOf(*m_display[static_cast<size_t>(line)]);
    SendTradeRequest(static_cast<int16_t>(LOWORD(wParam)), number, kRequesterCommand);
    return 1;
}

// ---- export ----

int CPrevTradesVListWnd::ExportToCsv() {
    const std::string path = AskExportPath("TradeLogExport");
    // An empty path means none was chosen; nothing is written and the result is 0.
    return path.empty() ? 0 : WriteCsv(path);
}

int CPrevTradesVListWnd::WriteCsv(const std::string& path) {
    // Rows are written from m_display, so the file follows the current filter and the order on
    // screen, not the whole model.
    return WriteCsvRows(path, std::vector<std::string>(std::begin(kExportTitles), std::end(kExportTitles)), m_display.size(),
                        [&](size_t n, std::vector<std::string>& cells) {
                            const PRVTRDDISPLAY& r = *m_display[n];
                            if (r.nCancelled != 0) return false;
                            // The order here is that of kExportTitles, with Pro/Cli and Account
                            // before B/S, and not that of the list's columns.
                            cells = {r.strInstrument, r.strSymbol,  r.strExpiry,   r.strStrikePrice, r.strOptionType,
                                     r.strOrderNo,    r.strTradeNo, r.strProCli,   r.strAccount,     r.strBuySell,
                                     r.strQuantity,   r.strPrice,   r.strTime,     r.strTradeType};
                            return true;
                        },
                        "\n", "Trade log");
}
