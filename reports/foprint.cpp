// The derivatives object's print question and its statistics reports drawn page by page on the
// default printer in "Courier New", read back from the sections' data files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "net/networkprotocol.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "reports/foreport.h"
#include "session/appsession.h"

namespace {

// The line buffer takes this many characters plus the closing NUL that ResetPrintLine sets.
constexpr int kPrintWidth = 155;
// A data line is 154 (statistics) or 158 (spread) characters: read whole, longer ones cut.
constexpr size_t kPrintReadLimit = 180;

// The market-type tokens of the data lines and their market numbers.
int TokenMarket(const std::string& token) {
    static const char* const kTokens[] = {"NORMAL ", "ODDLOT ", "SPOT   ", "AUCTION"};
    for (int i = 0; i < 4; ++i)
        if (token == kTokens[i]) return i + 1;
    return 0;
}

std::string PrintTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Removes blanks only, no other white space; a text of nothing but blanks becomes empty.
std::string BothTrimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : PrintTrimmed(s.substr(first));
}

// Keeps empty fields, so a field's position does not depend on what the others hold. An empty line
// gives one empty field.
std::vector<std::string> SplitAtCommas(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return fields;
}

}  // namespace

// ---- the print question ----

void CFOReport::DecidePrinting(int kind) {
    // Any kind other than 1 is treated as 0. For kind 1 the question is asked once, and later
    // calls return until AskPrintReports clears the flag.
    const int k = kind == 1 ? 1 : 0;
    if (k == 1 && m_bDecided[1]) return;
    std::string user = "0";
    int market = m_nMarket;
    if (k == 1) {
        user = std::to_string(m_nUserId);
    } else if (gApp.CountActiveMarkets() != 0) {
        // The market and user come from the logon session when a market is active; otherwise
        // m_nMarket and user "0" stand.
        market = gApp.m_nLogonMarket == 0 ? 0 : 1;
        user = std::to_string(gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId.Load());
    }
    if (k == 1) m_bDecided[1] = 1;
    AskPrintQuestion(k, market, user, m_Selector);
}

void CFOReport::AskPrintReports(int kind) {
    DecidePrinting(kind);
    // Cleared once the answer is in, so that the next round of reports asks again.
    if (kind == 1) m_bDecided[1] = 0;
    if (m_bPrintEnabled) CReport::AskPrintReports(kind);
}

// ---- the printer page ----

void CFOReport::SetReportFont(int height, const char* face) {
    // The old font is deleted before a new one is made in the same object, so repeated runs do not
    // pile up font handles. A face name that is too long is cut.
    LOGFONT lf{};
    lf.lfHeight = height;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    m_ReportFont.DeleteObject();
    m_ReportFont.CreateFontIndirect(&lf);
}

// reserve is added to the printer's line count, so -7 turns 66 lines into 59. m_nLinesPerPage is
// overwritten as well. Returns 0, with the measures untouched, when the printer cannot be opened.
int CFOReport::SetupPrinterPage(int reserve, const char* output) {
    if (!OpenPrinter(output)) return 0;
    m_nPrintOriginX = m_pPrinter->CharWidth();
    m_nPrintLineHeight = m_pPrinter->LineHeight();
    m_nCharsPerPrintLine = m_pPrinter->CharsPerLine();
    m_nPrintedLinesPerPage = m_pPrinter->LinesPerPage() + reserve;
    m_nLinesPerPage = static_cast<int16_t>(m_nPrintedLinesPerPage);
    return 1;
}

void CFOReport::ResetPrintLine() {
    std::memset(m_szPrintLine, ' ', kPrintWidth);
    m_szPrintLine[kPrintWidth] = '\0';
}

// Text beyond the line width is cut: ten characters at column 150 leave five. A column outside the
// line is ignored, so the closing NUL is not overwritten.
void CFOReport::PutPrintText(int column, const std::string& text) {
    if (column < 0 || column >= kPrintWidth) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(kPrintWidth - column));
    std::memcpy(m_szPrintLine + column, text.data(), n);
}

// The buffer keeps its text after drawing, so a caller that builds a new line has to reset it
// first.
void CFOReport::PrintCurrentLine() {
    m_pPrinter->PrintText(m_nPrintOriginX, m_nPrintedLine * m_nPrintLineHeight, m_szPrintLine, &m_ReportFont);
    ++m_nPrintedLine;
}

void CFOReport::PrintBlankLine() {
    ResetPrintLine();
    PrintCurrentLine();
}

// The line number goes back to 1 before the header, which is drawn from that number on.
void CFOReport::PrintNewPage(uint8_t* message, bool spread) {
    m_pPrinter->EndPage();
    m_pPrinter->StartPage();
    m_nPrintedLine = 1;
    PrintStatisticsPageHeader(message, spread);
}

// ---- the printed report ----

bool CFOReport::PrintStatisticsFile(uint8_t* message, const std::string& dataFile, const std::string& printFile) {
    return PrintStatisticsRun(message, dataFile, printFile, false);
}

bool CFOReport::PrintSpreadStatisticsFile(uint8_t* message, const std::string& dataFile,
                                          const std::string& printFile) {
    return PrintStatisticsRun(message, dataFile, printFile, true);
}

// Does the work for both reports; spread chooses the headings, the line layout and the messages.
// It relies on the totals and the row count kept while the sections were formatted. False is
// returned only before the document has started.
bool CFOReport::PrintStatisticsRun(uint8_t* message, const std::string& dataFile, const std::string& printFile,
                                   bool spread) {
    m_nPrintRecords = 0;
    // Each run starts with the first group's name (a stale one would head its first page).
    m_strMarketTypeToken = "NORMAL ";
    ResetPrintLine();
    // An eighth of the printer's dots per inch (its horizontal aspect).
    SetReportFont(m_pPrinter->GetDeviceCaps(LOGPIXELSX) / 8, "Courier New");
    // The drawn pages go to the printer itself: a printer's output redirected into a file would be
    // a document no printer takes raw. The print file stays the report, published and reprinted
    // as text.
    (void)printFile;
    if (!SetupPrinterPage(-7, nullptr)) {
        ::MessageBox(nullptr, "Error in Setting Printer Attributes", "Printing Error", MB_OK | MB_ICONERROR);
        return false;
    }
    m_nPrintedLine = 1;
    m_nPrintedPage = 0;
    // A section not yet whole is still in its work file.
    std::error_code ec;
    const std::string work = WorkFileName(dataFile);
    std::ifstream data(std::filesystem::exists(work, ec) ? work : dataFile, std::ios::binary);
    if (!data) {
        ::MessageBox(nullptr,
                     spread ? "File for Spread MS Report cannot be opened for Printing"
                            : "File for MS Report cannot be opened for Printing",
                     "Report Printing Error", MB_OK);
        return false;
    }
    if (!m_pPrinter->StartDoc("")) {
        ::MessageBox(nullptr,
                     spread ? "Problem in starting the doc for Spread MS Report"
                            : "Problem in starting the doc for MS Report",
                     "Report Printing Error", MB_OK);
        return false;
    }
    // The stream is binary, so a carriage return before the line end is removed here. Returns
    // false at the end of the data.
    auto readLine = [&](std::string& line) {
        if (!std::getline(data, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kPrintReadLimit) line.resize(kPrintReadLimit);
        return true;
    };
    m_bGroupBoundary = 0;
    m_pPrinter->StartPage();
    PrintExchangeTitle();
    PrintStatisticsPageHeader(message, spread);
    std::string line;
    const bool first = readLine(line);
    // A statistics message with 448 at offset 38 gets the title and page header but no data lines
    // or totals. A spread run does not look at that field.
    if (spread || HostField16(message, 38) != 448) {
        if (!first || line.empty()) {
            // With no first data line, the current report line is printed in its place after a gap
            // of three lines.
            m_nPrintedLine += 3;
            std::memcpy(m_szPrintLine, Page().szLine, kPrintWidth);
            PrintCurrentLine();
        } else {
            PrintStatisticsLine(line, message, spread);
        }
        while (readLine(line)) {
            // Checked before each line after the first, which follows directly on the page header.
            if (m_nPrintedLine >= m_nPrintedLinesPerPage) PrintNewPage(message, spread);
            PrintStatisticsLine(line, message, spread);
        }
        m_nPrintedLine += 3;
        // Totals are otherwise printed when the next group begins, so the last group's are printed
        // here.
        PrintMarketTypeTotals(m_strMarketTypeToken, spread);
        m_nPrintedLine += 3;
        // Slot 5 holds the overall totals. It lies between the market slots 1 to 4 used up to the
        // group break and 6 to 9 used after it.
        std::memcpy(m_szPrintLine, m_SavedTotals[5].szQuantity, kPrintWidth);
        PrintCurrentLine();
        if (!spread) {
            std::memcpy(m_szPrintLine, m_SavedTotals[5].szValue, kPrintWidth);
            PrintCurrentLine();
        }
        if (m_bNotTradedNote) PrintAsteriskNote(message);
        PrintStatisticsEndLine(spread);
        m_pPrinter->EndPage();
    }
    m_pPrinter->EndDoc();
    return true;
}

void CFOReport::PrintExchangeTitle() {
    ResetPrintLine();
    PutPrintText(25, LoadText(61218));
    PrintCurrentLine();
}

// Uses the common line buffer, so a caller's unfinished line is lost. The market token must be set
// before the call.
void CFOReport::PrintStatisticsPageHeader(uint8_t* message, bool spread) {
    ++m_nPrintedPage;
    PrintBlankLine();
    char title[64];
    GetReportTitle(title, sizeof title, HostField16(message, 10));
    ResetPrintLine();
    PutPrintText(35, title);
    PrintCurrentLine();
    ResetPrintLine();
    PutPrintText(78, LoadText(61801));
    PutPrintText(94, std::to_string(m_nPrintedPage));
    PrintCurrentLine();
    ResetPrintLine();
    PutPrintText(78, LoadText(61802));
    PutPrintText(94, DateText(Page().lReportTime));
    PrintCurrentLine();
    if (m_nPrintedPage == 1) PrintBlankLine();
    ResetPrintLine();
    PutPrintText(0, LoadText(61804) + m_strMarketTypeToken);
    PrintCurrentLine();
    PrintBlankLine();
    const UINT headings[2][4] = {{61818, 61827, 61928, 61930}, {65342, 65343, 65344, 65345}};
    for (int i = 0; i < 4; ++i) {
        // Leaves one line free between the first two headings and the last two.
        if (i == 2) ++m_nPrintedLine;
        ResetPrintLine();
        PutPrintText(0, LoadText(headings[spread ? 1 : 0][i]));
        PrintCurrentLine();
    }
    PrintBlankLine();
}

void CFOReport::PrintStatisticsLine(const std::string& line, uint8_t* message, bool spread) {
    std::vector<std::string> f = SplitAtCommas(line);
    f.insert(f.begin(), std::string());  // fields counted from 1
    // Makes fields up to 16 exist even when the line is short, since the code below reads them by
    // position.
    f.resize(std::max<size_t>(f.size(), 17));
    ResetPrintLine();
    // Set by the line before when it completed the first group. The totals are printed under the
    // old token, and only then does this line's first field supply the name for the new page.
    if (m_bGroupBoundary) {
        PrintMarketTypeTotals(m_strMarketTypeToken, spread);
        m_nPrintedLine = 1;
        m_pPrinter->EndPage();
        m_pPrinter->StartPage();
        m_strMarketTypeToken = f[1].substr(0, 7);
        PrintStatisticsPageHeader(message, spread);
        // The totals and the header have used the buffer, so it is cleared again for this line.
        ResetPrintLine();
    }
    // Trailing blanks are cut first, so that only the remaining characters count when the text is
    // aligned.
    auto right = [&](int column, int width, const std::string& text) {
        const std::string t = PrintTrimmed(text);
        PutPrintText(AddAndSubtract(column, width, static_cast<int>(t.size())), t);
    };
    // A strike of -0.01 is shown as blank, as is the option type "XX" below.
    auto strike = [&](const std::string& field) {
        const std::string t = PrintTrimmed(field);
        return BothTrimmed(t) == "-0.01" ? std::string() : t;
    };
    auto optionType = [&](const std::string& field) {
        const std::string t = PrintTrimmed(field);
        return t == "XX" ? std::string() : t;
    };
    if (!spread) {
        PutPrintText(1, f[2]);
        PutPrintText(8, f[3]);
        PutPrintText(20, f[4]);
        // An instrument name beginning with FUT gets no strike price.
        if (f[2].rfind("FUT", 0) != 0) PutPrintText(33, strike(f[5]));
        PutPrintText(44, optionType(f[6]));
        // Fields 7 to 11 go into areas of eleven columns that start at 51, 63, 75, 87 and 99.
        for (int i = 0; i < 5; ++i) right(51 + 12 * i, 11, f[7 + i]);
        // Open and high of zero: the contract did not trade.
        if (BothTrimmed(f[8]) == "0.00" && BothTrimmed(f[9]) == "0.00") PutPrintText(0, "*");
        PrintCurrentLine();
        ResetPrintLine();
        right(60, 9, f[12]);
        right(75, 6, f[13]);
        right(87, 11, f[14]);
        right(99, 11, f[15]);
        PrintCurrentLine();
    } else {
        // The first leg takes fields 2 to 6 and the second 7 to 11, with the same spacing 50
        // columns further right.
        const int columns[2][5] = {{1, 8, 19, 31, 44}, {51, 58, 69, 81, 94}};
        for (int leg = 0; leg < 2; ++leg) {
            const int at = 2 + 5 * leg;
            PutPrintText(columns[leg][0], f[at]);
            PutPrintText(columns[leg][1], f[at + 1]);
            PutPrintText(columns[leg][2], f[at + 2]);
            PutPrintText(columns[leg][3], strike(f[at + 3]));
            PutPrintText(columns[leg][4], optionType(f[at + 4]));
        }
        right(101, 12, f[12]);
        PrintCurrentLine();
        ResetPrintLine();
        right(58, 12, f[13]);
        right(71, 12, f[14]);
        right(84, 12, f[15]);
        right(97, 9, f[16]);
        PrintCurrentLine();
    }
    // One data line takes two printed lines but counts as one record, which keeps the count
    // comparable with m_nRowsBeforeBreak.
    ++m_nPrintRecords;
    // True after exactly one record. With 20 rows before the break it is set by row 20, acted on
    // by row 21 and cleared again at the end of that row.
    m_bGroupBoundary = m_nPrintRecords == m_nRowsBeforeBreak ? 1 : 0;
}

void CFOReport::PrintMarketTypeTotals(const std::string& token, bool spread) {
    PrintBlankLine();
    const int market = TokenMarket(token);
    if (market == 0) return;  // no slot for another token
    // At the break itself the count equals m_nRowsBeforeBreak, so the first group still uses slots
    // 1 to 4. After more rows, market 1 is read from slot 6.
    const SAVED_TOTALS& saved = m_SavedTotals[m_nPrintRecords > m_nRowsBeforeBreak ? market + 5 : market];
    std::memcpy(m_szPrintLine, saved.szQuantity, kPrintWidth);
    PrintCurrentLine();
    if (spread) return;
    std::memcpy(m_szPrintLine, saved.szValue, kPrintWidth);
    PrintCurrentLine();
}

void CFOReport::PrintAsteriskNote(const uint8_t* message) {
    ++m_nPrintedLine;
    // The message code chooses the header for a new page, 1862 being the spread report. The cast
    // only satisfies the parameter type.
    if (m_nPrintedLine >= m_nPrintedLinesPerPage)
        PrintNewPage(const_cast<uint8_t*>(message), HostField16(message, 10) == 1862);
    ResetPrintLine();
    PutPrintText(0, LoadText(61886));
    PrintCurrentLine();
}

void CFOReport::PrintStatisticsEndLine(bool spread) {
    PrintBlankLine();
    ResetPrintLine();
    // At most 80 characters of the closing text are used.
    PutPrintText(20, LoadText(spread ? 65349 : 61883).substr(0, 80));
    PrintCurrentLine();
}
