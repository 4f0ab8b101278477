// The activity log inquiry window's page in its grids, the right-button menu and its commands,
// and the three outputs made from the grids: the copy, the export and the printed report.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "orderstatus/activityloginq.h"
#include "orderstatus/logmenu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"

namespace {

// Indexed by grid column, in the same order in which RowCells fills its cells, so a column moved
// in one place must be moved in the other. AlqBlock lends these longer titles to the data grid
// while its text is read.
const char* const kAlqReportTitles[kAlqColumns] = {
    "User Id", "Order Number", "Pro/Cli Ind.", "Buy/Sell Ind.", "Open/Close Ind.", "Cover/Uncover Ind.",
    "Participant", "Quantity", "Price", "Duration/Trade No.", "GTD", "Disc. Qty.", "Sp. Term", "Min. Fill",
    "Trg. Price", "Activity Ind.", "Activity Time", "COL Order Type"};

// A field may fill its whole width without a terminating zero, so the length search stops at the
// field's size.
std::string AlqRepText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Picks the rows whose duration, date, quantity and terms cells RowCells fills. Two blanks count
// as an order activity as well.
bool AlqOrderActivity(const ACTIVITY_ROW& r) {
    return std::memcmp(r.cActivity, "OM", 2) == 0 || std::memcmp(r.cActivity, "OC", 2) == 0 ||
           std::memcmp(r.cActivity, "  ", 2) == 0;
}
// The one-letter kinds are compared with their trailing blank, so both bytes must match: "B " is a
// trade, "B" followed by another character is not.
bool AlqTradeActivity(const ACTIVITY_ROW& r) {
    return std::memcmp(r.cActivity, "B ", 2) == 0 || std::memcmp(r.cActivity, "S ", 2) == 0 ||
           std::memcmp(r.cActivity, "TM", 2) == 0 || std::memcmp(r.cActivity, "TC", 2) == 0;
}

std::string AlqNumber(int64_t v) { return std::to_string(v); }

// The whole grid as lines (display positions 0 .. last), with the report titles for the data grid.
std::vector<std::string> AlqBlock(CGridCtrl* grid, bool data, const std::string& separator, bool visibleOnly) {
    std::vector<std::string> lines;
    if (grid == nullptr) return lines;
    std::vector<std::string> titles;
    // SetColumnTitle hands back the title it replaces, and these are kept for the restore below.
    // The header grid keeps its own titles, so its list stays empty.
    if (data)
        for (int c = 0; c < kAlqColumns; ++c) titles.push_back(grid->SetColumnTitle(c, kAlqReportTitles[c]));
    if (visibleOnly) grid->GetBlockText(&lines, -2, -2, -2, -2, data ? 1 : 0, 1, separator);
    else grid->GetBlockText(&lines, 0, 0, grid->GetRowCount() - 1, grid->GetColumnCount() - 1, data ? 1 : 0, 1, separator);
    // Must come after the block is read, because the lines take the titles the grid has at that
    // moment. Without it the window would go on showing the report titles.
    for (size_t c = 0; c < titles.size(); ++c) grid->SetColumnTitle(static_cast<int>(c), titles[c]);
    return lines;
}

}  // namespace

const char* CActivityLogInq::ReportTitle(int column) {
    return column >= 0 && column < kAlqColumns ? kAlqReportTitles[column] : "";
}

// ---- the page ----

std::array<std::string, kAlqColumns> CActivityLogInq::RowCells(const ACTIVITY_ROW& r) const {
    // Cells that no rule below fills stay empty strings, such as the order terms of a trade row.
    std::array<std::string, kAlqColumns> cells;
    const int precision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(AlqRepText(m_Filter.cSymbol, sizeof m_Filter.cSymbol)) : 2;
    auto price = [&](int32_t value) {
        char text[32] = {};
        CUtility::FormatPriceField(value, text, precision, static_cast<int16_t>(m_nDisplayMarket));
        std::string s = text;
        // Removes the leading blanks of the formatted price. For a text of blanks alone the search
        // gives npos, and the erase then empties the string.
        s.erase(0, s.find_first_not_of(' '));
        return s;
    };
    const bool order = AlqOrderActivity(r);
    cells[0] = AlqNumber(r.lUserId);
    char number[40] = {};
    std::snprintf(number, sizeof number, "%.0f", r.dOrderNumber);
    cells[1] = number;
    cells[2] = r.iProClient == 1 ? "C" : r.iProClient == 2 ? "P" : "";
    cells[3] = r.iBuySell == 1 ? "B" : "S";
    cells[4] = r.cOpenClose != '\0' ? std::string(1, r.cOpenClose) : std::string();
    cells[5] = r.cCoverUncover != '\0' ? std::string(1, r.cCoverUncover) : std::string();
    cells[6] = AlqRepText(r.cParticipant, sizeof r.cParticipant);
    cells[7] = AlqNumber(r.lQuantity);
    const int book = m_pLog ? m_pLog->m_nBookType : -1;
    // The first rule that fits wins. A zero price in book type 4 reads "ATA" even with price type
    // '1'; in another book the same row reads "ATO". A zero price with order type 3 and another
    // price type reads "MARKET", and the rest show the number.
    if (book == 4 && r.lPrice == 0) cells[8] = "ATA";
    else if (r.cPriceType == '1') cells[8] = "ATO";
    else if (r.lPrice == 0 && (((r.iFlags & kActIoc) && r.cPriceType == '2') || r.iOrderType == 3)) cells[8] = "MARKET";
    else cells[8] = price(r.lPrice);
    // With one of these three flags set the duration is complete and the date cell stays empty. A
    // row with none of them is "GTD" and shows its date, unless the date is zero.
    const bool timed = (r.iFlags & (kActDay | kActIoc | kActGtc)) != 0;
    if (order) {
        cells[9] = (r.iFlags & kActDay) ? "DAY" : (r.iFlags & kActIoc) ? "IOC" : (r.iFlags & kActGtc) ? "GTC" : "GTD";
        if (!timed && r.lGoodTillDate != 0) {
            char date[16] = {};
            CUtility::FormatDateTime(r.lGoodTillDate, date, nullptr);
            cells[10] = date;
        }
        if (r.lDisclosedQty != 0) cells[11] = AlqNumber(r.lDisclosedQty);
        if (r.iFlags & (kActAllOrNone | kActMinFill)) {
            // Each term brings its own comma and the last one is cut off: both flags give
            // "AON,MF," and then "AON,MF". The enclosing test guarantees at least one term, so
            // pop_back never meets an empty string.
            std::string terms = std::string((r.iFlags & kActAllOrNone) ? "AON," : "") + ((r.iFlags & kActMinFill) ? "MF," : "");
            terms.pop_back();
            cells[12] = terms;
        }
        if (r.iFlags & kActMinFill) cells[13] = AlqNumber(r.lMinFillQty);
        if (r.iOrderType == 3) cells[14] = price(r.lTriggerPrice);
    } else if (AlqTradeActivity(r)) {
        // Trades share column 9 with the orders' duration, hence the double title "Duration/Trade
        // No.".
        cells[9] = AlqNumber(r.lTradeNumber);
    }
    cells[15] = AlqRepText(r.cActivity, 2);
    char time[16] = {};
    CUtility::FormatDateTime(r.lActivityTime, nullptr, time);
    cells[16] = time;
    cells[17] = CUtility::GetBocColText(r.iBookCode, " ");
    return cells;
}

void CActivityLogInq::ShowPage() {
    CGridCtrl* data = Grid(kAlqDataGrid);
    if (data == nullptr || !m_pLog) return;
    // A page key that found nothing beyond the page shown leaves it and only says so.
    if (m_pLog->m_bNoFurtherPage) {
        ShowStatusText(m_nPageState == kActPagePrevious ? "First page is being viewed" : "End of list");
        return;
    }
    data->SetDefaultText("", 0, 3);
    // The default text is set before the count is looked at, so an empty page goes through that
    // step too.
    const int count = m_pLog->m_nRowCount;
    if (count <= 0) {
        ShowStatusText(m_nPageState == kActPagePrevious ? "First page is being viewed"
                       : m_nPageState == kActPageNext   ? "End of list"
                                                        : "");
        data->Invalidate();
        return;
    }
    ShowStatusText("");
    // Bounded by the page size as well as by the count, so a larger count cannot run past the
    // page's rows.
    for (int i = 0; i < count && i < actlog_wire::kRowsPerPage; ++i) {
        const auto cells = RowCells(m_pLog->m_Rows[i]);
        for (int c = 0; c < kAlqColumns; ++c) data->SetItemText(i, c, cells[static_cast<size_t>(c)], 0);
    }
    data->SelectRow(0, 1, -1, -1);
    data->Invalidate();
}

// ---- menu and commands ----

void CActivityLogInq::ShowContextMenu() {
    // The ids run on from kAlqCmdConfig in the order of AlqCommand, and ShowMenu numbers its items
    // by that order.
    actlog::ShowMenu(this, kAlqCmdConfig, Grid(kAlqDataGrid)->IsHeaderVisible() != 0, HasFrameCaption() != 0);
}

void CActivityLogInq::OnMenuCommand(UINT id) {
    switch (id) {
    case kAlqCmdConfig: actlog::ShowConfiguration(m_nWindowType, this); return;
    case kAlqCmdHeader: {
        CGridCtrl* data = Grid(kAlqDataGrid);
        data->ShowHeader(data->IsHeaderVisible() ? 0 : 1);
        return;
    }
    case kAlqCmdCaption:
        ToggleFrameCaption(0);
        // Kept in step with the frame's caption by hand, since the flag is flipped here next to
        // the toggle.
        m_bCaptionShown = m_bCaptionShown != 0 ? 0 : 1;
        return;
    case kAlqCmdPreview: BuildPrintReport(ID_FILE_PRINT_PREVIEW); return;
    case kAlqCmdPrint: BuildPrintReport(ID_FILE_PRINT); return;
    case kAlqCmdExport:
        // Passes the same block to both grids before the export. The exported lines do not depend
        // on it, because ReportLines reads by position from the first cell to the last.
        for (UINT g : {kAlqHeaderGrid, kAlqDataGrid}) Grid(g)->SelectBlock(-1, -1, -1, -1);
        ExportToFile();
        return;
    case kAlqCmdCopy: CopyToClipboard(); return;
    default: return;
    }
}

// ---- outputs ----

std::vector<std::string> CActivityLogInq::ReportLines(const std::string& separator, const std::string& ending) const {
    // Sets an empty line before each grid line and before the closing line. The header grid's
    // lines are indented by twelve blanks, the data grid's lines are not.
    std::vector<std::string> out;
    out.push_back(std::string(47, ' ') + "ACTIVITY  LOG  REPORT");
    for (const std::string& l : AlqBlock(Grid(kAlqHeaderGrid), false, separator, false)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + l);
    }
    for (const std::string& l : AlqBlock(Grid(kAlqDataGrid), true, separator, false)) {
        out.emplace_back();
        out.push_back(l);
    }
    out.emplace_back();
    out.push_back(ending);
    return out;
}

void CActivityLogInq::CopyToClipboard() {
    report::Copy(this, ReportLines("\t", std::string(47, ' ') + "End of ACTIVITY  LOG  REPORT"));
}

void CActivityLogInq::ExportToFile() {
    // The cell separator depends on the layout handed to the callback, so the lines are built
    // there and not beforehand.
    report::Export(this, "Activity Log Data Export", [this](ReportLayout layout) {
        return ReportLines(ReportSeparatorsOf(layout).cell, "  End of ACTIVITY  LOG  REPORT");
    });
}

bool CActivityLogInq::BuildPrintReport(UINT command) {
    // Asked again here although the menu grays its print items, since printing can start after the
    // menu was drawn.
    if (CPrintView::Get().IsPrinting()) return false;
    std::vector<std::string> header = AlqBlock(Grid(kAlqHeaderGrid), false, std::string(6, ' '), false);
    const std::vector<std::string> data = AlqBlock(Grid(kAlqDataGrid), true, "  ", false);
    // Widens the first header line to the first data line before the indent is added: 60
    // characters against 150 become 150, and 162 with the twelve blanks. The emptiness tests must
    // come first, as both lists are indexed at 0.
    if (!header.empty() && !data.empty() && header[0].size() < data[0].size()) header[0].resize(data[0].size(), ' ');
    std::vector<std::string> lines;
    for (const std::string& l : header) {
        lines.emplace_back();
        lines.push_back(std::string(12, ' ') + l);
    }
    for (const std::string& l : data) {
        lines.emplace_back();
        lines.push_back(l);
    }
    VEVARORADEre::SetPrinterLandscape();
    return report::Print(this, "ACTIVITY LOG  REPORT", "End of ACTIVITY LOG  REPORT", lines, command);
}
