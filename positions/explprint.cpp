// The exercise list's print job.
#include "positions/explprint.h"

#include <cstdio>
#include <cstring>

#include "platform/controls.h"
#include "printing/printview.h"

namespace {

// Turns the list shown on the status page into plain text lines and hands them to the shared print
// view. Print copies the rows out of the list control, BuildLines arranges them under the contract
// and the section heading, and the view's print command starts the job. BuildLines touches neither
// the control nor the view, so the layout depends on its arguments and the local time zone alone.
constexpr size_t kExPlPrintItemMax = 150;

// Pads short text with blanks but does not cut long text, so an overlong value pushes the later
// columns right. strnlen keeps the read inside a fixed array that has no terminator.
std::string ExPlPrintField(const char* text, size_t n, size_t width) {
    std::string s(text, strnlen(text, n));
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// Month names as the C locale spells them, whatever the desk's locale.
std::string ExPlPrintDate(const std::tm& t) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    char text[48];
    // tm_mon counts from 0 and tm_year from 1900, so day 5, month 0, year 100 prints as " 05
    // January 2000".
    std::snprintf(text, sizeof text, " %02d %s %04d", t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year + 1900);
    return text;
}

}  // namespace

std::vector<std::string> CExPLPrint::BuildLines(const std::vector<std::string>& items, const EXPL_ENTRY_DATA& sel,
                                                std::time_t now) {
    std::tm t{};
    localtime_r(&now, &t);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::vector<std::string> lines;
    // Title, sub-title (printed after the last line) and heading.
    lines.push_back(std::string(clock) + "        EXCERSICE AND POSITION LIQUIDATION   " + ExPlPrintDate(t));
    // The first three entries have fixed places, so an extra line must go after the heading, even
    // an empty one like this.
    lines.push_back("     END  OF  LIST");
    lines.push_back("");
    const std::string contractIndent(15, ' ');
    lines.push_back(contractIndent + " Inst.Name    Symbol        Exp.Date      Str.Price        Opt.Type");
    // Widths 12, 12, 16 and 21 start the values at columns 0, 12, 24, 40 and 61 after the indent.
    lines.push_back(contractIndent + ExPlPrintField(sel.cInstrument, sizeof sel.cInstrument, 12) +
                    ExPlPrintField(sel.cSymbol, sizeof sel.cSymbol, 12) +
                    ExPlPrintField(sel.cExpiry, sizeof sel.cExpiry, 16) +
                    ExPlPrintField(sel.cStrike, sizeof sel.cStrike, 21) +
                    std::string(sel.cOptionType, strnlen(sel.cOptionType, sizeof sel.cOptionType)));
    lines.push_back("");
    lines.push_back("");
    const bool activityLog = sel.lActivityLog != 0;
    const std::string ten(10, ' ');
    if (activityLog) {
        lines.push_back(ten + "                             ACTIVITY LOG  ");
        lines.push_back("");
        lines.push_back("");
        lines.push_back(ten + "   ExPl.No         QTY     AccountNo. Participant  ExType   Time   BrokerId  Ost/Mod   ");
    } else {
        lines.push_back(ten + "                             OUTSTANDING REQUESTS ");
        lines.push_back("");
        lines.push_back("");
        lines.push_back(std::string(15, ' ') +
                        "   ExPl.No         QTY     AccountNo. Participant  ExType   Time   BrokerId    ");
    }
    lines.push_back("");
    lines.push_back("");
    // Rows take the same indent as their section's column heading, 10 or 15 blanks, so changing
    // one means changing the other.
    const std::string itemIndent(activityLog ? 10 : 15, ' ');
    for (const std::string& item : items) lines.push_back(itemIndent + item.substr(0, kExPlPrintItemMax));
    return lines;
}

void CExPLPrint::Print() {
    CPrintView& view = CPrintView::Get();
    // Leaving before m_Lines is touched keeps the lines of a job under way from being replaced.
    if (view.IsPrinting()) return;
    std::vector<std::string> items;
    for (int i = 0; i < m_List.GetItemCount(); ++i) items.push_back(m_List.GetItemText(i, 0));
    view.m_Lines.clear();
    view.m_Lines = BuildLines(items, m_Selection, std::time(nullptr));
    view.OnCommand(ID_FILE_PRINT, nullptr);
}
