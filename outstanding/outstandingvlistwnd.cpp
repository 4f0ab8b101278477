// The order log window: creation, layout, the filters, the column sorts, the order actions and
// the export. Its loading and host messages are in outstandingvlistwnd_host.cpp.
#include "outstanding/outstandingvlistwnd.h"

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
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

// The order number's column holds sixteen digits whole.
constexpr int kOrderLogColumnWidths[COutstandingVListWnd::kColumnCount] = {60, 80, 80, 75, 80, 25, 135, 30, 60, 120, 40, 80};
// An entry too many for kFieldCount does not compile, but a missing one would silently become a
// field specification of zeros.
constexpr CVListWnd::FilterFieldSpec kOrderLogFields[COutstandingVListWnd::kFieldCount] = {
    {5, 25, 55, 40, GEM_ITEMLIST, 6},     {60, 25, 120, 40, GEM_ALNUM, 10},   {130, 25, 200, 40, GEM_DATE, 10},
    {210, 25, 290, 40, GEM_DECIMAL, 11},  {300, 25, 320, 40, GEM_ITEMLIST, 2}, {65, 45, 85, 60, GEM_ITEMLIST, 10},
    {130, 45, 200, 60, GEM_ALNUM, 10},    {210, 45, 230, 60, GEM_ITEMLIST, 0},
};
// Without a session both factors are 1, so the window can still be laid out.
float OrderLogXFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
float OrderLogYFactor() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }

// ---- the column sorts ----
// One direction per column, shared by every order-log window of the run; 1 at the start. Text
// columns sort descending at 1, number columns ascending.
enum OrderLogSortGroup { kSortGroupA = 0, kSortGroupB, kSortExpiry, kSortOrderNo, kSortSide, kSortQuantity, kSortPrice,
                         kSortProCli, kSortAccount, kOrderLogSortGroups };
// Several columns share a direction: 0, 4 and 5 use one, and 1 and 2 use another. What a click on
// Instrument stores therefore also governs the next click on Strike Price or Option Type.
constexpr OrderLogSortGroup kOrderLogColumnGroup[COutstandingVListWnd::kColumnCount] = {
    kSortGroupA, kSortGroupB, kSortGroupB, kSortExpiry, kSortGroupA, kSortGroupA,
    kSortOrderNo, kSortSide, kSortQuantity, kSortPrice, kSortProCli, kSortAccount};
// A new sort group needs its own 1 here; left out, it would start at 0.
int32_t gOrderLogSortDirection[kOrderLogSortGroups] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// The one mapping from a column to its text, used for drawing, sorting and the CSV file, so these
// cannot disagree. Column 11 is served by the default case, as is a number out of range. The
// result refers into the row and lasts only as long as the row does.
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
    // The form is tested before the conversion: nine characters, digits at positions 0, 1 and 5 to
    // 8, and a month in capitals between them. "05JAN2024" passes; "05Jan2024" and "5JAN2024" do
    // not.
    if (text.size() != 9) return false;
    for (size_t i : {0u, 1u, 5u, 6u, 7u, 8u})
        if (!CUtility::IsDigit(static_cast<unsigned char>(text[i]))) return false;
    if (std::none_of(std::begin(kMonths), std::end(kMonths), [&](const char* m) { return text.compare(2, 3, m) == 0; }))
        return false;
    // The conversion also returns the separate parts of the date, which are not needed; only the
    // seconds are kept.
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    *seconds = CUtility::DateTimeTextToSeconds(&year, &month, &day, text.c_str(), &hour, &minute, &second, nullptr);
    return true;
}

// The number a column sorts by; a text that does not read as one counts as 0.
double OrderLogNumber(const std::string& text, int column) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    // Quantity and account are read as whole numbers, the other columns as decimals. Reading stops
    // at the first character that does not fit: "12A" counts as 12, while "A12" has no leading
    // number and counts as 0.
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
    // The second symbol decides between rows with the same first symbol. Both symbol columns use
    // this same order.
    case 2: return std::tie(a.strSymbol1, a.strSymbol2) < std::tie(b.strSymbol1, b.strSymbol2);
    case 3: {
        int32_t da = 0, db = 0;
        const bool va = OrderLogDate(a.strExpiry, &da), vb = OrderLogDate(b.strExpiry, &db);
        // Texts that are not dates come first, among themselves by text.
        if (va != vb) return !va;
        // Two dates are compared in time, not as text: "05FEB2024" comes after "10JAN2024"
        // although its text is smaller.
        if (va && da != db) return da < db;
        return a.strExpiry < b.strExpiry;
    }
    case 6:
    case 8:
    case 9:
    case 11: {
        const double na = OrderLogNumber(ColumnText(a, column), column), nb = OrderLogNumber(ColumnText(b, column), column);
        if (na != nb) return na < nb;
        // Different texts can give the same number: the accounts "00123" and "123" both count as
        // 123. Order numbers above 9007199254740992 can also round to the same double. The text
        // then decides.
        return ColumnText(a, column) < ColumnText(b, column);
    }
    default: return std::strcmp(ColumnText(a, column).c_str(), ColumnText(b, column).c_str()) < 0;
    }
}

// Decides which way a column sorts at direction 1. The expiry counts as a number because it is
// sorted by date; the strike price is not listed and sorts as text.
bool IsNumberColumn(int column) { return column == 3 || column == 6 || column == 8 || column == 9 || column == 11; }

}  // namespace

// The order must match ColumnText and the column widths. The titles also form the first line of
// the CSV file.
const char* const COutstandingVListWnd::kColumnTitles[kColumnCount] = {
    "Instrument", "Symbol1", "Symbol2", "Expiry", "Strike Price", "Option Type",
    "Order No",   "B/S",     "Quantity", "Price", "Pro/Cli",      "Account"};

COutstandingVListWnd::COutstandingVListWnd() : CVListWnd(WT_OUTSTANDING_ORDERS_LIST, kFieldCount, 0) {}

// m_shown holds pointers to rows of the model, so it is emptied before the rows go. After
// OnDestroy the model is already gone, hence the test.
COutstandingVListWnd::~COutstandingVListWnd() {
    m_shown.clear();
    if (m_pModel) m_pModel->RemoveAll();
}

void COutstandingVListWnd::Register() {
    CAppFactory::RegisterViewClass("COutstandingVListWnd",
                                   [] { return static_cast<CMDIChildView*>(new COutstandingVListWnd()); });
}

// The directions outlive the windows, so closing and reopening the order log does not reset them;
// this does.
void COutstandingVListWnd::ResetSortDirections() { std::fill(std::begin(gOrderLogSortDirection), std::end(gOrderLogSortDirection), 1); }

// ---- creation ----

int COutstandingVListWnd::OnCreate(CREATESTRUCT* cs) {
    if (CVListWnd::OnCreate(cs) == -1) return -1;
    if (SessionExists()) gApp.m_bOutstandingListReady = 0;
    const RECT titleRect{ScaleX(120), ScaleY(6), 120 + static_cast<int>(150.0f * OrderLogXFactor()), 5 + ScaleY(15)};
    if (!CreateFilterLabels(kTitle, titleRect) || !CreateFilterFields(kOrderLogFields)) return -1;
    // The combo box is created without WS_VISIBLE and only supplies the expiry field with
    // completions. If it cannot be created the window opens all the same: the pointer is reset,
    // and FillExpiryList then returns at once.
    m_pExpiryList.reset(new CComboBox);
    if (m_pExpiryList->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFF)) {
        FillExpiryList();
        Field(FLD_EXPIRY)->EnableAutoComplete(TRUE);
        Field(FLD_EXPIRY)->SetAutoCompleteCombo(m_pExpiryList.get());
    } else {
        m_pExpiryList.reset();
    }
    for (int field : {FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_ACCOUNT}) RestoreFieldPrompt(field);
    AddInstrumentChoices();
    AddFilterChoices({"ALL", "RL", "B", "S", "SPD", "BSP", "SSP"});
    if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) account->EnableWindow(FALSE);

    // Unlike the expiry list, the button and the log list are required: a failure returns -1 and
    // the creation fails.
    if (!CreateFilterButton(ScaledRect(250, 43, 290, 60), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kFilterId)) return -1;
    if (!CreateLogList(ScaledRect(4, 70, 400, 185), kListId, kColumnTitles, kOrderLogColumnWidths, kColumnCount)) return -1;
    return 0;
}

void COutstandingVListWnd::OnDestroy() {
    // The pointers go first, then the rows they point to, then the list that draws from them. The
    // base class runs last, when nothing refers to a row any longer.
    m_shown.clear();
    if (m_pModel) m_pModel->RemoveAll();
    m_pModel.reset();
    m_pList.reset();
    CVListWnd::OnDestroy();
}

void COutstandingVListWnd::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float yf = OrderLogYFactor();
    // The window takes the left half of the screen's width. With a factor of 1 it reaches from 328
    // to 517 down the screen, as the casts drop the fractions.
    SetLogFrameLayout(RECT{0, static_cast<int>(328.125f * yf), GetSystemMetrics(SM_CXSCREEN) / 2, static_cast<int>(517.96875f * yf)},
                      kTitle);
    // Its level keeps it over the market watch, whose lower rows it opens on: without a theme
    // nothing else enters it in the z-order list, and the watch shown after it would hide its
    // filters.
    if (SessionExists()) gApp.InsertWindowZOrder(frame, frame->Layout().cZOrderLevel);
}

void COutstandingVListWnd::FillExpiryList() {
    // The combo box is refilled only when the session's dates have changed. The dates are kept in
    // the order received and a copy is sorted, because a sorted list would differ from an unsorted
    // source at every call.
    if (!m_pExpiryList || !SessionExists() || gApp.m_ExpiryDates == m_listedExpiries) return;
    m_listedExpiries = gApp.m_ExpiryDates;
    std::vector<int32_t> dates = m_listedExpiries;
    std::sort(dates.begin(), dates.end());
    // Only neighbours are compared when duplicates are removed, so the sort above has to come
    // first.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    m_pExpiryList->ResetContent();
    for (const int32_t date : dates) {
        char text[16] = {};
        CUtility::FormatDateTime(date, text, nullptr);
        m_pExpiryList->AddString(text);
    }
}

void COutstandingVListWnd::OnSetFocus(CWidgetWnd*) {
    // The window hands the focus on to its list, so that the keys work on the rows.
    if (m_pList) m_pList->SetFocus();
}

// Left empty on purpose of the override: the base class does not get to handle a double click of
// the right button.
void COutstandingVListWnd::OnRButtonDblClk(UINT, CPoint) {}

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
    // The menu commands are recognised as a range, so their numbers must stay consecutive, with
    // kMenuCancel first and kMenuExport last.
    if (id >= kMenuCancel && id <= kMenuExport) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CVListWnd::OnCommand(wParam, lParam);
}

// ---- the fields ----

void COutstandingVListWnd::OnFieldNotify(UINT id, LPARAM lParam) {
    if (!OnFilterFieldNotify(id, lParam)) return;
    // The dialog is given this window's handle; its closing comes back as
    // WM_CLIENT_DETAILS_CLOSED, where OnClientDetailsClosed takes the chosen account.
    if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_OUTSTANDING_ORDERS_LIST, 1, GetSafeHwnd());
}

LRESULT COutstandingVListWnd::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    TakeChosenAccount(wParam, lParam);
    return 0;
}

// ---- filters ----

bool COutstandingVListWnd::PassesFilters(const OUT_ORD_LIST_INFO& r) const {
    // A row must pass all the filters. Only its first symbol is compared, so a spread is not found
    // by its second one.
    if (!FilterMatches(FLD_SYMBOL, r.strSymbol1) || !FilterMatches(FLD_EXPIRY, r.strExpiry) ||
        !FilterMatches(FLD_PROCLI, r.strProCli) || !FilterMatches(FLD_ACCOUNT, r.strAccount) ||
        !FilterMatches(FLD_INSTRUMENT, r.strInstrument) || !FilterMatches(FLD_STRIKE, r.strStrike) ||
        !FilterMatches(FLD_OPTTYPE, r.strOptionType))
        return false;
    const std::string& side = m_filter[FLD_BOOKSIDE];
    const std::string& bs = r.strBuySell;
    if (side.empty() || side == "ALL") return true;
    // "RL" covers both plain sides and "SPD" both spread sides, while the other choices name one
    // side exactly. With "SPD", rows of "BSP" and "SSP" stay and a row of "B" goes. A text that is
    // none of the choices lets no row through.
    if (side == "RL") return bs == "B" || bs == "S";
    if (side == "SPD") return bs == "BSP" || bs == "SSP";
    if (side == "B" || side == "S" || side == "BSP" || side == "SSP") return bs == side;
    return false;
}

void COutstandingVListWnd::RebuildList() {
    // The selected row is remembered before the list is emptied, so that UpdateCount gets it once
    // the rows have new positions.
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    m_shown.clear();
    if (m_pModel) {
        // m_shown takes pointers to the model's rows, not copies. Whoever removes a row from the
        // model must take it out of m_shown first.
        m_pModel->ForEach([&](OUT_ORD_LIST_INFO& r) {
            if (r.bRemoved == 0 && PassesFilters(r)) m_shown.push_back(&r);
        });
        std::sort(m_shown.begin(), m_shown.end(), OrderLogNewestFirst);
    }
    m_newestFirst = m_pModel != nullptr;
    UpdateCount(selected);
}

// ---- the list ----

void COutstandingVListWnd::OnGetDispInfo(LPARAM lParam) {
    // A marked row leaves the shown rows when it is marked; none is drawn here.
    FillDispInfo(lParam, m_shown, kColumnCount, [](const OUT_ORD_LIST_INFO& r, int column) {
        return r.bRemoved != 0 ? nullptr : &ColumnText(r, column);
    });
}

void COutstandingVListWnd::OnColumnClick(int column) {
    // The column is used as an index into the group table below, so a number outside the table
    // must not pass.
    if (column < 0 || column >= kColumnCount) return;
    const OUT_ORD_LIST_INFO* selected = SelectedRow();
    const bool ascending = NextSortAscending(gOrderLogSortDirection[kOrderLogColumnGroup[column]], !IsNumberColumn(column));
    // Cleared because the rows no longer stand newest first. Only the shown rows are sorted, so
    // the next RebuildList puts them back in that order.
    m_newestFirst = false;
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](const OUT_ORD_LIST_INFO* a, const OUT_ORD_LIST_INFO* b) {
        // The descending sort swaps the two rows instead of negating the result: a negated
        // comparison would be true both ways for equal rows, which the sort does not allow. Rows
        // equal in the column keep their previous order.
        return ascending ? OrderLogLess(*a, *b, column) : OrderLogLess(*b, *a, column);
    });
    UpdateCount(selected);
}

void COutstandingVListWnd::OnListItemChanged(LPARAM lParam) {
    CWnd* order = CompanionForNewSelection(lParam, WT_ORDER_WINDOW);
    if (order == nullptr) return;
    int line = SelectedLine();
    if (line < 0) line = 0;
    double number = 0;
    if (line < static_cast<int>(m_shown.size())) number = std::atof(m_shown[static_cast<size_t>(line)]->strOrderNo.c_str());
    // The number is passed by its address. That works because SendMessage returns only after the
    // order window has handled it; a posted message would find the local variable gone. With no
    // rows shown, the number is 0.
    order->SendMessage(WM_ORDER_LIST_VIEW_KEY, VK_DOWN, reinterpret_cast<LPARAM>(&number));
}

void COutstandingVListWnd::OnListKeyDown(LPARAM lParam) { ForwardListKey(lParam, WT_ORDER_WINDOW, WM_ORDER_LIST_VIEW_KEY); }

void COutstandingVListWnd::OnListRClick(LPARAM lParam) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // A click below the last row has a negative item number and opens no menu.
    if (m_shown.empty() || nm->iItem < 0) return;
    TrackListMenu({{kMenuCancel, "Order Cancellation"},
                   {kMenuModify, "Order Modification"},
                   {kMenuStatus, "Order Status"},
                   {kMenuExport, "Export"}});
}

void COutstandingVListWnd::SendRequest(int16_t action, double orderNumber, int16_t requester) {
    ORDER_ACTION_REQUEST request{};
    request.nAction = action;
    request.dOrderNumber = orderNumber;
    request.nRequester = requester;
    // The requests of this window always name market 1 and never ask for an immediate fetch,
    // unlike the order keys of the inquiry window.
    request.nMarket = 1;
    request.lFetchAtOnce = 0;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

void COutstandingVListWnd::OnMenuCommand(UINT id) {
    // With no rows shown there is nothing to act on or to export.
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
        // A spread order has its own status action, chosen by the row's market letter "S".
        SendRequest(row->strMarket == "S" ? kActionSpreadOrderStatus : kActionOrderStatus, number, kRequesterOutstanding);
        break;
    default: break;
    }
}

LRESULT COutstandingVListWnd::OnOrderLogCommand(WPARAM action) {
    double number = 0;
    if (const int line = SelectedLineOrFirst(m_shown.size()); line >= 0) {
        number = std::atof(m_shown[static_cast<size_t>(line)]->strOrderNo.c_str());
        const std::string letter = GetOrderMarketLetter(number);
        // The two status keys apply only to their own kind of order. On a row with letter "S" the
        // plain status key sends number 0, so the request still goes out but names no order. The
        // other actions keep the number whatever the letter.
        if ((action == kActionOrderStatus && letter != "N") || (action == kActionSpreadOrderStatus && letter != "S")) number = 0;
    }
    SendRequest(static_cast<int16_t>(action), number, kRequesterCommand);
    return 1;
}

std::string COutstandingVListWnd::GetOrderMarketLetter(double orderNumber) const {
    OUT_ORD_LIST_INFO* row = nullptr;
    // "E" stands for an order the model does not hold. It equals neither "N" nor "S", so both
    // status keys then send number 0.
    if (!m_pModel || !m_pModel->Lookup(orderNumber, row)) return "E";
    return row->strMarket;
}

// ---- export ----

int COutstandingVListWnd::Export() {
    const std::string path = AskExportPath("OrderLogExport");
    // An empty path means that no file was chosen; nothing is written and the result is 0.
    return path.empty() ? 0 : WriteCsv(path);
}

int COutstandingVListWnd::WriteCsv(const std::string& path) {
    // The file follows m_shown, so it has the filtered rows in the order on the screen. Returning
    // false leaves a row marked as removed out of the file.
    return WriteCsvRows(path, std::vector<std::string>(std::begin(kColumnTitles), std::end(kColumnTitles)), m_shown.size(),
                        [&](size_t n, std::vector<std::string>& cells) {
                            const OUT_ORD_LIST_INFO& r = *m_shown[n];
                            if (r.bRemoved != 0) return false;
                            for (int c = 0; c < kColumnCount; ++c) cells.push_back(ColumnText(r, c));
                            return true;
                        },
                        "\r\n", "Order log");
}
