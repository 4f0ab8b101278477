/*
 * Fills a modal dialog with the set limit of each code, one row per record. Opening the dialog
 * posts a single request over channel 1. The answers come back as WM_HOST_DATA window messages,
 * and their records gather in m_Rows until one is marked as the last. Only then are the rows
 * sorted by code and shown, and export and print enabled. A later sort reorders m_Rows and
 * rebuilds the list control from it, so the CSV file, written from m_Rows, and the printout, taken
 * from the list control, follow the order on screen.
 */
#include "limits/collateralview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridcore.h"
#include "core/utility.h"
#include "limits/ordlim.h"
#include "net/netmessages.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

// Kept in a row in place of an amount. Real amounts are formatted with two decimals, so even
// 9999999 becomes "9999999.00" and is never taken for this text.
constexpr const char* kClvUnlimitedCode = "9999999";
constexpr const char* kClvWaiting = "Waiting for Host to reply...";
constexpr int kClvWriteFailed = 2;
constexpr int kClvDialogFont = 6;  // upload status text: "Failed to write to file."

struct CLV_COLUMN {
    const char* heading;
    int width;
};
// The headings serve both the list control and the first line of the CSV file; the column order
// must match the subitems set in ShowRows and the column numbers in SortBy.
constexpr CLV_COLUMN kClvColumns[] = {{"TM/Participant ID", 100}, {"TM/Participant Name", 210}, {"Set Limit", 100}};

// The directions of the three columns' next sort, for the run of the program: for code and
// name 0 ascending, for the set limit 0 descending.
int g_nSortFlags[3] = {0, 0, 0};

// Reads a fixed-width field that may fill its whole width without a terminating zero, hence the
// bounded length. Trailing blanks are cut; for an all-blank field the search gives npos, npos + 1
// wraps to 0, and the text becomes empty.
std::string ClvText(const uint8_t* at, size_t width) {
    std::string s(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), width));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Applied only on the way out, to the list and the CSV file; the rows keep the number so that
// SortBy can compare it.
std::string ClvShown(const std::string& set) { return set == kClvUnlimitedCode ? std::string("Unlimited") : set; }

}  // namespace

CCollateralLimitView::CCollateralLimitView(CWidgetWnd* parent) : CDialog(IDD_COLLATERAL_VIEW, parent) {}

// Covers a view that goes away without OnDestroy having run; after OnDestroy the flag is false and
// nothing is unregistered twice.
CCollateralLimitView::~CCollateralLimitView() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_COLLATERAL_LIMIT_VIEW, this);
}

BOOL CCollateralLimitView::OnInitDialog() {
    CDialog::OnInitDialog();
    // A negative result means the window was not registered, and then it must not be unregistered
    // later.
    m_bRegistered = gApp.RegisterWindow(WT_COLLATERAL_LIMIT_VIEW, this) >= 0;
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLTV_LIST))) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
        int column = 0;
        for (const CLV_COLUMN& c : kClvColumns) list->InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
    }
    // The member shown comes from session 0 for market 0 and from session 1 for any other market,
    // while the request below always uses session 1 and channel 1.
    const CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(gApp.m_nMarket.load() == 0 ? 0 : 1)];
    std::string id = s.m_strMember;
    std::string name = s.m_strMemberName;
    id.erase(id.find_last_not_of(' ') + 1);
    name.erase(name.find_last_not_of(' ') + 1);
    SetDlgItemText(IDC_CLTV_MEMBER_ID, id);
    SetDlgItemText(IDC_CLTV_MEMBER_NAME, name);
    // Both stay disabled until the last answer has arrived, so a partial list cannot be exported
    // or printed.
    GetDlgItem(IDC_CLTV_EXPORT)->EnableWindow(FALSE);
    GetDlgItem(IDC_CLTV_PRINT)->EnableWindow(FALSE);
    uint8_t request[kCollateralViewLength] = {};
    // The user id rides in the header's first field; the rest of the request is empty.
    WriteBE32(request, static_cast<uint32_t>(gApp.m_MarketSession[1].m_nUserId.Load()));
    request[8] = ' ';
    request[9] = ' ';
    // The code and the length are copied in the machine's own byte order, unlike the big-endian
    // user id; ReadViewAnswer reads the code at offset 10 the same way, but the count as
    // big-endian.
    const int16_t code = TC_COLLATERAL_VIEW_REQ;
    const int16_t length = kCollateralViewLength;
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &length, 2);
    HWND channel = gApp.GetChannelWindowHandle(1);
    // The waiting text appears only when the request was really posted.
    if (channel != nullptr &&
        gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, kCollateralViewLength) != 0)
        SetDlgItemText(IDC_CLTV_STATUS, kClvWaiting);
    return TRUE;
}

LRESULT CCollateralLimitView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        // The high word of wParam is the message's length. A nonzero handle is released even when
        // the lock failed, and only after reading, since the rows are copied out of the locked
        // data.
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1))
            ReadViewAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam));
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CCollateralLimitView::ReadViewAnswer(const uint8_t* m, size_t length) {
    // The fixed part before the first record must be complete, or the subtraction below would wrap
    // around to a huge record count.
    if (m == nullptr || length < kCollateralViewFirstAt) return;
    int16_t code = 0;
    std::memcpy(&code, m + 10, 2);
    if (code != TC_COLLATERAL_VIEW_RESP) return;
    const int count = static_cast<int16_t>(ReadBE16(m + kCollateralViewCountAt));
    // Only the records the message holds: a count beyond them reads to its end.
    const size_t present = (length - kCollateralViewFirstAt) / sizeof(COLL_LIMIT_VIEW_REC);
    // A zero or negative count reads nothing. With a count of 50 and room for 20 whole records, 20
    // are read.
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), present) : 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = m + kCollateralViewFirstAt + i * sizeof(COLL_LIMIT_VIEW_REC);
        COLL_LIMIT_VIEW_INFO row;
        row.code = ClvText(r + offsetof(COLL_LIMIT_VIEW_REC, cCode), 12);
        row.name = ClvText(r + offsetof(COLL_LIMIT_VIEW_REC, cName), 25);
        const double set = ReadLimitDouble(r);
        // A negative amount stands for unlimited.
        if (set < 0) {
            row.setLimit = kClvUnlimitedCode;
        } else {
            // Amounts of 10,000,000 lakhs or more keep their digits: the width is a minimum.
            char text[64];
            // An amount of 25000000 gives 2.5, printed as "   2.50" in seven places and stored as
            // "2.50" once the leading blanks are cut.
            std::snprintf(text, sizeof text, "%7.2f", set / 10000000.0);
            row.setLimit = text;
            row.setLimit.erase(0, row.setLimit.find_first_not_of(' '));
        }
        m_Rows.push_back(std::move(row));
    }
    // Without the 'F' mark the rows just stay in m_Rows, and the next answer appends to them.
    if (m[kCollateralViewLastAt] != 'F') return;
    std::stable_sort(m_Rows.begin(), m_Rows.end(),
                     [](const COLL_LIMIT_VIEW_INFO& a, const COLL_LIMIT_VIEW_INFO& b) { return a.code < b.code; });
    // The rows are already ascending by code, so the first click on that heading must turn them to
    // descending.
    g_nSortFlags[0] = 1;
    ShowRows();
    GetDlgItem(IDC_CLTV_EXPORT)->EnableWindow(TRUE);
    GetDlgItem(IDC_CLTV_PRINT)->EnableWindow(TRUE);
    SetDlgItemText(IDC_CLTV_STATUS, "");
    GetDlgItem(IDC_CLTV_LIST)->SetFocus();
}

void CCollateralLimitView::ShowRows() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLTV_LIST));
    if (list == nullptr) return;
    if (QFont* font = gApp.m_pFont[kClvDialogFont]) list->SetFont(*font);
    list->DeleteAllItems();
    int i = 0;
    for (const COLL_LIMIT_VIEW_INFO& row : m_Rows) {
        list->InsertItem(i, row.code);
        list->SetItemText(i, 1, row.name);
        list->SetItemText(i, 2, ClvShown(row.setLimit));
        ++i;
    }
}

// Sorts by the column's current direction, then flips it for the next click. With flag 0 the set
// limit column puts the largest first and the flag becomes 1, so a second click puts the smallest
// first. Unlimited takes part as the number 9999999.
void CCollateralLimitView::SortBy(int column) {
    if (column < 0 || column > 2) return;
    const bool flag = g_nSortFlags[column] != 0;
    // Each comparison a strict weak order: equal keys compare false both ways.
    auto less = [column](const COLL_LIMIT_VIEW_INFO& a, const COLL_LIMIT_VIEW_INFO& b) {
        if (column == 0) return a.code < b.code;
        if (column == 1) return a.name < b.name;
        return std::strtod(a.setLimit.c_str(), nullptr) < std::strtod(b.setLimit.c_str(), nullptr);
    };
    // Code and name: flag 0 ascending; set limit: flag 0 descending.
    const bool descending = column == 2 ? !flag : flag;
    // Descending swaps the arguments instead of negating the result, which would make equal rows
    // compare true both ways and break the sort. Being stable, it leaves rows with equal keys in
    // their previous order.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&](const COLL_LIMIT_VIEW_INFO& a, const COLL_LIMIT_VIEW_INFO& b) {
        return descending ? less(b, a) : less(a, b);
    });
    g_nSortFlags[column] = flag ? 0 : 1;
    ShowRows();
}

BOOL CCollateralLimitView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only a column click carries an NMLISTVIEW that is read here, so the code is checked before
    // the cast.
    if (header != nullptr && static_cast<int>(header->idFrom) == IDC_CLTV_LIST && header->code == LVN_COLUMNCLICK)
        SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CCollateralLimitView::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_CLTV_EXPORT: OnExport(); return TRUE;
        case IDC_CLTV_PRINT: OnPrint(); return TRUE;
        case IDCANCEL: EndDialog(IDCANCEL); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCollateralLimitView::OnExport() {
    CFileDialog dialog(FALSE, "csv", "CollateralLimitExport", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return;
    ExportToCsv(dialog.GetPathName());
}

// Writes the headings and then m_Rows in their current order, with "Unlimited" in place of the
// stored number.
bool CCollateralLimitView::ExportToCsv(const std::string& path) {
    // Every field through the grid's CSV rule: a name holding a comma stays one field, and a
    // text a spreadsheet would take for a formula stays text.
    auto line = [](std::initializer_list<std::string> fields) {
        std::string out;
        bool first = true;
        for (const std::string& f : fields) {
            if (!first) out += ',';
            out += CGridCore::CsvField(f, ',', true);
            first = false;
        }
        return out + "\n";
    };
    std::vector<std::string> lines;
    lines.push_back(line({kClvColumns[0].heading, kClvColumns[1].heading, kClvColumns[2].heading}));
    for (const COLL_LIMIT_VIEW_INFO& row : m_Rows) lines.push_back(line({row.code, row.name, ClvShown(row.setLimit)}));
    if (CUtility::WriteFileLines(path, lines) == 1) return true;
    SetDlgItemText(IDC_CLTV_STATUS, CUtility::GetUploadStatusText(kClvWriteFailed));
    return false;
}

void CCollateralLimitView::OnPrint() {
    CPrintView& view = CPrintView::Get();
    // The line buffer is cleared and refilled below, which must not happen while a print is
    // running.
    if (view.IsPrinting()) return;
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLTV_LIST));
    if (list == nullptr) return;
    std::vector<std::string> rows;
    CUtility::LIST_PRINT_REQUEST request;
    request.list = list;
    request.lines = &rows;
    request.lastRow = list->GetItemCount();
    request.lastColumn = 2;
    request.header = TRUE;
    request.clear = TRUE;
    request.separator = "   ";
    CUtility::PrintListControl(request);
    std::string id;
    std::string name;
    GetDlgItemText(IDC_CLTV_MEMBER_ID, id);
    GetDlgItemText(IDC_CLTV_MEMBER_NAME, name);
    view.m_Lines.clear();
    view.m_Lines.push_back("COLLATERAL LIMIT VIEW");
    view.m_Lines.push_back("END OF REPORT");
    view.m_Lines.push_back(" PCM_ID : " + id + "\tPCM_NAME : " + name);
    for (const std::string& row : rows) view.m_Lines.push_back(" " + row);
    view.OnCommand(ID_FILE_PRINT, this);
}

void CCollateralLimitView::OnDestroy() {
    // Only the code column starts afresh; the name and set limit directions carry over to the next
    // view opened.
    g_nSortFlags[0] = 0;
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_COLLATERAL_LIMIT_VIEW, this);
    m_bRegistered = false;
    CDialog::OnDestroy();
}
