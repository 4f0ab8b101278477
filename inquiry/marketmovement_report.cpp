// The market movement dialog's print-out and saved report, both laid out by the market of the
// contract found by the last search.
#include <cstdio>

#include "inquiry/marketmovement.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "printing/printview.h"
#include "resources/resources.h"

using namespace resources;

namespace {

constexpr const char* kMmReportSaveFailed = "The report could not be saved.";

std::string MmDashes(size_t n) { return std::string(n, '-'); }

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that never scans the text. Empty text does not match a prefix such as "-1", so a blank field
// counts as having a value and its label is still printed.
bool MmStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The format may hold up to four %s and no other conversions; arguments left out are empty
// strings, and surplus ones are ignored by snprintf. A line longer than 511 characters is cut at
// the end of the buffer and stays terminated.
std::string MmPrintf(const char* format, const std::string& a, const std::string& b = {}, const std::string& c = {},
                     const std::string& d = {}) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return buf;
}

}  // namespace

// Everything is read back from the dialog's controls, so the lines show what is on screen now. CM
// gives three lines and the other market five; m_nToken picks the layout, and the 0 it starts with
// falls on the CM side.
std::vector<std::string> CMarketMovement::PrintHeaderLines() const {
    std::vector<std::string> lines;
    const std::string market = Text(1034, 15), instrument = Text(1047, 7), symbol = Text(1040, 11);
    const std::string buy = Text(IDC_MM_TOTAL_BUY), sell = Text(IDC_MM_TOTAL_SELL), traded = Text(IDC_MM_TOTAL_TRADED);
    const std::string high = Text(IDC_MM_HIGH), low = Text(IDC_MM_LOW), open = Text(IDC_MM_OPEN), last = Text(IDC_MM_LAST);
    if (m_nToken < 1001) {
        lines.push_back(MmPrintf("Market : %s\tInst. Name :%s\tSymbol: %s\tSeries: %s", market, instrument, symbol, Text(1041, 3)));
        lines.push_back(MmPrintf("Total Buy Order Qty : %s\tTotal Sell Order Qty : %s\tTotal Traded Qty  : %s", buy, sell, traded));
        lines.push_back(MmPrintf("High Price: %s  Low Price  : %s  Open Price : %s  Last Traded Price: %s", high, low, open, last));
        return lines;
    }
    lines.push_back(MmPrintf("Market : %s\tInst. Name :%s\tSymbol: %s\t", market, instrument, symbol));
    std::string contract;
    const std::string expiry = Text(1042, 12), strike = Text(1043, 11), option = Text(1044, 3);
    // Parts that do not apply are left out: an expiry starting with "-1", the strike of any
    // instrument whose name starts with "FUT", and an option type that is empty or starts with
    // "XX". An option of type CE with a real expiry therefore shows all three. The line is added
    // even when all parts were dropped, so the later lines keep their places.
    if (!MmStartsWith(expiry, "-1")) contract += MmPrintf("Exp.Dt : %s\t", expiry);
    if (!MmStartsWith(instrument, "FUT")) contract += MmPrintf("Str.Pr :%s\t", strike);
    if (!option.empty() && !MmStartsWith(option, "XX")) contract += MmPrintf("Opt.Type :%s", option);
    lines.push_back(contract);
    lines.push_back(MmPrintf("Total Buy Order Qty : %s\tTotal Sell Order Qty : %s\tTotal Traded Qty  : %s", buy, sell, traded));
    lines.push_back(MmPrintf("High Price: %s  Low Price: %s  Open Price: %s  Last Traded Price: %s", high, low, open, last));
    lines.push_back(MmPrintf(" Todays High OI:  %s\t\t : Todays Low OI%s\t\tOpening OI : %s \n\n", Text(IDC_MM_HIGH_OI),
                             Text(IDC_MM_LOW_OI), Text(IDC_MM_OPENING_OI)));
    return lines;
}

void CMarketMovement::OnPrint() {
    CPrintView& view = CPrintView::Get();
    // The print view is a single shared object. Refilling its lines while it is printing would
    // change a job under way, so the request is dropped.
    if (view.IsPrinting()) return;
    view.m_Lines.clear();
    // The title and the closing line take the first two places, ahead of the body; the body is
    // appended after them.
    view.m_Lines.push_back("MARKET  MOVEMENT  REPORT");
    view.m_Lines.push_back("End of MARKET  MOVEMENT  REPORT");
    std::vector<std::string> body = PrintHeaderLines();
    std::vector<std::string> listLines;
    // The cast gives null both when the control does not exist and when it is of another class;
    // the print-out then holds the header lines alone.
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST));
    if (list != nullptr) {
        CUtility::LIST_PRINT_REQUEST request;
        request.list = list;
        request.lines = &listLines;
        // Last row and last column are inclusive indexes, hence the minus one; an empty list gives
        // -1 for the row.
        request.lastRow = list->GetItemCount() - 1;
        request.lastColumn = list->GetColumnCount() - 1;
        request.header = TRUE;
        request.separator = "   ";
        CUtility::PrintListControl(request);
    }
    body.insert(body.end(), listLines.begin(), listLines.end());
    // Each body line goes in behind an empty one and is indented by a blank, which spaces the
    // print-out double.
    for (const std::string& line : body) {
        view.m_Lines.push_back(std::string());
        view.m_Lines.push_back(" " + line);
    }
    view.OnCommand(ID_FILE_PRINT, this);
}

void CMarketMovement::OnSave() {
    // Tokens above 1000 take the folder of market 1 and the rest that of market 0, the same split
    // as the report's own layout test.
    const std::string proposed = CUtility::GetPath(static_cast<int16_t>(m_nToken > 1000 ? 1 : 0), 3) + "\\MktMovement";
    CFileDialog dialog(FALSE, ".txt", proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       "Text File (*.txt)|*.txt||", this);
    if (dialog.DoModal() != IDOK) return;
    // A report that could not be written is not left unnoticed.
    if (!WriteReport(dialog.GetPathName())) SetDlgItemText(IDC_MM_STATUS, kMmReportSaveFailed);
}

// The file is opened, and an existing one emptied, before any text is gathered; the whole report
// is then built in memory and written in one call. The layout follows the market just as
// PrintHeaderLines does, but with its own wording and spacing.
bool CMarketMovement::WriteReport(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::string out;
    const bool cm = m_nToken < 1001;
    const std::string market = Text(1034, 15), instrument = Text(1047, 7), symbol = Text(1040, 11);
    const std::string buy = Text(IDC_MM_TOTAL_BUY), sell = Text(IDC_MM_TOTAL_SELL), traded = Text(IDC_MM_TOTAL_TRADED);
    out += cm ? "\t\t\tCM MARKET MOVEMENT INFORMATION\n" : "\t\tCD MARKET MOVEMENT INFORMATION\n";
    out += "\t\t" + MmDashes(43) + "\n\n";
    if (cm) {
        out += MmPrintf("Market : %s\t\tSymbol: %s\tSeries: %s\t", market, symbol, Text(1041, 3));
    } else {
        out += MmPrintf("Market : %s\tInst. Name :%s\tSymbol: %s\t", market, instrument, symbol);
        const std::string expiry = Text(1042, 12), strike = Text(1043, 11), option = Text(1044, 3);
        if (!MmStartsWith(expiry, "-1")) out += MmPrintf("Exp.Dt : %s\t", expiry);
        // The strike text itself decides here, while PrintHeaderLines goes by the instrument name.
        if (!MmStartsWith(strike, "-1")) out += MmPrintf("Str.Pr :%s\t", strike);
        // Both outcomes end the contract line and add a blank one, so the totals start at the same
        // place with or without an option type.
        out += !option.empty() && !MmStartsWith(option, "XX") ? MmPrintf("Opt.Type :%s\n\n", option) : std::string("\n\n");
    }
    out += MmPrintf("Total Buy Order Qty : %s\tTotal Sell Order Qty: %s\tTotal Trade Qty : %s\n\n", buy, sell, traded);
    out += MmPrintf("High Price : %s  Low Price : %s  Open Price : %s  Last Trade Price : %s\n\n", Text(IDC_MM_HIGH),
                    Text(IDC_MM_LOW), Text(IDC_MM_OPEN), Text(IDC_MM_LAST));
    if (!cm)
        out += MmPrintf(" Opening Open Interest:  %s\t\tTodays high Open Int : %s\t\tTodays Low Open Int : %s \n\n",
                        Text(IDC_MM_OPENING_OI), Text(IDC_MM_HIGH_OI), Text(IDC_MM_LOW_OI));
    const size_t rule = cm ? 87 : 109;
    out += MmDashes(rule) + "\n";
    out += cm ? "Interval    Buy Ord Qty     Sell Ord Qty     Trade Qty    High Price   Low Price\n"
              : "Time      BuyOrdQty  SellOrdQty  TradedQty   HighPrice   LowPrice    LstTrdPrice   OpenInt    ChangeInOI  \n";
    out += MmDashes(rule) + "\n";
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MM_LIST))) {
        const size_t pad = cm ? 15 : 12;
        // The column counts match the headings written above, six for CM and nine for the other
        // market, and do not come from the list control.
        const int columns = cm ? 6 : 9;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            for (int c = 0; c < columns; ++c) {
                std::string cell = list->GetItemText(r, c);
                // Short cells are filled with blanks up to the column width: "1234.50" has 7
                // characters and gets 5 more at width 12. A longer cell is kept whole and pushes
                // the rest of its row to the right.
                if (cell.size() < pad) cell.resize(pad, ' ');
                out += cell;
            }
            out += "\n";
        }
    }
    out += MmDashes(91) + "\n";
    out += "\n\t\t" + MmDashes(43);
    out += "\n\t\t\tEnd of Report";
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The file is closed whatever the write gave, because fclose is the left operand. Its result
    // counts too, since buffered text may reach the disk only at closing and fail there.
    return std::fclose(file) == 0 && written;
}
