// The active security list sheet and its "CO" page.
#include "inquiry/activesec.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr int16_t kMostActiveRequest = 1070;
constexpr int16_t kMostActiveAnswer = 1071;
constexpr size_t kRecordsAt = 42;
// A record is 36 bytes, big-endian: token at 0, traded value as a double at 4, quantity at 12,
// number of trades at 16, three prices at 20, 24 and 28, open interest at 32.
constexpr size_t kRecordLength = 36;
constexpr int kMarketCO = 1;
constexpr const char* kSending = "Sending Request To Host...";

struct Column {
    const char* heading;
    int format;
    int width;
};
// FillList writes by position in this table, so a column inserted here shifts the numbers it uses,
// and the printed headings in Print have to follow.
constexpr Column kColumns[] = {
    {"Instrument", LVCFMT_LEFT, 80},     {"Symbol", LVCFMT_LEFT, 100},       {"Expiry Date", LVCFMT_LEFT, 80},
    {"Strike Price", LVCFMT_LEFT, 80},   {"Option Type", LVCFMT_LEFT, 60},   {"Traded Value", LVCFMT_RIGHT, 100},
    {"Traded Qty", LVCFMT_RIGHT, 80},    {"No. Of Trades", LVCFMT_RIGHT, 80}, {"Opening Price", LVCFMT_RIGHT, 80},
    {"High Price", LVCFMT_RIGHT, 80},    {"Low Price", LVCFMT_RIGHT, 80},    {"Open Interest", LVCFMT_RIGHT, 80}};

// The format must hold exactly one conversion for a double. A result over 63 characters is cut.
std::string Printed(const std::string& format, double value) {
    char text[64] = {};
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// Right-aligned in nine places, so 1234 gets five leading blanks; the padding keeps the digits in
// line in the printed report as well.
std::string Count(int32_t value) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%9d", value);
    return text;
}

std::string ActiveField(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- the page ----

CFOActiveSec::CFOActiveSec() : CPropertyPage(IDD_FO_ACTIVE_SEC) {}

CListCtrl* CFOActiveSec::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_ACTIVE_LIST)); }

// The list gets its columns before the request goes, so an answer finds a list ready to be filled.
BOOL CFOActiveSec::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (CListCtrl* list = List()) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
            list->InsertColumn(c, kColumns[c].heading, kColumns[c].format, kColumns[c].width);
    }
    SendRequest();
    return TRUE;
}

// Posts one request to the CO channel's window and returns 1 if it was posted, 0 otherwise.
// m_bRequestPending lets only one request be out at a time; OnHostData or ShowHostError clears it
// when the answer comes.
int CFOActiveSec::SendRequest() {
    if (m_bRequestPending) return 0;
    // Requests go only while the CO session is active.
    if (!SessionExists() || gApp.m_MarketSession[kMarketCO].m_bActive.Load() != 1) {
        SetStatusText(CUtility::LoadStringText(61260));
        return 0;
    }
    uint8_t request[kHostHeaderLength] = {};
    HOST_MSG_HEADER header{};
    header.nTransactionCode = kMostActiveRequest;
    // The request is a bare header, so the message length is the header length.
    header.nMessageLength = kHostHeaderLength;
    std::memcpy(request, &header, sizeof header);
    // Set after the header is copied in, so that the copy cannot overwrite these two bytes.
    request[8] = 'A';
    request[9] = ' ';
    if (!gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMarketCO), WM_SEND_TO_HOST, 0, request,
                                     static_cast<WORD>(sizeof request)))
        return 0;
    SetStatusText(kSending);
    // Noted only once the post has succeeded; otherwise Refresh would stay blocked by a request
    // that never left.
    m_bRequestPending = 1;
    EnableSheetButtons(false);
    return 1;
}

// Adds the records of one answer to the list. The first answer after a request replaces the old
// rows; one that arrives with no request pending is appended to them.
void CFOActiveSec::FillList(const uint8_t* msg, size_t length) {
    CListCtrl* list = List();
    if (list == nullptr || msg == nullptr || length < kRecordsAt) return;
    // The pending flag doubles as the sign that the old rows are out of date, so the caller must
    // leave it set until this has run.
    if (m_bRequestPending == 1) {
        list->DeleteAllItems();
        m_bRequestPending = 0;
    }
    // The count is read only as far as the message holds records.
    const int16_t count = static_cast<int16_t>(ReadBE16(msg + 40));
    // Whole records only. A message of 114 bytes holds (114 - 42) / 36 = 2, so a count of 5 still
    // reads two, and a negative count reads none.
    const size_t held = (length - kRecordsAt) / kRecordLength;
    const size_t records = std::min(static_cast<size_t>(std::max<int16_t>(count, 0)), held);
    int row = list->GetItemCount();
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* r = msg + kRecordsAt + kRecordLength * i;
        ldb_security_info s{};
        const int32_t token = static_cast<int32_t>(ReadBE32(r));
        // A token the local database does not know is skipped before a row is inserted. Because
        // row moves on only at the end of the loop, the list gets no gap.
        if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByToken(token, &s) != 0) continue;
        const int decimals = s.iPricePrecision;
        const std::string instrument = ActiveField(s.cInstrumentName, sizeof s.cInstrumentName);
        list->InsertItem(row, instrument);
        list->SetItemText(row, 1, ActiveField(s.cSymbol, sizeof s.cSymbol));
        char date[32] = {}, time[32] = {};
        CUtility::FormatDateTime(s.lExpiryDate, date, time);
        list->SetItemText(row, 2, date);
        std::string format;
        // Futures keep an empty strike column. For the rest the stored strike is in hundredths, so
        // 12550 is 125.5 before formatting.
        if (instrument.rfind("FUT", 0) != 0) {
            BuildFloatFormat(format, -1, decimals, TRUE);
            list->SetItemText(row, 3, Printed(format, s.lStrikePrice / 100.0));
        }
        const std::string option = ActiveField(s.cOptionType, sizeof s.cOptionType);
        if (option != "XX") list->SetItemText(row, 4, option);
        // The eight bytes are the bit pattern of a double, so they are reinterpreted and not
        // converted as an integer. The value is then divided by 100: 123456.7 gives 1234.567, plus
        // 0.005 is 1234.572, cut to 123457 hundredths, shown as 1234.57.
        const double value = std::bit_cast<double>(ReadBE64(r + 4));
        // Rounded to two decimals (half up) in a field of 15.
        const double rounded = static_cast<double>(static_cast<int64_t>((value / 100 + 0.005) * 100)) / 100;
        BuildFloatFormat(format, 15, 2, FALSE);
        list->SetItemText(row, 5, Printed(format, rounded));
        list->SetItemText(row, 6, Count(static_cast<int32_t>(ReadBE32(r + 12))));
        list->SetItemText(row, 7, Count(static_cast<int32_t>(ReadBE32(r + 16))));
        BuildFloatFormat(format, 9, decimals, TRUE);
        // The prices at offsets 20, 24 and 28 go to columns 8, 9 and 10, from hundredths and with
        // the contract's own decimals.
        for (int c = 0; c < 3; ++c)
            list->SetItemText(row, 8 + c, Printed(format, static_cast<int32_t>(ReadBE32(r + 20 + 4 * c)) / 100.0));
        list->SetItemText(row, 11, Count(static_cast<int32_t>(ReadBE32(r + 32))));
        ++row;
    }
}

// Ends the pending request, so that Refresh can send again. The rows of the last good answer stay
// in the list.
void CFOActiveSec::ShowHostError(const std::string& text) {
    m_bRequestPending = 0;
    EnableSheetButtons(true);
    SetStatusText(text);
}

// Switches Refresh and Print together. Does nothing for a button that does not exist yet, which is
// the case while the page sends its first request.
void CFOActiveSec::EnableSheetButtons(bool enable) {
    CPropertySheet* sheet = GetSheet();
    if (sheet == nullptr) return;
    // Cancel stays usable: an unanswered request must not leave the sheet stuck.
    for (int id : {IDOK, static_cast<int>(ID_APPLY_NOW)})
        if (CWidgetWnd* b = sheet->GetDlgItem(id)) b->EnableWindow(enable ? TRUE : FALSE);
}

void CFOActiveSec::SetStatusText(const std::string& text) { SetDlgItemText(IDC_ACTIVE_STATUS, text); }

// The base is asked first and its brush is kept for other control kinds. For the dialog, scroll
// bars and static texts it sets black on grey and returns a grey brush to match.
HBRUSH CFOActiveSec::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    HBRUSH brush = CPropertyPage::OnCtlColor(dc, wnd, nCtlColor);
    if (dc == nullptr || (nCtlColor != CTLCOLOR_DLG && nCtlColor != CTLCOLOR_SCROLLBAR && nCtlColor != CTLCOLOR_STATIC))
        return brush;
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(192, 192, 192));
    // Made once and kept by the page: the brush is used after this returns, so a local one would
    // be gone too early.
    if (!m_pBrush) m_pBrush = std::make_unique<CBrush>(RGB(192, 192, 192));
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

// ---- the sheet ----

void CActiveSec::Install() {
    VEVARORADEre::SetCommandTarget(ID_ACTIVE_SECURITY_LIST, [](CWnd*, int) { return ShowActiveSecurityList() != 0; });
}

// The sheet kept by the session from an earlier command, or null. The cast also gives null if the
// slot holds another kind of dialog.
CActiveSec* CActiveSec::Kept() {
    return SessionExists() ? dynamic_cast<CActiveSec*>(gApp.GetDialog(kKeptActiveSecurities)) : nullptr;
}

// Reuses the kept sheet or builds one, then asks it to show itself. Returns 1 if that message was
// posted, 0 without a session or a window.
int CActiveSec::ShowActiveSecurityList() {
    if (!SessionExists()) return 0;
    CActiveSec* sheet = Kept();
    // A sheet whose window could not be made is built again, not kept unusable for the run.
    if (sheet != nullptr && sheet->GetSafeHwnd() == nullptr) {
        gApp.ClearDialog(sheet);
        delete sheet;
        sheet = nullptr;
    }
    if (sheet == nullptr) {
        sheet = new CActiveSec("Active Security List", dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), 0);
        // The constructor makes no window while the CO session is inactive. Such a sheet is
        // deleted here before it is ever kept.
        if (sheet->GetSafeHwnd() == nullptr) {
            delete sheet;
            return 0;
        }
        gApp.SetDialog(kKeptActiveSecurities, sheet, sheet);
    }
    // Posted and not called, so the sheet comes to the front only after the command has been dealt
    // with.
    return ::PostMessage(sheet->GetSafeHwnd(), WM_OPEN_WINDOW, 0, 0) ? 1 : 0;
}

CActiveSec::CActiveSec(const std::string& caption, CWidgetWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    // The page exists only if the CO session is active at this moment. It is added before Create,
    // so that the window is built with it.
    if (SessionExists() && gApp.m_MarketSession[kMarketCO].m_bActive.Load() == 1) {
        m_pPage = std::make_unique<CFOActiveSec>();
        AddPage(m_pPage.get());
    }
    // Without a page there is nothing to show: no window.
    if (m_pPage) Create(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0);
}

CActiveSec::~CActiveSec() {
    // The base must let go of the page before m_pPage frees it.
    if (GetPageCount() > 0) RemovePage(m_pPage.get());
    // Skipped when PostNcDestroy has run, as that clears the flag; this covers a sheet deleted
    // without it.
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_ACTIVE_SECURITIES, this);
    if (SessionExists()) gApp.ClearDialog(this);
}

BOOL CActiveSec::OnInitDialog() {
    // Listed before the page's first request goes, so that its answer finds the sheet.
    m_bRegistered = SessionExists() && gApp.RegisterWindow(WT_ACTIVE_SECURITIES, this) >= 0;
    const BOOL result = CPropertySheet::OnInitDialog();
    CWidgetWnd* apply = GetDlgItem(static_cast<int>(ID_APPLY_NOW));
    CWidgetWnd* cancel = GetDlgItem(IDCANCEL);
    CWidgetWnd* ok = GetDlgItem(IDOK);
    if (apply != nullptr && cancel != nullptr && ok != nullptr) {
        // Cancel and Apply trade places, so the order on screen becomes Refresh, Print, Cancel.
        // The rectangles come in screen coordinates, while MoveWindow takes those of the parent,
        // hence the conversion. Both are read before either button moves.
        RECT a{}, c{};
        apply->GetWindowRect(&a);
        cancel->GetWindowRect(&c);
        ScreenToClient(&a);
        ScreenToClient(&c);
        apply->MoveWindow(c.left, c.top, c.right - c.left, c.bottom - c.top);
        cancel->MoveWindow(a.left, a.top, a.right - a.left, a.bottom - a.top);
        // Only the captions change. The ids stay, so in OnCommand IDOK means refresh and
        // ID_APPLY_NOW means print.
        apply->SetWindowText("&Print");
        ok->SetWindowText("&Refresh");
        cancel->SetWindowText("&Cancel");
        // Moves Print directly behind Refresh in the window order, which the Tab key follows;
        // position and size stay.
        apply->SetWindowPos(ok->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        apply->EnableWindow(FALSE);
        for (CWidgetWnd* b : {ok, apply, cancel}) CUtility::SetControlExStyle(this, b, WS_EX_STATICEDGE);
    }
    // The page's first request went while the buttons did not exist yet.
    if (m_pPage && m_pPage->m_bRequestPending) m_pPage->EnableSheetButtons(false);
    return result;
}

LRESULT CActiveSec::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_OPEN_WINDOW) {
        ShowWindow(SW_SHOW);
        SetFocus();
        return 1;
    }
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

// The low byte of wParam is the market and its high word the message length: 0x00720001 is market
// 1 with 114 bytes. An answer for another market, a shorter message than a header or another
// transaction code is passed over.
LRESULT CActiveSec::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    const size_t length = HIWORD(wParam);
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && length >= kHostHeaderLength &&
        (wParam & 0xFF) == kMarketCO && m_pPage) {
        const auto* msg = static_cast<const uint8_t*>(data);
        HOST_MSG_HEADER header{};
        std::memcpy(&header, msg, sizeof header);
        // An error answer carries no records: its text goes to the status line and the list is
        // left alone.
        if (header.nTransactionCode == kMostActiveAnswer && header.nErrorCode != 0) {
            std::string text;
            CUtility::GetHostErrorTextString(msg, text, kMarketCO, TRUE, length);
            m_pPage->ShowHostError(text);
        } else if (header.nTransactionCode == kMostActiveAnswer) {
            m_pPage->SetStatusText("");
            m_pPage->EnableSheetButtons(true);
            m_pPage->FillList(msg, length);
            // Cleared once more because FillList returns early on a message too short for the
            // record count, and the request would otherwise stay pending. It must not move above
            // FillList, which needs the flag to empty the list.
            m_pPage->m_bRequestPending = 0;
        }
    }
    // Runs whatever the checks above decided, and only after the last use of the message data.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

BOOL CActiveSec::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Code 0 is a button click and code 1 an accelerator key; both are treated alike.
    if (code == BN_CLICKED || code == 1) {
        CPropertyPage* active = GetActivePage();
        // True only for the caption "CO" exactly, since a longer caption gives a longer piece to
        // compare.
        const bool co = active != nullptr && active->Caption().substr(0, 9) == "CO";
        if (id == IDOK) {
            if (co && m_pPage) m_pPage->SendRequest();
            return TRUE;
        }
        if (id == IDCANCEL) {
            // Destroys the window instead of hiding it. PostNcDestroy then takes the sheet out of
            // the session, and the next command builds a new one with a new request.
            DestroyWindow();
            return TRUE;
        }
        if (id == ID_APPLY_NOW) {
            if (co) Print();
            return TRUE;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

// Builds the report in the shared print view and opens its preview. It stops while the view is
// printing, because it would replace the lines being printed.
void CActiveSec::Print() {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting() || !m_pPage) return;
    CListCtrl* list = m_pPage->List();
    if (list == nullptr) return;
    view.m_Lines.clear();
    // The view's lines have a fixed layout: title at 0, closing line at 1, then pairs of an empty
    // line and a text. The three headings take 2 to 7, so the list rows start at 8.
    view.m_Lines.push_back("ACTIVE SECURITY  REPORT");
    view.m_Lines.push_back("End of REPORT");
    for (const char* heading :
         {"\tInstru    Symbol    Expiry Date   Strike    Opt      Traded Value       Traded    No.Of     Opening     "
          "High       Low       Open Int.",
          "\t                                  Price     Typ                          Qty      Trades     Price      "
          "Price      Price",
          " "}) {
        view.m_Lines.push_back("");
        view.m_Lines.push_back(std::string(" ") + heading);
    }
    std::vector<std::string> lines;
    CUtility::LIST_PRINT_REQUEST request;
    request.list = list;
    request.lines = &lines;
    // An upper bound well above the twelve columns, not a count.
    request.lastRow = 5000;
    request.lastColumn = 5000;
    request.separator = "   ";
    CUtility::PrintListControl(request);
    for (const std::string& line : lines) {
        view.m_Lines.push_back("");
        view.m_Lines.push_back("\t " + line);
    }
    VEVARORADEre::SetPrinterLandscape();
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}

// Takes the sheet out of the session first, so that Kept cannot return one whose window is gone.
// Clearing m_bRegistered keeps the destructor from unregistering a second time.
void CActiveSec::PostNcDestroy() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_ACTIVE_SECURITIES, this);
    m_bRegistered = false;
    if (SessionExists()) gApp.ClearDialog(this);
    // Not deleted on the spot: after Cancel, OnCommand is still running on this object when
    // DestroyWindow leads here.
    platform::DeleteWhenIdle(this);
}
