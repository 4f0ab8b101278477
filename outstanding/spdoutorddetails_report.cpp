// The spread outstanding orders window's pop-up menu and the three outputs made from what it shows:
// the copy, the export and the printed report.
#include <algorithm>
#include <string>
#include <vector>

#include <QCursor>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "outstanding/spdoutorddetails.h"
#include "platform/menu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "winbase/sysconfig.h"

namespace {

// Runs the pop-up menu and turns the window's labels, fields and grid rows into text lines for the
// clipboard, an export or the printer. The three outputs share ReportLines, where the SooOutput
// value decides on title, end lines and the gap in the totals line. Copy and print pass a fixed
// separator between the two sides, while the export takes its own from the layout it is given.
// Column positions rest on fixed widths, so a changed width has to be carried through the blank
// runs as well.
enum SooCommand : UINT {
    kSooCmdConfig = 22401,
    kSooCmdHeader = 22402,
    kSooCmdCaption = 22403,
    kSooCmdPreview = 22404,
    kSooCmdPrint = 22405,
    kSooCmdExport = 22406,
    kSooCmdCopy = 22407,
};

constexpr size_t kSooReportWidth = 12;
// A buy line's width: where a side without a line of its own keeps the other side in place.
constexpr size_t kSooMissingSide = 104;
const std::string kSooReportTitle = std::string(41, ' ') + "Spread Outstanding Orders Report";
const std::string kSooReportEnd = std::string(41, ' ') + "End of Spread Outstanding Orders Report";
constexpr const char* kSooCopySide = "     |";

// Right-aligned in the report's column; a longer text stays whole unless it is to be cut.
std::string SooColumn(std::string text, bool cut) {
    // Cut only where asked, as in the totals line, whose fixed gaps would shift behind a longer
    // text.
    if (cut && text.size() > kSooReportWidth) text.resize(kSooReportWidth);
    // Both sizes become int before the subtraction: a text of 15 gives -3, where unsigned
    // arithmetic would wrap to a huge count. "ABC" gets 9 blanks.
    CUtility::PrependBlanks(text, static_cast<int>(kSooReportWidth) - static_cast<int>(text.size()));
    return text;
}

std::vector<std::string> SooGridLines(CGridCtrl* grid) {
    // A missing grid gives no lines, and ReportLines then fills that side with blanks.
    std::vector<std::string> lines;
    if (grid != nullptr) grid->GetBlockText(&lines, -1, -1, -1, -1, 1, 1, "   ");
    return lines;
}

}  // namespace

// Relies on the command ids being consecutive, with Config first and Copy last; a command added
// outside that range would not be recognised.
bool CSpdOutOrdDetails::IsMenuCommand(UINT id) { return id >= kSooCmdConfig && id <= kSooCmdCopy; }

void CSpdOutOrdDetails::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kSooCmdConfig, "System Config&uration");
    const bool header = Grid(kSooBuyGrid)->IsHeaderVisible() || Grid(kSooSellGrid)->IsHeaderVisible();
    menu.AppendMenu(MF_STRING, kSooCmdHeader, header ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, kSooCmdCaption, HasFrameCaption() ? "Hide &Caption" : "Show &Caption");
    // Preview and print are greyed while a print runs; PrintReport tests the same state again when
    // it is called.
    const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
    menu.AppendMenu(MF_STRING | printing, kSooCmdPreview, "Print P&review");
    menu.AppendMenu(MF_STRING | printing, kSooCmdPrint, "&Print");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kSooCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kSooCmdCopy, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CSpdOutOrdDetails::OnMenuCommand(UINT id) {
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    switch (id) {
    case kSooCmdConfig: ShowSystemConfigurationFor(m_nWindowType, this); return;
    case kSooCmdHeader:
        if (buy->IsHeaderVisible() && sell->IsHeaderVisible()) {
            buy->ShowHeader(0);
            sell->ShowHeader(0);
        } else {
            buy->ShowHeader(1);
            sell->ShowHeader(1);
            const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
            // The x where the sell grid starts. At factor 1 it is 393: the buy grid covers 1 to
            // 393, the sell grid 393 to 795 (402 wide), and both are 98 high. The grids meet only
            // because both calls use this one value.
            const int middle = static_cast<int>(392.0f * x) + 1;
            buy->MoveWindow(1, 33, middle - 1, 131 - 33);
            sell->MoveWindow(middle, 33, static_cast<int>(795.0f * x) - middle, 131 - 33);
        }
        return;
    case kSooCmdCaption: ToggleFrameCaption(0); return;
    case kSooCmdPreview:
    case kSooCmdPrint: PrintReport(id == kSooCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT); return;
    case kSooCmdExport:
        buy->SelectBlock(-1, -1, -1, -1);
        sell->SelectBlock(-1, -1, -1, -1);
        ExportToFile();
        return;
    case kSooCmdCopy: CopyToClipboard(); return;
    default: return;
    }
}

// ---- the report ----

std::vector<std::string> CSpdOutOrdDetails::ReportLines(SooOutput output, const std::string& side) const {
    std::vector<std::string> out;
    // The print view brings its own title and end lines, and the empty line after them.
    if (output != SooOutput::Print) {
        out.push_back(kSooReportTitle);
        out.emplace_back();
    }

    // Twelve labels, with 12 placed between the two legs. One blank follows label 5, none label 10
    // and two each of the others: 144 + 1 + 20 = 165 characters when every text fits its column.
    std::string contract;
    for (int label : {0, 1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10})
        contract += SooColumn(LabelText(label), false) + (label == 5 ? " " : label == 10 ? "" : "  ");
    out.push_back(contract);
    out.emplace_back();

    std::string filter = "    ";
    for (int field : {kSooMemberField, kSooBranchField, kSooUserField, kSooAccountField})
        filter += SooColumn(FieldText(field), false) + "  ";
    // When the four fields fit their columns they end at 4 + 4 * 14 = 60, so "TIME: " starts after
    // 81 characters.
    out.push_back(filter + std::string(21, ' ') + "TIME: " + LabelText(kSooListTimeLabel));
    out.emplace_back();

    const std::vector<std::string> buy = SooGridLines(Grid(kSooBuyGrid));
    const std::vector<std::string> sell = SooGridLines(Grid(kSooSellGrid));
    // The longer side sets the number of lines. With 3 buy and 5 sell lines, the last two begin
    // with 104 blanks, so the sells stay in their column.
    const std::string missing(kSooMissingSide, ' ');
    for (size_t i = 0; i < std::max(buy.size(), sell.size()); ++i)
        out.push_back((i < buy.size() ? buy[i] : missing) + side + (i < sell.size() ? sell[i] : missing));
    out.emplace_back();

    // The gap between the two sides' totals differs by output: 81 characters for the copy, 79 for
    // the print, and for the export 71 plus its separator.
    std::string middle;
    switch (output) {
    case SooOutput::Copy: middle = std::string(42, ' ') + "|" + std::string(38, ' '); break;
    case SooOutput::Export: middle = std::string(33, ' ') + side + std::string(38, ' '); break;
    case SooOutput::Print: middle = std::string(51, ' ') + "|" + std::string(27, ' '); break;
    }
    // Labels 15 and 16 stand before the buy and sell totals.
    out.push_back("\t\t" + std::string(27, ' ') + SooColumn(LabelText(15), true) + SooColumn(LabelText(kSooTotalBuyLabel), true) +
                  middle + SooColumn(LabelText(16), true) + SooColumn(LabelText(kSooTotalSellLabel), true));
    if (output != SooOutput::Print) {
        out.emplace_back();
        out.push_back(kSooReportEnd);
    }
    return out;
}

void CSpdOutOrdDetails::CopyToClipboard() { report::Copy(this, ReportLines(SooOutput::Copy, kSooCopySide)); }

void CSpdOutOrdDetails::ExportToFile() {
    // A file that cannot be written is told (the output helper's box), not passed over in silence.
    report::Export(this, "SpdOutOrdDataExport", [this](ReportLayout layout) {
        // The lines are built only once the layout is known, because its group separator goes into
        // each grid line and the totals line.
        return ReportLines(SooOutput::Export, ReportSeparatorsOf(layout).group);
    });
}

bool CSpdOutOrdDetails::PrintReport(UINT command) {
    // Tested before the lines are built; false tells the caller that nothing was handed over.
    if (CPrintView::Get().IsPrinting()) return false;
    return report::Print(this, "Spread Outstanding Orders", "End of Report", ReportLines(SooOutput::Print, kSooCopySide),
                         command);
}
