/*
 * Lets a user pick one of two statistics reports, set its copies and print it again. A market
 * change or the opening loads that market's request data and fills the list; selecting a row
 * enables the commands, and each command then works on the selected row and the current market.
 * The list's copies column is what a reprint counts by, while the same digit goes into the request
 * data and reaches the disk when the market changes or the dialog closes. Printing works through a
 * temporary copy of the published file.
 */
#include "reports/reprintdlg.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "printing/printview.h"
#include "reports/report.h"
#include "reports/reportfolder.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;
namespace fs = std::filesystem;

namespace {

// The two rows and the request file's entry slots they show.
constexpr int kRows = 2;
// Slots count from 0 and file extensions from 1, so slot 3 pairs with "A04" and slot 7 with "A08".
// The two arrays must stay in step, row by row.
constexpr int kRowSlots[kRows] = {3, 7};
const char* const kRowExtensions[kRows] = {"A04", "A08"};
// These are switched together by EnableCommands. They stay off until a row with a title is
// selected, so no command starts without a report.
constexpr int kCommands[] = {IDC_RPR_COPIES, IDC_RPR_SPIN, IDC_RPR_CHANGE, IDC_RPR_REPRINT};

// The range test comes before the array access, so the -1 of a combo box without a selection
// counts as not logged on.
bool MarketLoggedOn(int market) {
    return (market == 0 || market == 1) && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() != 0;
}

// The titles of the reprinted kinds by extension, as the raw printing names them.
std::string KindTitle(const std::string& extension) {
    // The match is exact and case-sensitive; an extension that is not in the table gives an empty
    // title.
    static const std::pair<const char*, const char*> kTitles[] = {
        {"A01", "OPEN ORDERS REPORT"},      {"A02", "ORDER LOG REPORT"},
        {"A03", "TRADES DONE TODAY REPORT"}, {"A04", "MARKET STATISTICS REPORT"},
        {"A05", "MARKET INDICES REPORT"},   {"A06", "SPREAD ORDER LOG REPORT"},
        {"A07", "SPREAD TRADES DONE TODAY REPORT"}, {"A08", "SPREAD MARKET STATISTICS REPORT"},
    };
    for (const auto& [ext, title] : kTitles)
        if (extension == ext) return title;
    return {};
}

}  // namespace

CReportReprintDialog::CReportReprintDialog(CWidgetWnd* parent)
    : CDialog(IDD_REPORT_REPRINT, parent), m_pPrinter(std::make_unique<COTPrintHelper>()) {
    // The index is the market number, as Data() takes it: 0 capital market, 1 derivatives.
    m_pData[0] = std::make_unique<CCMRRQData>();
    m_pData[1] = std::make_unique<CFORRQData>();
}

CReportReprintDialog::~CReportReprintDialog() = default;

void CReportReprintDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RPR_COPIES, m_nCopies);
    // This admits 10, but a stored count is one digit, so OnChangeCopies refuses 10 with its own
    // text on the status line.
    DDV_MinMaxInt(dx, m_nCopies, 0, 10);
}

BOOL CReportReprintDialog::OnInitDialog() {
    // The base call comes first because the code below looks up the dialog's controls.
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_RPR_SPIN));
    auto* markets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RPR_MARKET));
    if (list != nullptr) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Report Title", LVCFMT_LEFT, 180);  // "SPREAD MARKET STATISTICS" whole
        list->InsertColumn(1, "Copies", LVCFMT_LEFT, 45);
        list->InsertColumn(2, "Last Generated Date", LVCFMT_LEFT, 115);
        list->InsertColumn(3, "Last Generated Time", LVCFMT_LEFT, 115);
    }
    if (spin != nullptr) {
        spin->SetBuddy(GetDlgItem(IDC_RPR_COPIES));
        // The spin button stops at 9, the largest count the one-character field of the request
        // record can hold.
        spin->SetRange(0, 9);
    }
    if (markets != nullptr) {
        // The market must be settled before the list is filled. With both markets logged on,
        // market 1 wins; with neither, m_nCurrentMarket stays -1, Data() gives null and the list
        // stays empty.
        for (int market = 0; market < 2; ++market) {
            markets->AddString(CAppSession::GetMarketName(market));
            // The last logged-on market is the current one.
            if (MarketLoggedOn(market)) {
                markets->SetCurSel(market);
                m_nCurrentMarket = static_cast<int16_t>(market);
            }
        }
    }
    EnableCommands(false);
    PopulateReportList();
    if (list != nullptr) list->SetFocus();
    if (auto* copies = dynamic_cast<CEdit*>(GetDlgItem(IDC_RPR_COPIES))) copies->LimitText(1);
    // FALSE tells the dialog manager that the focus was already set here, so it does not move it
    // to the first control.
    return FALSE;
}

// Rows are inserted, not replaced, so a caller must empty the list before filling it again. The
// load reads the file afresh, and copies changed but not yet saved would be lost.
void CReportReprintDialog::PopulateReportList() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    CRRQData* data = Data(m_nCurrentMarket);
    if (list == nullptr || data == nullptr) return;
    data->LoadRequestFile();
    for (int row = 0; row < kRows; ++row) {
        CRRQData::ENTRY_TEXT entry;
        // Market 0 has five entries, so slot 7 comes back blank and its second row has no title.
        data->GetEntry(entry, kRowSlots[row]);
        list->InsertItem(row, entry.name);
        list->SetItemText(row, 1, entry.copies);
        list->SetItemText(row, 2, entry.date);
        list->SetItemText(row, 3, entry.time);
    }
}

// An empty title is how the callers recognise a row that is out of range or has no report behind
// it.
std::string CReportReprintDialog::RowTitle(int row) const {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return {};
    std::string title = list->GetItemText(row, 0);
    while (!title.empty() && (title.back() == ' ' || title.back() == '\0')) title.pop_back();
    return title;
}

void CReportReprintDialog::EnableCommands(bool on) {
    for (int id : kCommands)
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
}

void CReportReprintDialog::ShowStatus(const std::string& text) { SetDlgItemText(IDC_RPR_STATUS, text); }

// A click on a place without a title switches the commands off; a key press there leaves the
// status text and the commands as they were.
void CReportReprintDialog::SelectRow(int row, bool click) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    if (list == nullptr) return;
    m_nSelectedRow = static_cast<int16_t>(row);
    const std::string title = RowTitle(row);
    if (!title.empty()) {
        ShowStatus(title + " report has been selected");
        SetDlgItemText(IDC_RPR_COPIES, list->GetItemText(row, 1));
        EnableCommands(true);
    } else if (click) {
        ShowStatus("No report has been selected");
        EnableCommands(false);
    }
}

void CReportReprintDialog::OnListClick() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    // GetNextItem gives -1 when nothing is selected, which ends in the "No report" branch.
    if (list != nullptr) SelectRow(list->GetNextItem(-1, LVNI_SELECTED), true);
}

// The list sends this notification before it moves its own selection, so the new row is worked out
// from the last one known instead of being asked from the list.
void CReportReprintDialog::OnListKeyDown(UINT key) {
    if (key == VK_UP) SelectRow(std::max(0, m_nSelectedRow - 1), false);
    else if (key == VK_DOWN) SelectRow(m_nSelectedRow + 1, false);
}

void CReportReprintDialog::OnChangeCopies() {
    // UpdateData runs DoDataExchange and fails on text that is no number or is outside its limits;
    // nothing has been changed by then.
    if (!UpdateData(TRUE)) return;
    ShowStatus(" ");
    if (m_nCopies < 0 || m_nCopies > 9) {
        ShowStatus("Number of copies should be between 0 and 9 only");
        return;
    }
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    if (list == nullptr || m_nSelectedRow < 0 || m_nSelectedRow >= kRows) return;
    list->SetItemText(m_nSelectedRow, 1, std::to_string(m_nCopies));
    // The three copies controls go off until a row is selected again, while the reprint button
    // keeps its state, so the new count can be printed straight away.
    for (int id : {IDC_RPR_COPIES, IDC_RPR_SPIN, IDC_RPR_CHANGE})
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
    // The list and the request data must both take the change: OnReprint reads the list,
    // SaveCurrent writes the data. A count of 3 on row 1 becomes the character '3' in slot 7.
    if (CRRQData* data = Data(m_nCurrentMarket))
        data->SetCopies(kRowSlots[m_nSelectedRow], static_cast<char>('0' + m_nCopies));
    list->SetFocus();
}

// Row 0 gives "TRPT0000.A04" and row 1 "TRPT0000.A08" in the current market's reports folder. The
// row must be 0 or 1, as it indexes the extension table unchecked.
bool CReportReprintDialog::BuildReprintFileName(int row, std::string& path) {
    const std::string title = RowTitle(row);
    if (!title.empty()) ShowStatus(title + " report has been selected for Printing");
    // Market 0's published statistics are "TRPT0000.A04" too; it has no spread statistics.
    path = ReportFolderPath(m_nCurrentMarket, std::string("TRPT0000.") + kRowExtensions[row]);
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) return true;
    // A missing file can be reported with or without an error code, and both get the text. Another
    // error, such as refused access, returns false without it.
    if (path.empty() || !ec || ec == std::errc::no_such_file_or_directory) ShowStatus("File for Printing Not Found");
    return false;
}

void CReportReprintDialog::OnReprint() {
    if (CWidgetWnd* reprint = GetDlgItem(IDC_RPR_REPRINT)) reprint->EnableWindow(FALSE);
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    if (list == nullptr || m_nSelectedRow < 0 || m_nSelectedRow >= kRows) return;
    // The count comes from the list, not from the edit box, so a number typed but not confirmed
    // with the change button is not used. Blank text counts as 0.
    const int copies = std::atoi(list->GetItemText(m_nSelectedRow, 1).c_str());
    if (copies > 0) {
        std::string path;
        if (BuildReprintFileName(m_nSelectedRow, path)) {
            ReprintReportFile(path, copies);
            ShowStatus(RowTitle(m_nSelectedRow) + " report has been spooled for Printing");
        }
    } else {
        ShowStatus("Printing not done as number Of copies for the selected report is 0 ");
    }
    // After a reprint a row has to be selected again before the next command.
    EnableCommands(false);
    list->SetFocus();
}

void CReportReprintDialog::ReprintReportFile(const std::string& path, int copies) {
    const fs::path file(path);
    const std::string spool = (file.parent_path() / "ReprintSpool.tmp").string();
    if (!CReport::CopyReportFile(spool, path)) return;
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // Removes the spool copy on every way out below. It is declared before the file object, so
    // that object is destroyed first and the removal comes last.
    struct SpoolRemover {
        std::string path;
        ~SpoolRemover() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } remover{spool};
    CReportFile copy;
    if (copy.Open(spool, kReportModeRead) != 0) return;
    std::string text;
    if (!copy.ReadAll(text)) return;
    copy.Close();
    if (text.empty()) return;
    if (extension == "A04" || extension == "A08") {
        // The statistics are drawn by the print view on the default printer, as many times as
        // the copies say, as the other kinds are spooled. The report's lines are its body; the
        // view's headings and end text are this report's, never those of the view's last job.
        std::vector<std::string> lines;
        // Binary mode leaves line ends untouched, so the carriage return of a CR LF pair is cut
        // off by hand.
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        CPrintView& view = CPrintView::Get();
        // The view is shared by the whole program, so its fields are set again for each copy. The
        // loop ends early if the view is printing when a copy is due.
        for (int i = 0; i < copies && !view.IsPrinting(); ++i) {
            view.m_Lines = lines;
            view.m_bTakeHeadings = 0;
            view.m_strTitle = KindTitle(extension);
            view.m_strEndText.clear();
            view.m_strColumnHeader.clear();
            view.OnCommand(ID_FILE_PRINT_DIRECT, this);
        }
        return;
    }
    // Other kinds go to the printer as raw bytes in a single job call that carries the number of
    // copies.
    if (!m_pPrinter->PrintRawBuffer({KindTitle(extension), std::string()}, static_cast<int16_t>(copies),
                                    static_cast<uint32_t>(text.size()), text.data()))
        ::MessageBox(nullptr, "Error in Printing Report.", "Error", MB_OK | MB_ICONSTOP);
}

void CReportReprintDialog::OnMarketChange() {
    auto* markets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RPR_MARKET));
    if (markets == nullptr) return;
    const int chosen = markets->GetCurSel();
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RPR_LIST));
    if (MarketLoggedOn(chosen)) {
        // The save must come before the market number changes, since it picks its data by that
        // number, and before the refill, which reads the file again.
        SaveCurrent();
        m_nCurrentMarket = static_cast<int16_t>(chosen);
        if (list != nullptr) list->DeleteAllItems();
        EnableCommands(false);
        PopulateReportList();
    } else {
        // The combo box has already moved to the refused market, so it is set back to the one the
        // list still shows.
        markets->SetCurSel(m_nCurrentMarket);
        ShowStatus("Status not available as you are not logged in to the other market");
        EnableCommands(false);
    }
    if (list != nullptr) list->SetFocus();
}

void CReportReprintDialog::SaveCurrent() {
    // Data that never loaded is not written, which keeps an empty or half-read buffer from
    // replacing the user's file.
    if (CRRQData* data = Data(m_nCurrentMarket); data != nullptr && data->IsLoaded()) data->SaveRequestFile();
}

// Exit, cancel and close all end here, so changed copies are saved whichever way the dialog is
// left; there is no way to discard them.
void CReportReprintDialog::OnExit() {
    SaveCurrent();
    EndDialog(IDOK);
}

void CReportReprintDialog::OnOK() {
    // Enter only repaints.
    Invalidate();
}

void CReportReprintDialog::OnCancel() { OnExit(); }

void CReportReprintDialog::OnClose() { OnExit(); }

BOOL CReportReprintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case IDC_RPR_CHANGE: OnChangeCopies(); return TRUE;
    case IDC_RPR_REPRINT: OnReprint(); return TRUE;
    case IDC_RPR_EXIT: OnExit(); return TRUE;
    case IDC_RPR_MARKET:
        // Other notifications of the combo box are taken as handled without any action.
        if (HIWORD(wParam) == CBN_SELCHANGE) OnMarketChange();
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CReportReprintDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || static_cast<int>(header->idFrom) != IDC_RPR_LIST)
        return CDialog::OnNotify(wParam, lParam, result);
    if (header->code == NM_CLICK) OnListClick();
    else if (header->code == LVN_KEYDOWN) OnListKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey);
    // The base class still sees the list's notifications after they are acted on here.
    return CDialog::OnNotify(wParam, lParam, result);
}
