// The spread order status window's menu and the three outputs made from its grids: the copy, the
// export and the printed report.
#include <string>
#include <vector>

#include <QCursor>

#include "controls/gridctrl.h"
#include "orderstatus/spdorderstatuswin.h"
#include "platform/menu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "winbase/sysconfig.h"

namespace {

// Each id offered in ShowMenu needs its case in OnMenuCommand, which drops an unknown id without a
// word.
enum SosCommand : UINT {
    kSosCmdColour = 24100,
    kSosCmdCaption = 24101,
    kSosCmdPrint = 24102,
    kSosCmdExport = 24103,
    kSosCmdCopy = 24104,
    kSosCmdPreview = 24106,
};

const std::string kSosIndent = "    ";
const std::string kSosDifferenceGap(11, ' ');

}  // namespace

void CSpdOrderStatusWin::ShowMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kSosCmdColour, "Color");
    menu.AppendMenu(MF_STRING, kSosCmdPreview, "Preview");
    menu.AppendMenu(MF_STRING, kSosCmdPrint, "Print");
    menu.AppendMenu(MF_STRING, kSosCmdExport, "Export");
    menu.AppendMenu(MF_STRING, kSosCmdCopy, "Copy");
    menu.AppendMenu(MF_SEPARATOR);
    // The wording is chosen as the menu opens, from the frame's state at that moment; the command
    // itself toggles, so one id serves both texts.
    menu.AppendMenu(MF_STRING, kSosCmdCaption, HasFrameCaption() ? "Hide caption" : "Show caption");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CSpdOrderStatusWin::OnMenuCommand(UINT id) {
    switch (id) {
    case kSosCmdColour: ShowSystemConfigurationFor(m_nWindowType, this); return;
    case kSosCmdCaption: ToggleFrameCaption(0); return;
    // Both commands run the same report and differ only in the print command passed on. The result
    // is not used here, so a refusal by PrintReport leaves the menu command without effect.
    case kSosCmdPreview:
    case kSosCmdPrint: PrintReport(id == kSosCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT); return;
    case kSosCmdExport: ExportToFile(); return;
    case kSosCmdCopy: CopyToClipboard(); return;
    default: return;
    }
}

// ---- the report ----

std::vector<std::string> CSpdOrderStatusWin::GridLines(UINT id, const std::string& separator) const {
    // A grid that has not been made gives no lines, and its section of the report is then empty
    // rather than an error.
    std::vector<std::string> lines;
    // The part in view, column titles included, cells padded to their columns.
    if (CGridCtrl* g = Grid(id)) g->GetBlockText(&lines, -2, -2, -2, -2, 1, 1, separator);
    return lines;
}

// Lays out the four grids in order: legs, order, trades, quantities. The legs and order grids use
// legSeparator, the trades and quantities grids tradeSeparator, so that the printed report can
// space them differently. The blank lines set the sections apart: one before each leg line, one
// after each order line, one before each trade line and two before each quantity line.
std::vector<std::string> CSpdOrderStatusWin::ReportBody(const std::string& legSeparator, const std::string& tradeSeparator,
                                                        const std::string& suffix) const {
    std::vector<std::string> out;
    for (const std::string& line : GridLines(kSosLegsGrid, legSeparator)) {
        out.emplace_back();
        out.push_back(kSosIndent + line);
    }
    out.emplace_back();
    out.emplace_back();
    for (const std::string& line : GridLines(kSosOrderGrid, legSeparator)) {
        out.push_back(kSosIndent + line);
        out.emplace_back();
    }
    const std::vector<std::string> trades = GridLines(kSosTradesGrid, tradeSeparator);
    for (size_t i = 0; i < trades.size(); ++i) {
        out.emplace_back();
        // The suffix ends every trade line but the last: of four lines, the first three get it.
        out.push_back(kSosIndent + trades[i] + (i + 1 < trades.size() ? suffix : std::string()));
    }
    // A two-leg spread's price difference follows the quantities' first two lines.
    const bool difference = LabelShown(kSosDifferenceLabel);
    const std::vector<std::string> quantities = GridLines(kSosQuantityGrid, tradeSeparator);
    for (size_t i = 0; i < quantities.size(); ++i) {
        out.emplace_back();
        out.emplace_back();
        std::string line = kSosIndent + quantities[i];
        if (difference && i == 0) line += kSosDifferenceGap + "Price diff";
        if (difference && i == 1) line += kSosDifferenceGap + FieldText(kSosDifferenceField);
        out.push_back(line);
    }
    return out;
}

// The copy and the export use this form, with one separator for all four grids and the title and
// closing line included.
std::vector<std::string> CSpdOrderStatusWin::ReportLines(const std::string& separator, const std::string& suffix) const {
    std::vector<std::string> out{std::string(40, ' ') + "Spread Order Status"};
    const std::vector<std::string> body = ReportBody(separator, separator, suffix);
    out.insert(out.end(), body.begin(), body.end());
    out.emplace_back();
    out.push_back(std::string(47, ' ') + "END OF REPORT");
    return out;
}

void CSpdOrderStatusWin::CopyToClipboard() { report::Copy(this, ReportLines("\t", "\t")); }

void CSpdOrderStatusWin::ExportToFile() {
    // The lines are built inside the callback because separator and suffix depend on the layout it
    // is given: a text layout ends its trade lines with 11 blanks, any other with blanks and a
    // comma.
    report::Export(this, "SPDOSDataExport", [this](ReportLayout layout) {
        const bool text = layout == ReportLayout::Text;
        return ReportLines(ReportSeparatorsOf(layout).cell, text ? std::string(11, ' ') : std::string("      ,"));
    });
}

bool CSpdOrderStatusWin::PrintReport(UINT command) {
    // A report is refused while the print view is still busy with another.
    if (CPrintView::Get().IsPrinting()) return false;
    // Print takes the title and the closing line as arguments of its own, so it gets ReportBody;
    // ReportLines would bring both in twice.
    return report::Print(this, "Spread Order Status", "END OF REPORT", ReportBody(std::string(6, ' '), std::string(13, ' '), ""),
                         command);
}
