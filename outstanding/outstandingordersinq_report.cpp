// The outstanding orders inquiry window's page in its grids, the header tooltips, the right-button
// menu and its commands, and the three outputs made from the grids: the copy, the export and the
// printed report.
#include <cstdio>
#include <string>
#include <vector>

#include <QCursor>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "outstanding/outstandingordersinq.h"
#include "platform/menu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// The grid's lines in view: padded cells joined by the separator.
std::vector<std::string> OsqBlock(CGridCtrl* grid, int header, const std::string& separator) {
    std::vector<std::string> lines;
    // A missing grid gives an empty list, so the report loops simply write no lines for it.
    if (grid != nullptr) grid->GetBlockText(&lines, -2, -2, -2, -2, header, 1, separator);
    return lines;
}

// The format must fit the type of the value passed, because snprintf gets it unchecked: "%d" for
// an int, "%.0f" for a double. Text beyond 63 characters is cut.
std::string OsqFormat(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The length is bounded by the field's size, so a field without a terminating null is not read
// past its end.
std::string OsqRepText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Indexed by grid column, so the order here must stay that of the cells written in FillPageRows.
const char* const kOsqColumnTips[8] = {"Book Type", "User Id", "Open Close", "Cover Uncover",
                                       "Account No.", "Order No.", "Order Qty.", "Order Price"};

}  // namespace

// ---- the page ----

void COutstandingOrdersInq::FillPageRows() {
    // The number of decimals follows the filter's contract; without a session it is 2.
    SetPrecision(SessionExists() ? gApp.m_Utility.GetTokenPrecision(GetFilterToken()) : 2);
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    // A side without rows keeps its cells.
    if (m_Page.iBuyCount != 0) ClearGrid(buy, "");
    if (m_Page.iSellCount != 0) ClearGrid(sell, "");
    // Fills columns 0 to 7 of one side and stops at the grid's row limit even if the count is
    // larger. Column 8 is not written here: OnOrderRowChanged puts the "CXL" mark there.
    auto fill = [](CGridCtrl* g, const RECORD_DATA* rows, int count) {
        for (int i = 0; i < count && i < kOsRowsPerSide; ++i) {
            const RECORD_DATA& r = rows[i];
            g->SetItemText(i, 0, OsqRepText(r.cBookTypeText, sizeof r.cBookTypeText), 1);
            g->SetItemText(i, 1, OsqFormat("%d", r.lUserId), 1);
            // A null character becomes an empty cell. Without the test the cell would get a
            // one-character string holding a null.
            g->SetItemText(i, 2, r.cOpenClose != '\0' ? std::string(1, r.cOpenClose) : std::string(), 1);
            g->SetItemText(i, 3, r.cCoverUncover != '\0' ? std::string(1, r.cCoverUncover) : std::string(), 1);
            g->SetItemText(i, 4, OsqRepText(r.cAccountNumber, sizeof r.cAccountNumber), 1);
            g->SetItemText(i, 5, OsqFormat("%13.0f", r.dOrderNumber), 1);
            g->SetItemText(i, 6, OsqFormat("%d", r.lQuantity), 1);
            g->SetItemText(i, 7, OsqRepText(r.cPriceText, sizeof r.cPriceText), 1);
        }
    };
    fill(buy, m_Page.Buy, m_Page.iBuyCount);
    fill(sell, m_Page.Sell, m_Page.iSellCount);
    // At most one of the two grids is left with a selected row, the first one of the buy side if
    // that side has rows. SelectedOrder looks at the buy grid first, so a row left selected there
    // would hide the selection on the sell side.
    if (m_Page.iBuyCount == 0 && m_Page.iSellCount >= 1) {
        sell->SelectRow(0, 1, -1, -1);
        buy->SelectRow(-1, 1, -1, -1);
    } else if (m_Page.iBuyCount == 0 && m_Page.iSellCount == 0) {
        buy->SelectRow(-1, 1, -1, -1);
        sell->SelectRow(-1, 1, -1, -1);
    } else {
        buy->SelectRow(0, 1, -1, -1);
        sell->SelectRow(-1, 1, -1, -1);
    }
    buy->Invalidate();
    sell->Invalidate();
}

// Called again by OnOrderRowChanged after a cancelled quantity has been taken off, so it writes
// nothing but what m_Page holds. The totals are doubles shown without decimals: 1250.0 appears as
// "1250".
void COutstandingOrdersInq::FillPageTotals() {
    Grid(kOsqBuyTotalsGrid)->SetItemText(0, 0, "Total Buy", 0);
    Grid(kOsqBuyTotalsGrid)->SetItemText(0, 1, OsqFormat("%.0f", m_Page.dTotalBuy), 1);
    Grid(kOsqSellTotalsGrid)->SetItemText(0, 0, "Total Sell", 0);
    Grid(kOsqSellTotalsGrid)->SetItemText(0, 1, OsqFormat("%.0f", m_Page.dTotalSell), 1);
}

void COutstandingOrdersInq::ShowPageTitle() {
    Grid(kOsqTitleGrid)->SetItemText(0, 0, OsqRepText(m_Page.cTitle, sizeof m_Page.cTitle), 1);
}

void COutstandingOrdersInq::ShowTitleTime() {
    // The exchange's wall clock, as the caption shows it, whatever the PC's zone.
    char clock[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    // The label may not exist, in which case nothing is shown. The leading blanks are part of the
    // text and place it within the label.
    if (CWidgetWnd* l = GetLabel(kOsqTimeLabel))
        l->SetWindowText(std::string(21, ' ') + "Outstanding  Orders  as  of  " + clock);
}

// There are three outcomes: columns 0 to 7 give true and a text, columns 8 and 9 give true and
// leave the text untouched, and other columns give false. A caller may pass a null text to ask
// only whether there is a tip.
bool COutstandingOrdersInq::GetColumnTip(int column, std::string* text) const {
    if (column >= 0 && column <= 7) {
        if (text != nullptr) *text = kOsqColumnTips[column];
        return true;
    }
    // The grid then shows the column's title.
    return column == 8 || column == 9;
}

// The width a hidden column gets back when it is shown again. Columns outside 0 to 7 have none and
// yield 0, which is the width of a hidden column.
int COutstandingOrdersInq::DefaultColumnWidth(int column) const {
    return column >= 0 && column < 8 ? m_DefaultWidths[static_cast<size_t>(column)] : 0;
}

// ---- menu and commands ----

void COutstandingOrdersInq::ShowContextMenu() {
    // The menu is built anew each time it opens, so its wording and check marks follow the current
    // state of the window.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kOsqCmdConfig, "System Config&uration");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kOsqCmdGridLines, m_bGridLines == 1 ? "Hide &Grid Lines" : "Show &Grid Lines");
    const bool header = Grid(kOsqBuyGrid)->IsHeaderVisible() || Grid(kOsqSellGrid)->IsHeaderVisible();
    menu.AppendMenu(MF_STRING, kOsqCmdHeader, header ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, kOsqCmdCaption, HasFrameCaption() ? "Hide &Caption" : "Show &Caption");
    CMenu columns;
    columns.CreatePopupMenu();
    const char* names[8] = {"Book Type", "User Id", "Open/Close Indicator", "Covered/ Uncovered Indicator",
                            "Account Number", "Order Number", "Order Quantity", "Order Price"};
    for (int side = 0; side < 2; ++side) {
        CGridCtrl* g = Grid(side == 0 ? kOsqBuyGrid : kOsqSellGrid);
        const UINT first = side == 0 ? kOsqCmdBuyColumn0 : kOsqCmdSellColumn0;
        for (int c = 0; c < 8; ++c) {
            const std::string text = std::string(side == 0 ? "&Buy " : "&Sell ") + names[c];
            const UINT checked = g->GetColumnWidth(c) != 0 ? MF_CHECKED : 0;
            // The command numbers of a side leave out first + 4: columns 0 to 3 use first to first
            // + 3, and columns 4 to 7 use first + 5 to first + 8. OnCommandRange reverses this, so
            // the two must change together.
            columns.AppendMenu(MF_STRING | checked, first + static_cast<UINT>(c) + (c >= 4 ? 1 : 0), text);
        }
    }
    // The submenu is passed by its address, so it has to stay alive until TrackPopupMenu below has
    // returned.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    menu.AppendMenu(MF_SEPARATOR);
    // Preview and print are greyed while a print is running, in line with BuildPrintReport, which
    // refuses then.
    const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
    menu.AppendMenu(MF_STRING | printing, kOsqCmdPreview, "Print P&review");
    menu.AppendMenu(MF_STRING | printing, kOsqCmdPrint, "&Print");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kOsqCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kOsqCmdCopy, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void COutstandingOrdersInq::OnCommandRange(UINT id) {
    auto toggle = [this](UINT grid, int column) {
        CGridCtrl* g = Grid(grid);
        // A width of 0 is what marks a column as hidden. Showing it again gives the default width,
        // not the width it had before it was hidden.
        g->SetColumnWidth(column, g->GetColumnWidth(column) != 0 ? 0 : DefaultColumnWidth(column), 1);
    };
    switch (id) {
    case kOsqCmdConfig: ShowSystemConfigurationFor(m_nWindowType, this); return;
    case kOsqCmdCaption:
        ToggleFrameCaption(0);
        m_bCaptionShown = m_bCaptionShown != 0 ? 0 : 1;
        return;
    case kOsqCmdExport:
        // The loop counts through the control numbers, so each number from the title grid to the
        // sell totals grid must belong to a grid; the result of Grid is used untested.
        for (UINT g = kOsqTitleGrid; g <= kOsqSellTotalsGrid; ++g) Grid(g)->SelectBlock(-1, -1, -1, -1);
        ExportToFile();
        return;
    case kOsqCmdCopy: CopyToClipboard(); return;
    case kOsqCmdPreview:
    case kOsqCmdPrint:
        // The report is built from the grids first. If that fails, the printer and the print view
        // are not touched.
        if (!BuildPrintReport()) return;
        VEVARORADEre::SetPrinterLandscape();
        CPrintView::Get().OnCommand(id == kOsqCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT, this);
        return;
    case kOsqCmdHeader: {
        CGridCtrl* buy = Grid(kOsqBuyGrid);
        CGridCtrl* sell = Grid(kOsqSellGrid);
        // The lower edge stays at 118 in both states and only the top moves: from 36 the grids are
        // 82 high with headers, from 51 they are 67 high without.
        int top = 36;
        if (buy->IsHeaderVisible() && sell->IsHeaderVisible()) {
            buy->ShowHeader(0);
            sell->ShowHeader(0);
            top = 51;
        } else {
            buy->ShowHeader(1);
            sell->ShowHeader(1);
        }
        RECT c{};
        GetClientRect(&c);
        const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
        const int half = c.right / 2;
        const int l = static_cast<int>(5 * x);
        // The grids share the width with a margin of 5 at the edges and on both sides of the
        // middle. For a client width of 800 and a factor of 1, the buy grid runs from 5 to 395 and
        // the sell grid from 405 to 795.
        buy->MoveWindow(l, top, static_cast<int>(static_cast<float>(half) - 5 * x) - l, 118 - top);
        sell->MoveWindow(static_cast<int>(static_cast<float>(half) + 5 * x), top,
                         static_cast<int>(static_cast<float>(c.right) - 5 * x) -
                             static_cast<int>(static_cast<float>(half) + 5 * x),
                         118 - top);
        return;
    }
    case kOsqCmdGridLines:
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        for (UINT g : {kOsqBuyGrid, kOsqSellGrid}) {
            Grid(g)->SetHorzGridLines(m_bGridLines);
            Grid(g)->SetVertGridLines(m_bGridLines);
        }
        return;
    default: break;
    }
    // Only the column commands get this far, as the cases above return. The number first + 4
    // belongs to no column, and later ones are moved down by one: first + 3 is column 3, first + 5
    // is column 4 and first + 8 is column 7.
    for (int side = 0; side < 2; ++side) {
        const UINT first = side == 0 ? kOsqCmdBuyColumn0 : kOsqCmdSellColumn0;
        if (id < first || id > first + 8 || id == first + 4) continue;
        const int column = static_cast<int>(id - first) - (id > first + 4 ? 1 : 0);
        toggle(side == 0 ? kOsqBuyGrid : kOsqSellGrid, column);
    }
}

// ---- outputs ----

std::vector<std::string> COutstandingOrdersInq::ReportLines(const std::string& cell, const std::string& side,
                                                            const char* title) const {
    // Shared by the copy and the export, which differ in separators and title. The grids are read
    // as they stand, so a "CXL" mark set since the page came is part of the output.
    std::vector<std::string> out;
    out.push_back(std::string(47, ' ') + title);
    for (const std::string& t : OsqBlock(Grid(kOsqTitleGrid), 0, cell)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + t);
    }
    const std::vector<std::string> buy = OsqBlock(Grid(kOsqBuyGrid), 1, cell);
    const std::vector<std::string> sell = OsqBlock(Grid(kOsqSellGrid), 1, cell);
    // Line i of the buy grid and line i of the sell grid are joined into one report line. The loop
    // ends with the shorter block, so neither is read past its end.
    for (size_t i = 0; i < buy.size() && i < sell.size(); ++i) {
        out.emplace_back();
        out.push_back(buy[i] + " " + side + sell[i]);
    }
    const std::vector<std::string> buyTotals = OsqBlock(Grid(kOsqBuyTotalsGrid), 0, cell);
    const std::vector<std::string> sellTotals = OsqBlock(Grid(kOsqSellTotalsGrid), 0, cell);
    for (size_t i = 0; i < buyTotals.size() && i < sellTotals.size(); ++i) {
        out.emplace_back();
        out.emplace_back();
        out.push_back(std::string(9, ' ') + buyTotals[i] + side + sellTotals[i]);
    }
    out.emplace_back();
    out.push_back(std::string(47, ' ') + "End of OUTSTANDING  ORDERS  REPORT");
    return out;
}

std::vector<std::string> COutstandingOrdersInq::PrintLines() const {
    // The first two elements are the heading and the ending, not lines of the body.
    // BuildPrintReport takes them by position and removes them, so they must stay in front.
    std::vector<std::string> out{"OUTSTANDING ORDERS  REPORT", "End of OUTSTANDING ORDERS  REPORT"};
    for (const std::string& t : OsqBlock(Grid(kOsqTitleGrid), 0, std::string(6, ' '))) {
        out.emplace_back();
        out.push_back(t);
    }
    const std::string rule(101, '-');
    // One side's section: caption, rows, totals and a rule. The printed report sets buy and sell
    // below one another, unlike ReportLines, which joins them side by side.
    auto side = [&](const char* caption, UINT grid, UINT totals) {
        for (int i = 0; i < 4; ++i) out.emplace_back();
        out.push_back(caption);
        out.emplace_back();
        for (const std::string& l : OsqBlock(Grid(grid), 1, "  ")) {
            out.emplace_back();
            out.push_back(l);
        }
        for (const std::string& l : OsqBlock(Grid(totals), 0, "   ")) {
            out.emplace_back();
            out.emplace_back();
            out.push_back(l);
        }
        out.emplace_back();
        out.push_back(rule);
    };
    side("BUY DATA:- ", kOsqBuyGrid, kOsqBuyTotalsGrid);
    side("SELL DATA:- ", kOsqSellGrid, kOsqSellTotalsGrid);
    for (int i = 0; i < 4; ++i) out.emplace_back();
    return out;
}

void COutstandingOrdersInq::CopyToClipboard() {
    const ReportSeparators sep = ReportSeparatorsOf(ReportLayout::Copy);
    report::Copy(this, ReportLines(sep.cell, sep.group, "OUTSTANDING  ORDER  REPORT"));
}

void COutstandingOrdersInq::ExportToFile() {
    // The lines are made inside the callback because the separators depend on the layout that is
    // handed to it.
    report::Export(this, "OutStandingOrdersDataExport", [this](ReportLayout layout) {
        const ReportSeparators sep = ReportSeparatorsOf(layout);
        return ReportLines(sep.cell, sep.group, "OUTSTANDING  ORDERS  REPORT");
    });
}

bool COutstandingOrdersInq::BuildPrintReport() {
    if (CPrintView::Get().IsPrinting()) return false;
    std::vector<std::string> lines = PrintLines();
    // Both texts are copied before the erase, which moves the remaining lines to the front of the
    // vector.
    const std::string heading = lines[0], ending = lines[1];
    lines.erase(lines.begin(), lines.begin() + 2);
    return report::Print(this, heading, ending, lines, 0);
}
