/*
 * Keeps one dialog that lists the buy-back records of the CM market and stays alive while hidden.
 * The first show sends a download request; the answers and later broadcasts arrive in OnHostData,
 * and StoreRecord puts each record into the local database. The list is never filled from a
 * message: FillList reads the records back from the database. gDownloadNeeded stays set until an
 * answer marked as the last arrives, and is set again when the window is destroyed. Create must
 * come first, since it registers the window for host data.
 */
#include "offline/buyback.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

constexpr int kMarketCM = 0;
constexpr DWORD kListInfoTip = 0x0400;
constexpr size_t kPrintWidth = 100;

// Program-wide: the first show of a run (and of a window made again) asks the host for everything.
std::atomic<bool> gDownloadNeeded{true};

struct Column {
    const char* heading;
    int format;
    int width;
};
// In the order of the texts BuyBackColumns returns. FillList pairs the two by index, so a column
// added here needs its text at the same place there.
constexpr Column kColumns[] = {
    {"Symbol", LVCFMT_LEFT, 80},           {"Series", LVCFMT_CENTER, 43},        {"Low Prc. Today", LVCFMT_RIGHT, 80},
    {"High Prc. Today", LVCFMT_RIGHT, 80}, {"Wt. Avg. Today", LVCFMT_RIGHT, 80}, {"Volume Today", LVCFMT_RIGHT, 80},
    {"Prev. Volume", LVCFMT_RIGHT, 80},    {"Prev. Low Prc.", LVCFMT_RIGHT, 80}, {"Prev. High Prc.", LVCFMT_RIGHT, 80},
    {"Prev. Wt. Avg.", LVCFMT_RIGHT, 80},  {"Total Volume", LVCFMT_RIGHT, 80},   {"Start Date", LVCFMT_CENTER, 80},
    {"End Date", LVCFMT_CENTER, 80},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

int32_t WireLong(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
// The eight bytes are put in host order as an integer and then taken as the bits of a double, not
// converted: 3F F0 and six zero bytes give 1.0.
double WireDouble(const uint8_t* p) { return std::bit_cast<double>(ReadBE64(p)); }

// A blank-padded text of width characters into out (width + 1), trailing blanks cut.
void WireText(const uint8_t* p, int width, char* out) {
    std::memcpy(out, p, static_cast<size_t>(width));
    out[width] = '\0';
    for (int i = width - 1; i >= 0 && (out[i] == ' ' || out[i] == '\0'); --i) out[i] = '\0';
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Prices are whole hundredths: 12345 shows as "123.45".
std::string Price(int32_t hundredths) { return Format("%-.2f", hundredths / 100.0); }

std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

// Header fields are read in host order, unlike the big-endian body. The copy avoids an unaligned
// read at an odd address.
int16_t HeaderField(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, sizeof v);
    return v;
}

}  // namespace

// Reads bytes 0 to 61, so the caller must know they are there. The wire has the previous figures
// before today's and high before low, the reverse of the list's columns in both cases.
ldb_buyback_info BuyBackFromWire(const uint8_t* wire) {
    ldb_buyback_info r{};
    r.iBuyBackNo = static_cast<int16_t>(ReadBE16(wire));
    WireText(wire + 2, 10, r.cSymbol);
    WireText(wire + 12, 2, r.cSeries);
    r.dPrevVolume = WireDouble(wire + 14);
    r.lPrevHighPrice = WireLong(wire + 22);
    r.lPrevLowPrice = WireLong(wire + 26);
    r.lPrevWtAvgPrice = WireLong(wire + 30);
    r.dVolumeToday = WireDouble(wire + 34);
    r.lHighPriceToday = WireLong(wire + 42);
    r.lLowPriceToday = WireLong(wire + 46);
    r.lWtAvgPriceToday = WireLong(wire + 50);
    r.lStartDate = WireLong(wire + 54);
    r.lEndDate = WireLong(wire + 58);
    return r;
}

std::vector<std::string> BuyBackColumns(const ldb_buyback_info& r) {
    // One character longer than the field and zeroed, so the text ends even when the field is
    // full.
    char symbol[sizeof r.cSymbol + 1] = {};
    char series[sizeof r.cSeries + 1] = {};
    std::memcpy(symbol, r.cSymbol, sizeof r.cSymbol);
    std::memcpy(series, r.cSeries, sizeof r.cSeries);
    // The total volume is not stored but added up here, and has two decimals where the single
    // volumes have none: 1500 today and 2500 before give "1500", "2500" and "4000.00".
    return {symbol,
            series,
            Price(r.lLowPriceToday),
            Price(r.lHighPriceToday),
            Price(r.lWtAvgPriceToday),
            Format("%-.0f", r.dVolumeToday),
            Format("%-.0f", r.dPrevVolume),
            Price(r.lPrevLowPrice),
            Price(r.lPrevHighPrice),
            Price(r.lPrevWtAvgPrice),
            Format("%-.2f", r.dVolumeToday + r.dPrevVolume),
            DateText(r.lStartDate),
            DateText(r.lEndDate)};
}

CBuyBack::CBuyBack(CWidgetWnd* parent) : CDialog(IDD_BUY_BACK, parent) {}

// Repeats what OnDestroy does, for an object whose window was not destroyed that way;
// m_bRegistered keeps the window from being unregistered twice.
CBuyBack::~CBuyBack() {
    if (SessionExists()) {
        if (m_bRegistered) gApp.UnregisterWindow(WT_BUY_BACK, this);
        gApp.ClearDialog(this);
    }
    m_bRegistered = false;
    gDownloadNeeded = true;
}

bool CBuyBack::IsDownloadNeeded() { return gDownloadNeeded; }

// The window ends up hidden, so no request goes out until it is really shown. If the base class
// cannot create it, nothing is registered.
BOOL CBuyBack::Create() {
    if (!CDialog::Create(IDD_BUY_BACK, m_parentWnd)) return FALSE;
    ShowWindow(SW_HIDE);
    // Hidden as it is, it is the window the CM market's buy-back answers and broadcasts reach.
    m_bRegistered = gApp.RegisterWindow(WT_BUY_BACK, this) >= 0;
    gApp.SetDialog(kKeptBuyBack, this, this);
    return TRUE;
}

void CBuyBack::OnDestroy() {
    if (m_bRegistered) gApp.UnregisterWindow(WT_BUY_BACK, this);
    m_bRegistered = false;
    gApp.ClearDialog(this);
    // A window made again downloads again.
    gDownloadNeeded = true;
    CDialog::OnDestroy();
}

BOOL CBuyBack::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_BUY_BACK_LIST))) {
        list->SetExtendedStyle(kListInfoTip | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        for (int c = 0; c < kColumnCount; ++c)
            list->InsertColumn(c, kColumns[c].heading, kColumns[c].format, kColumns[c].width);
    }
    for (int id : {IDC_BUY_BACK_STATUS, IDC_BUY_BACK_SYMBOL, IDC_BUY_BACK_SERIES}) SetDlgItemText(id, "");
    CenterWindow();
    return TRUE;
}

// The base class is not called, so OK repaints and leaves the dialog open.
void CBuyBack::OnOK() { Invalidate(); }

// Hidden, not destroyed: the window goes on storing broadcasts and the next show needs no new
// download once one has finished.
void CBuyBack::OnCancel() { ShowWindow(SW_HIDE); }

BOOL CBuyBack::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_BUY_BACK_PRINT) {
        OnPrint();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_BUY_BACK_EXIT) {
        ShowWindow(SW_HIDE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CBuyBack::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(IDC_BUY_BACK_LIST) && hdr->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The notification also comes when a row loses its selection; without this test that row's
        // symbol could replace the new one's.
        if ((change->uNewState & LVIS_SELECTED) != 0) ShowSelected(change->iItem);
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CBuyBack::ShowSelected(int row) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_BUY_BACK_LIST));
    // A row outside the list leaves both fields as they are.
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return;
    SetDlgItemText(IDC_BUY_BACK_SYMBOL, list->GetItemText(row, 0));
    SetDlgItemText(IDC_BUY_BACK_SERIES, list->GetItemText(row, 1));
}

// A show while a download is still unfinished finds the flag set and asks the host again from the
// start.
void CBuyBack::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show) return;
    if (gDownloadNeeded)
        RequestDownload();
    else
        FillList();
    CenterWindow();
}

void CBuyBack::RequestDownload() {
    // OnBuyBackResponse measures each answer's count against this, so a new request has to start
    // at 0.
    m_nReceived = 0;
    SetDlgItemText(IDC_BUY_BACK_STATUS, kTextBuyBackSending);
    // Printing stays off until FillList has rows to print.
    if (CWidgetWnd* print = GetDlgItem(IDC_BUY_BACK_PRINT)) print->EnableWindow(FALSE);
    uint8_t request[kBuyBackRequestLength] = {};
    request[8] = ' ';
    request[9] = ' ';
    const int16_t code = TC_BUY_BACK_REQ;
    const int16_t length = kBuyBackRequestLength;
    // Code and length go in host order, at the offsets a header has in both directions for the
    // code and here for the length.
    std::memcpy(request + 10, &code, sizeof code);
    std::memcpy(request + 38, &length, sizeof length);
    HWND channel = gApp.GetChannelWindowHandle(kMarketCM);
    if (channel == nullptr ||
        !gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, static_cast<WORD>(sizeof request))) {
        // Nothing will answer: say so; the flag stays set, so the next show asks again.
        SetDlgItemText(IDC_BUY_BACK_STATUS, kTextBuyBackRequestFailed);
        return;
    }
    SetDlgItemText(IDC_BUY_BACK_STATUS, kTextBuyBackWaiting);
}

LRESULT CBuyBack::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CBuyBack::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // Once the lock succeeds, each way through reaches ReleaseMessage below; a new early return in
    // between would skip it.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
    const auto* msg = static_cast<const uint8_t*>(data);
    const int length = HIWORD(wParam);
    const int market = LOWORD(wParam) & 0xFF;
    if (msg != nullptr && length >= kHostHeaderLength) {
        const int16_t code = HeaderField(msg, 10);
        // A value other than 0 here marks a host error: its text is shown, the waiting status is
        // cleared and the body is not read as records.
        if (HeaderField(msg, 12) != 0) {
            std::string text;
            CUtility::GetHostErrorTextString(msg, text, market, FALSE, static_cast<size_t>(length));
            CUtility::ShowMessageBox(this, 0, MB_OK | MB_ICONWARNING, 0, text.c_str());
            SetDlgItemText(IDC_BUY_BACK_STATUS, "");
        } else if (code == TC_BUY_BACK_RESP) {
            OnBuyBackResponse(msg, length);
        } else if (code == TC_BUY_BACK_BCAST && market == kMarketCM) {
            // The CO market's 7211 is another broadcast.
            OnBuyBackBroadcast(msg, length);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CBuyBack::StoreRecord(const uint8_t* wire) {
    // A record that cannot be stored is left out of the list; the rest still count.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->UpdateBuyBackLDB(BuyBackFromWire(wire)) != 0)
        CUtility::LogApplicationError("Buy-back record not stored");
}

void CBuyBack::OnBuyBackResponse(const uint8_t* msg, int length) {
    const uint8_t* body = msg + kHostHeaderLength;
    // An answer too short to say how many records it brings is not read.
    if (length < kHostHeaderLength + kBuyBackLastOffset + 1) return;
    const int count = static_cast<int16_t>(ReadBE16(body + kBuyBackCountOffset));
    // The count is taken as a running total over the answers of one download. If the first says 10
    // and the second 17, the second brings 7 new records, in its first 7 slots.
    int fresh = m_nReceived > 0 ? count - m_nReceived : count;
    // A count below what was already received gives 0, and a large one cannot lead past the slots
    // of one message.
    fresh = std::clamp(fresh, 0, kBuyBackSlots);
    for (int i = 0; i < fresh; ++i) StoreRecord(body + i * kBuyBackSlotLength);
    // 'T' marks the last answer. Until it comes the flag stays set and the list is not refilled,
    // though the records are already stored.
    if (body[kBuyBackLastOffset] == 'T') {
        gDownloadNeeded = false;
        FillList();
    }
    m_nReceived += fresh;
}

// Two bytes of count come first and the records follow back to back, without the slot spacing of
// an answer.
void CBuyBack::OnBuyBackBroadcast(const uint8_t* msg, int length) {
    if (length < kHostHeaderLength + 2) return;
    const uint8_t* body = msg + kHostHeaderLength;
    const int stated = static_cast<int16_t>(ReadBE16(body));
    // Only records the message holds whole are read.
    const int present = (length - kHostHeaderLength - 2) / kBuyBackWireLength;
    const int n = std::clamp(stated, 0, present);
    for (int i = 0; i < n; ++i) StoreRecord(body + 2 + i * kBuyBackWireLength);
    // A hidden list needs no refill, as the records are in the database for the next show.
    if (IsWindowVisible()) FillList();
}

void CBuyBack::FillList() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_BUY_BACK_LIST));
    CWidgetWnd* print = GetDlgItem(IDC_BUY_BACK_PRINT);
    std::vector<ldb_buyback_info> records;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetAllBuyBackRecs(records);
    if (list == nullptr) return;
    if (records.empty()) {
        list->DeleteAllItems();
        SetDlgItemText(IDC_BUY_BACK_STATUS, kTextNoBuyBacks);
        if (print) print->EnableWindow(FALSE);
        return;
    }
    // Taken before the rows are deleted; without an earlier selection the first row is used.
    int select = list->GetSelectionMark();
    if (select < 0) select = 0;
    list->DeleteAllItems();
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string> texts = BuyBackColumns(records[i]);
        const int row = list->InsertItem(static_cast<int>(i), texts[0]);
        for (int c = 1; c < kColumnCount; ++c) list->SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
    if (print) print->EnableWindow(TRUE);
    // The row selected before stays selected while it exists.
    select = std::min(select, list->GetItemCount() - 1);
    list->SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetSelectionMark(select);
    ShowSelected(select);
    SetDlgItemText(IDC_BUY_BACK_STATUS, "");
    list->SetFocus();
}

void CBuyBack::OnPrint() {
    CPrintView& view = CPrintView::Get();
    // The print view is shared, and its lines must not be replaced while a job is using them.
    if (view.IsPrinting()) return;
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_BUY_BACK_LIST));
    if (list == nullptr) return;
    std::vector<std::string> lines;
    CUtility::LIST_PRINT_REQUEST request;
    request.list = list;
    request.lines = &lines;
    request.lastRow = list->GetItemCount();
    // The last column is given by its index, hence one less than the count.
    request.lastColumn = kColumnCount - 1;
    request.header = TRUE;
    request.clear = TRUE;
    request.separator = "   ";
    CUtility::PrintListControl(request);
    view.m_Lines.clear();
    view.m_Lines.push_back(kBuyBackReportTitle);
    view.m_Lines.push_back(kBuyBackReportEnd);
    for (const std::string& line : lines) {
        // Each line of the list takes three on paper: the first 100 characters, the rest or an
        // empty line, and a rule. A line of 130 characters is split into 100 and 30.
        view.m_Lines.push_back(line.substr(0, kPrintWidth));
        view.m_Lines.push_back(line.size() > kPrintWidth ? line.substr(kPrintWidth) : std::string());
        view.m_Lines.push_back(std::string(kPrintWidth, '-'));
    }
    // The lines must be complete by now, since this starts the printing.
    view.OnCommand(ID_FILE_PRINT, this);
}
