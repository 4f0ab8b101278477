// The net position window's Print, Save and open-position upload.
#include <cstdio>
#include <filesystem>

#include "core/utility.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "positions/netposition.h"
#include "positions/netpossheet.h"
#include "positions/uploadnp.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"

namespace npc = netposctl;

namespace {

// Each filter is a label and its pattern, both closed by a bar. The entries must stay in such
// pairs, so a new file type adds two parts.
constexpr const char* kNprSaveFilter = "Text Files(*.TXT)|*.txt|Word Files(*.DOC)|*.doc|All files(*.*)|*.*|";
constexpr const char* kNprUploadFilter =
    "Text Files(*.TXT)|*.txt|Comma Separated Value Files(*.csv)|*.csv|";

// The slash itself is left out: "/data/np/today.txt" gives "/data/np". A bare file name has no
// folder and gives an empty string.
std::string NprFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Only blanks are removed, not tabs or line breaks. A text of blanks alone is caught first, since
// there would be no first character to cut from.
std::string NprTrim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Trims first, so blanks around a window text don't shift the column: " 42 " at width 5 becomes
// three blanks and "42". A text wider than the column is kept whole and pushes what follows to the
// right, so no digits are lost.
std::string NprRight(const std::string& s, size_t width) {
    const std::string t = NprTrim(s);
    return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

// Pads but never cuts or trims: "AB" at width 5 gets three blanks, while a text of seven
// characters stays seven long.
std::string NprLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Splits at the first line break only: "120\n80" gives "120" and "80". Without a break the whole
// text is the first part and the second is empty.
std::pair<std::string, std::string> NprTwoLines(const std::string& text) {
    const size_t br = text.find('\n');
    return {text.substr(0, br), br == std::string::npos ? std::string() : text.substr(br + 1)};
}

// A missing control, or one that is not a list box, counts as an empty list, so printing and
// saving then stop with their status message.
int NprListCount(CNetPosPageFO* page) {
    auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(npc::kList));
    return list != nullptr ? list->GetCount() : 0;
}

}  // namespace

// Every period other than 1 and 2 takes the title of the one-contract view.
std::string CNetPositionFO::ViewTitle() const {
    switch (m_nViewPeriod) {
    case 1: return "Today's Net Position";
    case 2: return "Cumulative Net Position";
    default: return "Today's Net Position for Specific Contract";
    }
}

// Stays empty when the combo box is missing or nothing is chosen in it.
std::string CNetPositionFO::SelectionText() const {
    std::string text;
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection)))
        if (c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), text);
    return text;
}

// ---- print ----

void CNetPositionFO::OnPrint() {
    // The list is what gets printed, so an empty one ends here with a message and PrintReport is
    // not started.
    if (NprListCount(m_pPage) == 0) {
        ShowStatus(LoadString(18106));
        return;
    }
    PrintReport();
}

void CNetPositionFO::AddReportHeaderLine(const std::string& title) {
    char clock[16] = {}, today[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    CUtility::SecondsToDateText(0, today);
    m_printLines.push_back(std::string(7, ' ') + clock + std::string(23, ' ') + title + std::string(23, ' ') + today);
}

// Adds eight lines in either view: the lines that belong to the day view become blank ones
// elsewhere, so the heading's height stays the same. With branch and user both 0 the base is 8541,
// and a day view loads 8541, 8542, 8531, 8543, 8532, 8543, 8533, 8543. The two parameters are not
// read.
void CNetPositionFO::AddColumnHeadings(int, int) {
    const UINT h = m_nBranchId == 0 && m_nUserId == 0 ? 8541 : 8530;
    const bool day = m_pPage->m_bDayView != 0;
    m_printLines.push_back(LoadString(h));
    m_printLines.push_back(LoadString(h + 1));
    m_printLines.push_back(day ? LoadString(8531) : std::string());
    m_printLines.push_back(LoadString(h + 2));
    m_printLines.push_back(day ? LoadString(8532) : std::string());
    m_printLines.push_back(day ? LoadString(h + 2) : std::string());
    m_printLines.push_back(LoadString(8533));
    m_printLines.push_back(day ? LoadString(h + 2) : std::string());
}

void CNetPositionFO::AddEndOfReport(int, int) { m_printLines.push_back(std::string(43, ' ') + LoadString(61256)); }

// Collects the whole report in m_printLines, in the order it appears on paper, and hands it over
// at the end. The three lines pushed first must stay three, because the call at the end splits the
// report by position.
void CNetPositionFO::PrintReport() {
    // Checked before the lines are cleared, so a second command during a print leaves the
    // collected lines as they are.
    if (CPrintView::Get().IsPrinting()) return;
    m_printLines.clear();
    AddReportHeaderLine(ViewTitle());
    m_printLines.emplace_back();
    m_printLines.emplace_back();
    auto* selection = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection));
    const int index = selection != nullptr ? selection->GetCurSel() : -1;
    std::string line = "Net Position For : " + SelectionText();
    // These two selections name one holder by an id; every other one, also no selection at all
    // (-1), prints the trader, branch and user fields instead.
    if (index == kNpAccount || index == kNpParticipant) {
        const std::string id = Text(index == kNpAccount ? npc::kAccount : npc::kParticipant);
        // Leaves before anything reaches the print view: a report for an account or participant
        // needs its id.
        if (id.empty()) return;
        m_printLines.push_back(line + " " + id);
    } else {
        // The padding keeps the labels in the same columns when a field is short or empty.
        line += std::string(5, ' ') + "TM : " + NprLeft(Text(npc::kTraderId), 5) + "    Branch : " +
                NprLeft(Text(npc::kBranch), 3) + "    User : " + NprLeft(Text(npc::kUser), 5);
        m_printLines.push_back(line);
        m_printLines.emplace_back();
        m_printLines.emplace_back();
    }
    AddColumnHeadings(0, 0);
    if (auto* list = dynamic_cast<CListBox*>(m_pPage->GetDlgItem(npc::kList)))
        for (int i = 0; i < list->GetCount(); ++i) {
            // Rows are printed as the list shows them, so the column headings have to match the
            // list's own layout.
            std::string text;
            list->GetText(i, text);
            m_printLines.push_back(text);
        }
    // A host answer and the one-contract view have no grand total.
    if (!Checked(npc::kContractRadio) && m_bRequestSent == 0) {
        // Each of these fields holds two lines of text. The first lines share a printed row with
        // the net total, and the second lines form the row below it.
        const auto [qty1, qty2] = NprTwoLines(Text(npc::kTotalQty));
        const auto [value1, value2] = NprTwoLines(Text(npc::kTotalValue));
        m_printLines.push_back(LoadString(8534));
        // The widths add up to 84 characters: 10 blanks, then columns of 20, 15 and 39. The next
        // row uses the same first two widths so that its figures stand under these.
        m_printLines.push_back(std::string(10, ' ') + NprRight(qty1, 20) + NprRight(value1, 15) +
                               NprRight(Text(npc::kTotalNet), 39));
        m_printLines.push_back(std::string(10, ' ') + NprRight(qty2, 20) + NprRight(value2, 15));
        // Builds one line of 200 blanks, not an empty one.
        m_printLines.emplace_back(200, ' ');
    }
    AddEndOfReport(0, 0);
    // The print view takes the first three lines as its heading, ending and second heading.
    const std::vector<std::string> body(m_printLines.begin() + 3, m_printLines.end());
    // The body starts at the fourth line. That index exists on every path to this point, since the
    // title and two blank lines are pushed before any return that follows the clearing.
    report::Print(m_pPage, m_printLines[0], m_printLines[1], body, ID_FILE_PRINT);
}

// ---- save ----

void CNetPositionFO::OnSave() {
    if (NprListCount(m_pPage) == 0) {
        ShowStatus(LoadString(18109));
        return;
    }
    SaveToFile();
}

// Ends in one of three ways, each shown in the status field: cancelled, not written, or saved. The
// first two give the same message.
void CNetPositionFO::SaveToFile() {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       kNprSaveFilter, m_pPage);
    dialog.m_ofn.lpstrInitialDir = m_strSaveFolder;
    Enable(npc::kStatus, true);
    if (dialog.DoModal() != IDOK) {
        ShowStatusText(npc::kStatus, "File not saved ");
        return;
    }
    const std::string path = dialog.GetPathName();
    // FormatReport answers 0 when the report could not be saved.
    if (FormatReport(path) == 0) {
        ShowStatusText(npc::kStatus, "File not saved ");
        return;
    }
    // Remembered only after a successful save, so a cancelled or failed one leaves the next
    // dialog's starting folder unchanged.
    m_strSaveFolder = NprFolderOf(path);
    ShowStatusText(npc::kStatus, " Net Position  details saved in file successfully ");
}

// ---- upload ----

void CNetPositionFO::OnBrowseUploadFile() {
    ShowStatus("");
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, kNprUploadFilter, m_pPage);
    dialog.m_ofn.lpstrInitialDir = m_strUploadFolder;
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    std::error_code ec;
    // The overload with an error code doesn't throw: a path that can't be examined counts as no
    // file, and so does a folder.
    if (!std::filesystem::is_regular_file(path, ec)) {
        ShowStatus("File does not exists ");
        return;
    }
    m_strUploadFolder = NprFolderOf(path);
    // Browsing only fills in the field. OnUploadFile reads the path back from there, so the
    // field's text at that moment decides which file is loaded.
    SetText(npc::kUploadFile, path);
}

void CNetPositionFO::OnUploadFile() {
    const std::string path = Text(npc::kUploadFile);
    if (path.empty()) {
        ShowStatus("Please Enter the File Name");
        return;
    }
    // Any result other than 1 refuses the file before it is opened.
    if (CUtility::HasFileExtension(path, {".txt", ".csv"}) != 1) {
        ShowStatus(CUtility::GetUploadStatusText(16));
        return;
    }
    CUploadNp upload;
    // The result is -1 when the file can't be opened, 0 when every record was taken, and otherwise
    // the number of records in error.
    const int errors = upload.Run(path);
    if (errors == -1) {
        ShowStatus("Could not open specified file");
    } else if (errors == 0) {
        ShowStatus("Updation completed successfully ");
    } else {
        char text[1200];
        // snprintf cuts a message that would overrun the buffer, so a very long path loses its end
        // and nothing is written past the array.
        std::snprintf(text, sizeof text, "Errors in %d record/s ,check for error codes in file %s ", errors, path.c_str());
        ShowStatus(text);
    }
}
