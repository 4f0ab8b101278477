// The order status window's menus and commands, its report lines (copy, export, print) and its
// frame state.
#include <QCursor>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "orderstatus/orderstatuswin.h"
#include "orderstatus/statusframe.h"
#include "platform/menu.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

constexpr const char* kOstExportName = "OSDataExport";
// Title and end line share this 47-space indent, so both start in the same column of the report.
const std::string kOstReportIndent(47, ' ');

}  // namespace

// ---- menus and commands ----

void COrderStatusWin::ShowMenu(bool full) {
    // The short menu offers only the configuration and the caption switch. The full one adds
    // printing, export, copy and the trade grid's header. The menu is tracked with this window as
    // its owner, so the choice comes back through OnCommand.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kOstCmdConfig, "System Configuration");
    const char* caption = HasFrameCaption() ? "Hide caption" : "Show caption";
    if (full) {
        // Preview and Print are greyed while the shared print view is busy with a job; Export and
        // Copy stay available.
        const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
        menu.AppendMenu(MF_STRING | printing, kOstCmdPreview, "Preview");
        menu.AppendMenu(MF_STRING | printing, kOstCmdPrint, "Print");
        menu.AppendMenu(MF_STRING, kOstCmdExport, "Export");
        menu.AppendMenu(MF_STRING, kOstCmdCopy, "Copy");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kOstCmdCaption, caption);
        menu.AppendMenu(MF_STRING, kOstCmdHeader, Grid(kOstTradeGrid)->IsHeaderVisible() ? "Hide Header" : "Show Header");
    } else {
        menu.AppendMenu(MF_STRING, kOstCmdCaption, caption);
    }
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
    // Only the full menu leaves a trace after it closes: the flag is set and the frame, if there
    // is one, gets focus mode 2.
    if (full) {
        m_bMenuShown = 1;
        if (GetFrame() != nullptr) GetFrame()->SetFocusOnShow(2);
    }
}

void COrderStatusWin::OnRButtonDown(UINT flags, CPoint point) {
    // While m_bWaiting is set no menu opens, and only state 1 gets the full one. The base handler
    // runs in either case.
    if (m_bWaiting == 0) ShowMenu(m_nState == 1);
    CMDIChildView::OnRButtonDown(flags, point);
}

BOOL COrderStatusWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A zero lParam means the command came from a menu or an accelerator, not from a child
    // control. The base class still sees the command afterwards.
    if (lParam == 0 && HandlesCommand(id)) OnMenuCommand(id);
    return CMDIChildView::OnCommand(wParam, lParam);
}

void COrderStatusWin::OnMenuCommand(UINT id) {
    switch (id) {
    case kOstCmdConfig:
        if (!SessionExists()) return;
        // Type and slot tell the configuration which window asked, so both are stored before it is
        // opened.
        gApp.m_nConfigWindowType = WT_ORDER_STATUS;
        gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_ORDER_STATUS, this);
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        return;
    case kOstCmdCaption: ToggleFrameCaption(0); return;
    case kOstCmdPrint: FillPrintView(ID_FILE_PRINT); return;
    case kOstCmdPreview: FillPrintView(ID_FILE_PRINT_PREVIEW); return;
    case kOstCmdExport: ExportToFile(); return;
    case kOstCmdCopy: CopyToClipboard(); return;
    case kOstCmdHeader: {
        CGridCtrl* g = Grid(kOstTradeGrid);
        g->ShowHeader(g->IsHeaderVisible() ? 0 : 1);
        return;
    }
    default: return;
    }
}

// ---- report lines ----

std::vector<std::string> COrderStatusWin::GridLines(UINT id, const std::string& separator, bool header) const {
    // A missing grid yields an empty list, so the report loops simply leave that section out.
    std::vector<std::string> lines;
    CGridCtrl* g = Grid(id);
    if (g != nullptr) g->GetBlockText(&lines, 0, 0, -1, -1, header ? 1 : 0, 1, separator);
    return lines;
}

std::vector<std::string> COrderStatusWin::ReportLines(const std::string& cell, const std::string& suffix) const {
    // Sections follow in a fixed order: contract, order, terms, trades, totals. The cell text
    // separates columns, while the suffix is used for trade lines alone.
    std::vector<std::string> out;
    out.push_back(kOstReportIndent + "Order Status");
    for (const std::string& row : GridLines(kOstContractGrid, cell, false)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + row);
    }
    // These two grids put the blank line after each row; the other sections put theirs before it.
    for (UINT id : {kOstOrderGrid, kOstTermsGrid})
        for (const std::string& row : GridLines(id, cell, false)) {
            out.push_back(std::string(4, ' ') + row);
            out.emplace_back();
        }
    const std::vector<std::string> trades = GridLines(kOstTradeGrid, cell, true);
    for (size_t i = 0; i < trades.size(); ++i) {
        out.emplace_back();
        // The last trade line gets no suffix: of three lines, the first two end with it.
        out.push_back(std::string(5, ' ') + trades[i] + (i + 1 < trades.size() ? suffix : std::string()));
    }
    for (const std::string& row : GridLines(kOstTotalsGrid, cell, false)) {
        out.emplace_back();
        out.emplace_back();
        out.push_back(row);
    }
    out.emplace_back();
    out.push_back(kOstReportIndent + "END OF REPORT");
    return out;
}

std::vector<std::string> COrderStatusWin::PrintLines() const {
    // Same section order as ReportLines, but without title and end line, because FillPrintView
    // hands those to the print helper separately. Each grid has its own column gap here, and trade
    // lines are not indented.
    std::vector<std::string> out;
    for (const std::string& row : GridLines(kOstContractGrid, std::string(6, ' '), false)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + row);
    }
    for (UINT id : {kOstOrderGrid, kOstTermsGrid})
        for (const std::string& row : GridLines(id, std::string(6, ' '), false)) {
            out.push_back(std::string(4, ' ') + row);
            out.emplace_back();
        }
    for (const std::string& line : GridLines(kOstTradeGrid, std::string(21, ' '), true)) {
        out.emplace_back();
        out.push_back(line);
    }
    for (const std::string& row : GridLines(kOstTotalsGrid, std::string(17, ' '), false)) {
        out.emplace_back();
        out.emplace_back();
        out.push_back(row);
    }
    return out;
}

void COrderStatusWin::ExportToFile() {
    // A file that cannot be written shows the report helper's box.
    report::Export(this, kOstExportName, [this](ReportLayout layout) {
        // The lines are built only once the helper knows the layout. Text uses runs of spaces; any
        // other layout uses six spaces and a comma, also after each trade line but the last.
        return layout == ReportLayout::Text ? ReportLines(std::string(7, ' '), std::string(12, ' '))
                                            : ReportLines("      ,", "      ,");
    });
}

void COrderStatusWin::CopyToClipboard() { report::Copy(this, ReportLines("\t", "\t")); }

bool COrderStatusWin::FillPrintView(UINT command) {
    return report::Print(this, "Order Status", "END OF REPORT", PrintLines(), command);
}

// ---- frame ----

void COrderStatusWin::SetFrameState() {
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // Only the first size follows the vertical factor: at 1.5 it is 285, while the second stays
    // 208.
    ostatus::SetFrameState(GetFrame(), static_cast<int>(190.0f * y), 203 + 5, "Order Status");
}

// The number depends on how many order status windows are counted at the time of the call: with
// two it is 40002, without a session 40000.
int COrderStatusWin::GetNumericId() { return 40000 + (SessionExists() ? gApp.GetWindowCount(WT_ORDER_STATUS) : 0); }
