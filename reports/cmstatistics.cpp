// The capital market's broadcast sections: the market statistics (the security bhav copy, with
// its market-type groups and the 'D' and 'Q' tables) and the market indices, each as a 115-column
// report and a data file, and their printed reports drawn from the data file on the default
// printer in "Courier New".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "net/networkprotocol.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "reports/cmreport.h"
#include "session/appsession.h"

namespace {

// A security entry is 58 bytes and the first starts at byte 44, so eight end at byte 508; a ninth
// would run past a 512-byte message.
constexpr size_t kStatisticsEntries = 44;
constexpr size_t kStatisticsEntry = 58;
constexpr size_t kIndexEntry = 60;
constexpr size_t kSubSectorEntries = 86;
constexpr size_t kSubSectorEntry = 26;
// At most what one 512-byte message holds.
constexpr int kMaxStatistics = 8;
// Seven index entries of 60 bytes end at 44 + 420 = 464; an eighth would need 524 bytes.
constexpr int kMaxIndices = 7;
// Sixteen sub-sector entries of 26 bytes end at 86 + 416 = 502; a seventeenth would need 528.
constexpr int kMaxSubSectors = 16;

std::string StatText(UINT id) { return CReport::LoadText(id); }

// Copies the bytes instead of casting the pointer, because entry fields lie at offsets such as 14
// and 18 that need not be aligned for an int32_t. The bytes must already be in host order.
int32_t StatHost32(const uint8_t* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

int16_t StatHost16(const uint8_t* at) {
    int16_t v = 0;
    std::memcpy(&v, at, 2);
    return v;
}

// The first seven characters of a market type's name: "NORMAL ", "ODDLOT ", "RETDEBT", "AUCTION".
std::string StatMarketToken(int type) {
    // The table is indexed by type - 1. A type outside 1 to 4 gives seven blanks, so the data
    // line's first field keeps its width.
    const UINT names[] = {61800, 61919, 61016, 61917};
    return type >= 1 && type <= 4 ? StatText(names[type - 1]).substr(0, 7) : std::string(7, ' ');
}

// The inverse of StatMarketToken. The comparison covers all seven characters, trailing blank
// included, and any other token gives 0.
int StatTokenType(const std::string& token) {
    const char* const tokens[] = {"NORMAL ", "ODDLOT ", "RETDEBT", "AUCTION"};
    for (int i = 0; i < 4; ++i)
        if (token == tokens[i]) return i + 1;
    return 0;
}

// 999999999 is the largest quantity that fits nine columns. A larger one becomes asterisks padded
// to the same nine, so the columns beside it do not shift.
std::string StatQuantityText(double quantity) {
    char text[32];
    if (quantity > 999999999.0) std::snprintf(text, sizeof text, "%9s", "***");
    else std::snprintf(text, sizeof text, "%9.0f", quantity);
    return text;
}

// Hundredths of a lakh (the kept totals) as lakhs.
std::string StatLakhText(double hundredths) {
    // For example 123456 becomes 1234.56, printed with one leading blank to fill eight columns.
    // The overflow mark is not padded; PutEnding aligns it on the right.
    char text[32];
    if (hundredths / 100.0 > 999999.99) std::snprintf(text, sizeof text, "***");
    else std::snprintf(text, sizeof text, "%8.2f", hundredths / 100.0);
    return text;
}

// 1234 becomes "   12.34%": eight columns for the number, then the percent sign.
std::string StatPercentText(int32_t hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.2f%%", hundredths / 100.0);
    return text;
}

// A data line cut at its commas (the line end already gone).
std::vector<std::string> StatTokens(const std::string& line) {
    // A line with n commas gives n + 1 tokens, and an empty line gives one empty token, so the
    // result has at least one element. Blanks inside a token are kept, which the exact comparisons
    // with "  " and the market tokens depend on.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The token is copied into a writable buffer with a closing NUL, because the trimming works in
// place on a C string. The text returned ends at the first NUL.
std::string StatCut(std::string token) {
    std::vector<char> text(token.begin(), token.end());
    text.push_back('\0');
    CReport::TrimTrailingBlanks(static_cast<int>(token.size()), text.data());
    return text.data();
}

// One security entry, decoded. A series of two blanks marks an entry without a series: its
// quantity field then holds hundredths of a percent, and value stays 0.
struct StatSecurityEntry {
    std::string symbol, series, indicator;
    int16_t type = 0;
    int32_t open = 0, high = 0, low = 0, close = 0, quantity = 0, previous = 0, high52 = 0, low52 = 0;
    double value = 0;
    bool HasSeries() const { return series != "  "; }
};

// The entry's numbers in host order, converted in place as the derivatives object reads them
// after this one: the traded value only where there is a series.
StatSecurityEntry StatConvertSecurity(uint8_t* e) {
    // Run this once per entry: it changes the message bytes themselves, and a second run would
    // convert fields that are already in host order.
    StatSecurityEntry s;
    s.symbol = ReportText(reinterpret_cast<const char*>(e), 10);
    s.series = ReportText(reinterpret_cast<const char*>(e) + 10, 2);
    s.indicator = ReportText(reinterpret_cast<const char*>(e) + 54, 4);
    CUtility::SwapBytes(e + 12, 2);
    // These are the four-byte fields. The gap from 34 to 41 is the eight-byte traded value,
    // handled on the next line.
    for (size_t at : {14, 18, 22, 26, 30, 42, 46, 50}) CUtility::SwapBytes(e + at, 4);
    if (s.HasSeries()) CUtility::SwapBytes(e + 34, 8);
    s.type = StatHost16(e + 12);
    s.open = StatHost32(e + 14);
    s.high = StatHost32(e + 18);
    s.low = StatHost32(e + 22);
    s.close = StatHost32(e + 26);
    s.quantity = StatHost32(e + 30);
    if (s.HasSeries()) std::memcpy(&s.value, e + 34, 8);
    s.previous = StatHost32(e + 42);
    s.high52 = StatHost32(e + 46);
    s.low52 = StatHost32(e + 50);
    return s;
}

}  // namespace

// end is the column just after the text: "1234.50" with end 24 fills columns 17 to 23.
void CCMReport::PutEnding(int end, const std::string& text) { PutText(end - static_cast<int>(text.size()), text); }

// ---- the statistics section ----

void CCMReport::FormatMarketStatistics(uint8_t* message) {
    // A section can span many messages, so the current group, the totals and the pending flags
    // live in m_Page and the object, and carry over from one call to the next.
    PAGE& page = m_Page;
    const int count = EntryCount(message, 42, kStatisticsEntries, kStatisticsEntry, kMaxStatistics);
    // The count as read, in host order: the derivatives object reads no more than this.
    const int16_t hostCount = static_cast<int16_t>(count);
    std::memcpy(message + 42, &hostCount, 2);
    for (int i = 0; i < count; ++i) {
        const StatSecurityEntry s = StatConvertSecurity(message + kStatisticsEntries + kStatisticsEntry * static_cast<size_t>(i));
        // A group number of 0 means that no group has begun, so the first entry causes no break by
        // its type. A pending 'D' or 'Q' table forces the break even when the market type stays
        // the same.
        if ((page.nMarketGroup != 0 && s.type != page.nMarketGroup) || m_bDPending || m_bQPending) {
            // The totals go out before the flags and the group number change, because
            // WriteMarketTypeTotals reads all three to pick the caption and the slot it keeps the
            // lines in.
            WriteMarketTypeTotals(message, 0, page.dGroupTotal[0], page.dGroupTotal[1]);
            m_bDPending = m_bQPending = 0;
            page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
            page.nMarketGroup = s.type;
            if (page.output != nullptr) WriteLine(*page.output, "\f");
            WritePageHeader(message);
        }
        ResetLine(kWideLine);
        // One blank line sets the first line with a series apart from the lines before it. The
        // flag stops it from being repeated for later securities.
        if (s.HasSeries() && !m_bFirstSecurityLine) {
            WriteBlankLine();
            m_bFirstSecurityLine = 1;
        }
        char text[32];
        auto price = [&](int32_t paise) {
            FormatAmount(paise, text, sizeof text);
            return std::string(text);
        };
        std::string quantity;
        std::string value = " ";
        if (s.HasSeries()) {
            quantity = s.quantity > 999999999 ? "      ***" : (std::snprintf(text, sizeof text, "%9d", s.quantity), text);
            // Dividing by 10000000 turns paise into lakhs of rupees: 100 paise to the rupee,
            // 100000 rupees to the lakh. A value of 1234567890 gives 123.46.
            const double lakhs = s.value / 10000000.0;
            if (lakhs > 999999.99) value = "***";
            else value = (std::snprintf(text, sizeof text, "%8.2f", lakhs), text);
        } else {
            // Without a series the quantity column shows a percentage and the value column stays
            // blank.
            quantity = StatPercentText(s.quantity);
        }
        PutText(1, s.symbol);
        PutText(12, s.series);
        PutEnding(24, price(s.previous));
        PutEnding(34, price(s.open));
        PutEnding(44, price(s.high));
        PutEnding(54, price(s.low));
        PutEnding(64, price(s.close));
        PutText(66, s.indicator);
        PutEnding(79, quantity);
        PutEnding(89, value);
        // Column 0 is left free for this mark, since the symbol starts at column 1. It flags a
        // quantity that comes with a high and a low of zero, and the flag makes
        // CloseStatisticsSection add the explanatory note.
        if (s.HasSeries() && s.high == 0 && s.low == 0 && s.quantity != 0) {
            PutText(0, "*");
            m_bAsteriskNote = 1;
        }
        // Twelve commas at fixed columns separate thirteen fields, each starting one column after
        // its comma. PrintStatisticsLine reads them back by position, so a change of order here
        // must be made there too. The last two prices appear only here, not on the report line
        // above.
        if (m_DataFile.IsOpen())
            WriteLine(m_DataFile,
                      FixedDataLine({{0, StatMarketToken(s.type)}, {8, s.symbol}, {19, s.series}, {22, price(s.previous)},
                                     {32, price(s.open)}, {42, price(s.high)}, {52, price(s.low)}, {62, price(s.close)},
                                     {72, s.indicator}, {77, quantity}, {87, value}, {97, price(s.high52)},
                                     {107, price(s.low52)}},
                                    {7, 18, 21, 31, 41, 51, 61, 71, 76, 86, 96, 106}, 116));
        PutLine();
        // Only lines with a series set the group and add to the totals; in the others the quantity
        // is a percentage, which must not be summed.
        if (s.HasSeries()) {
            page.nMarketGroup = s.type;
            // The value is kept in hundredths of a lakh: 1234567890 paise adds 12345.6789, which
            // StatLakhText later shows as 123.46.
            const double added[2] = {static_cast<double>(s.quantity), s.value / 100000.0};
            for (int k = 0; k < 2; ++k) {
                page.dGroupTotal[k] += added[k];
                page.dGrandTotal[k] += added[k];
            }
        }
        // Every entry is counted, with or without a series: in slot 0 until the 'D' table is seen,
        // then in slot 1, and in slot 2 once 'Q' is seen as well. The printed report finds its
        // table breaks from these counts, so they must match the lines in the data file.
        ++m_nGroupCount[!m_bDSeen ? 0 : m_bQSeen ? 2 : 1];
    }
}

// Writes the totals of the current group when which is 0, otherwise the grand totals. Each
// finished line is also kept in m_TypeTotals, because the printed report shows these lines again
// without recomputing them.
void CCMReport::WriteMarketTypeTotals(uint8_t* /*message*/, int which, double quantity, double value) {
    PAGE& page = m_Page;
    const std::string quantityText = StatQuantityText(quantity);
    const std::string valueText = StatLakhText(value);
    WriteBlankLine();
    if (which == 0) {
        // Keeps the index within 1 to 4, also when no group has been set. Slot 0 therefore stays
        // free for the grand totals, which are kept in table 1.
        const int group = std::clamp<int>(page.nMarketGroup, 1, 4);
        // A pending flag means that the table has been announced but the totals being written
        // still belong to the one before it. With 'D' seen and 'Q' still pending the result is
        // table 1; once 'Q' is no longer pending it is table 2.
        const int table = m_bQSeen && !m_bQPending ? 2 : (!m_bDSeen || m_bDPending) ? 0 : 1;
        TYPE_TOTALS& kept = m_TypeTotals[table][group];
        kept.nType = group;
        ResetLine(kWideLine);
        PutText(1, StatText(group == 1 ? 61864 : group == 2 ? 61865 : 61866));
        PutEnding(78, quantityText);
        // Copied while the buffer still holds the line, since the next ResetLine clears it.
        kept.strQuantity = page.szLine;
        PutLine();
        ResetLine(kWideLine);
        ++page.nLine;  // counted, not written
        PutText(1, StatText(group == 1 ? 61868 : group == 2 ? 61869 : 61870));
        PutEnding(88, valueText);
        kept.strValue = page.szLine;
        PutLine();
    } else {
        TYPE_TOTALS& grand = m_TypeTotals[1][0];
        grand.nType = 5;
        ResetLine(kWideLine);
        PutText(1, StatText(61872));
        PutEnding(78, quantityText);
        grand.strQuantity = page.szLine;
        PutLine();
        ResetLine(kWideLine);
        PutText(1, StatText(61873));
        PutEnding(88, valueText);
        grand.strValue = page.szLine;
        PutLine();
    }
    WriteBlankLine();
}

// Ends a section. For code 1836 that means only the sector tree; otherwise the last group's
// totals, the grand totals and, if a line was marked, the asterisk note follow in this order.
void CCMReport::CloseStatisticsSection(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t code = HostField16(message, 10);
    if (code == 1836) {
        WriteSectorIndexTree(message);
        return;
    }
    auto formFeed = [&](int reserve) {
        if (m_nLinesPerPage >= page.nLine + reserve) return;
        if (page.output != nullptr) WriteLine(*page.output, "\f");
        page.nLine = 1;
    };
    formFeed(0);
    WriteMarketTypeTotals(message, 0, page.dGroupTotal[0], page.dGroupTotal[1]);
    page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
    // Cleared only after the group totals are written, because the flags decide which table those
    // totals are kept in.
    m_bDPending = m_bQPending = 0;
    formFeed(0);
    WriteMarketTypeTotals(message, 1, page.dGrandTotal[0], page.dGrandTotal[1]);
    if (m_bAsteriskNote) {
        formFeed(4);
        ResetLine(kWideLine);
        PutText(0, StatText(61885));
        PutLine();
        if (page.output != nullptr) WriteLine(*page.output, std::string(kWideLine, ' '));
    }
}

// ---- the indices section ----

void CCMReport::FormatIndices(uint8_t* message) {
    // Code 1836 writes index lines straight to the report, while 1839 only fills the database. The
    // stored values come out later, when CloseStatisticsSection writes the tree.
    switch (HostField16(message, 10)) {
    case 1836: {
        const int count = EntryCount(message, 42, 44, kIndexEntry, kMaxIndices);
        for (int i = 0; i < count; ++i) WriteIndexLine(message + 44 + kIndexEntry * static_cast<size_t>(i));
        break;
    }
    case 1839: StoreSubSectorIndex(message); break;
    default: break;  // 1837 and 1838 store nothing
    }
}

// Formats an entry once and uses the same eight texts for the report and the data file. The
// numbers are read directly in big-endian order, so the message is left unchanged, unlike a
// security entry.
void CCMReport::WriteIndexLine(const uint8_t* e) {
    const std::string name = ReportText(reinterpret_cast<const char*>(e), 24);
    std::vector<std::string> values;
    char text[32];
    for (size_t at : {24, 28, 32, 36, 40}) {
        FormatAmount(static_cast<int32_t>(ReadBE32(e + at)), text, sizeof text);
        values.emplace_back(text);
    }
    // The percentage must stay sixth in the list: PrintIndexLine treats the value at position 5
    // differently from the others.
    values.push_back(StatPercentText(static_cast<int32_t>(ReadBE32(e + 44))));
    for (size_t at : {48, 52}) {
        FormatAmount(static_cast<int32_t>(ReadBE32(e + at)), text, sizeof text);
        values.emplace_back(text);
    }
    ResetLine(kWideLine);
    PutText(0, name);
    const int ends[] = {36, 46, 56, 66, 76, 86, 96, 106};
    for (size_t i = 0; i < values.size(); ++i) PutEnding(ends[i], values[i]);
    PutLine();
    if (!m_DataFile.IsOpen()) return;
    std::vector<std::pair<int, std::string>> fields{{0, TrimmedRight(FixedText(e, 24))}};
    std::vector<int> commas;
    for (size_t i = 0; i < values.size(); ++i) {
        // Commas stand at 26, 36 and so on up to 96, and each value starts one column later, which
        // leaves it nine columns before the next comma.
        const int comma = 26 + 10 * static_cast<int>(i);
        commas.push_back(comma);
        fields.emplace_back(comma + 1, values[i]);
    }
    fields[0].second = ReportText(fields[0].second.data(), fields[0].second.size());
    WriteLine(m_DataFile, FixedDataLine(fields, commas, 116));
}

// The industry and the sector are given once for the whole message and apply to each of its
// entries. An entry is a 21-byte name and a value at offset 22. Returns how many entries were
// stored.
int CCMReport::StoreSubSectorIndex(uint8_t* message) {
    const std::string industry = FixedText(message + 42, 21);
    const std::string sector = FixedText(message + 63, 21);
    const int count = EntryCount(message, 84, kSubSectorEntries, kSubSectorEntry, kMaxSubSectors);
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = message + kSubSectorEntries + kSubSectorEntry * static_cast<size_t>(i);
        // An entry the database refuses is skipped.
        if (StoreSubSectorValue(industry, sector, FixedText(e, 21), static_cast<int32_t>(ReadBE32(e + 22)))) ++stored;
    }
    return stored;
}

// Lines are written as the walk over the stored indices delivers them. The page check comes after
// each line, so the new page and its header are ready before the next one.
void CCMReport::WriteSectorIndexTree(uint8_t* message) {
    ForEachSectorIndexLine([&](const std::vector<std::pair<int, std::string>>& texts) {
        ResetLine(kWideLine);
        for (const auto& [column, text] : texts) PutText(column, text);
        PutLine();
        if (m_nLinesPerPage < m_Page.nLine) {
            if (m_Page.output != nullptr) WriteLine(*m_Page.output, "\f");
            WritePageHeader(message);
        }
    });
}

// ---- fonts and the printer page ----

void CCMReport::SetDefaultFont(LOGFONT* font) const {
    *font = LOGFONT{};
    // Height 0 leaves the size to the font mapper; SetReportFont replaces it with the height it is
    // given.
    font->lfHeight = 0;
    font->lfWeight = 400;
    font->lfPitchAndFamily = 0x31;  // fixed pitch, modern
}

void CCMReport::SetReportFont(LOGFONT* font, int height, const char* face) {
    SetDefaultFont(font);
    font->lfHeight = height;
    // A face name too long for the structure's field is cut, and a null one becomes an empty name.
    std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "%s", face != nullptr ? face : "");
    // The font of the header goes first.
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(font);
}

// margin is added to the printer's line count, so a negative value keeps lines free at the bottom:
// 66 lines with -7 leave 59. The result also replaces m_nLinesPerPage. Returns 0, with the
// measures unchanged, when the printer cannot be opened.
int CCMReport::SetupPrinterPage(int margin, const std::string& output) {
    if (!OpenPrinter(output.empty() ? nullptr : output.c_str())) return 0;
    m_nPrintX = m_pPrinter->CharWidth();
    m_nPrintLineHeight = m_pPrinter->LineHeight();
    m_nPrintCharsPerLine = m_pPrinter->CharsPerLine();
    m_nPrintLinesPerPage = m_pPrinter->LinesPerPage() + margin;
    m_nLinesPerPage = static_cast<int16_t>(m_nPrintLinesPerPage);
    return 1;
}

// ---- the printed reports ----

void CCMReport::PrintLine(const std::string& text) {
    m_pPrinter->PrintText(m_nPrintX, m_nPrintLine * m_nPrintLineHeight, text, &m_Font);
    ++m_nPrintLine;
}

// Leaves a gap by moving the line number on, without drawing anything.
void CCMReport::PrintAdvance(int lines) { m_nPrintLine += lines; }

void CCMReport::PrintNewPageIfFull(uint8_t* message, int kind) {
    if (m_nPrintLinesPerPage > m_nPrintLine) return;
    m_pPrinter->EndPage();
    m_pPrinter->StartPage();
    m_nPrintLine = 1;
    PrintPageHeader(message, kind);
}

// Builds its lines in m_Page.szLine, so whatever a caller had prepared there is lost. For
// statistics the market token must be set before the call, as the header prints it.
void CCMReport::PrintPageHeader(uint8_t* message, int kind) {
    const std::string blank(kWideLine, ' ');
    auto line = [&](std::initializer_list<std::pair<int, std::string>> texts) {
        ResetLine(kWideLine);
        for (const auto& [column, text] : texts) PutText(column, text);
        PrintLine(m_Page.szLine);
    };
    ++m_nPrintPage;
    PrintLine(blank);
    char title[64];
    GetReportTitle(title, sizeof title, HostField16(message, 10));
    line({{35, title}});
    line({{78, StatText(61801)}, {94, std::to_string(m_nPrintPage)}});
    line({{78, StatText(61802)}, {94, DateText(m_Page.lReportTime)}});
    // This extra heading appears only on a page begun because a counted table has ended, not on
    // one begun by a change of market type.
    if (kind == 0 && m_bGroupBoundary) {
        PrintLine(blank);
        line({{1, StatText(61803)}});
        PrintLine(blank);
    }
    if (m_nPrintPage == 1) PrintLine(blank);
    if (kind == 0) line({{1, StatText(61804) + m_strMarketTypeToken}});
    // Named arrays: the backing array of an initializer list chosen by ?: dies with the expression.
    static constexpr UINT kHeadings[2][2] = {{61817, 61826}, {61914, 61913}};
    for (UINT id : kHeadings[kind == 0 ? 0 : 1]) line({{1, StatText(id)}});
    PrintLine(blank);
}

void CCMReport::PrintMarketTypeTotals(const std::string& token) {
    PrintLine(std::string(kWideLine, ' '));
    const int entry = StatTokenType(token);
    const int table = m_nPrintRecords <= m_nGroupCount[0]                      ? 0
                      : m_nPrintRecords <= m_nGroupCount[0] + m_nGroupCount[1] ? 1
                                                                               : 2;
    PrintLine(m_TypeTotals[table][entry].strQuantity);
    PrintLine(m_TypeTotals[table][entry].strValue);
}

void CCMReport::PrintStatisticsLine(const std::string& data, uint8_t* message) {
    std::vector<std::string> t = StatTokens(data);
    // Fills a short line up with empty fields, so that the fixed positions below exist.
    t.resize(13);
    // A new page starts when the market token changes, or when the line before was the last of a
    // counted table, even if the token stays the same.
    if ((t[0] != m_strMarketTypeToken && !m_bFirstPrintedLine) || m_bGroupBoundary) {
        // Printed with the old token, which is replaced only after the page has ended; the new
        // page's header then shows the new one.
        PrintMarketTypeTotals(m_strMarketTypeToken);
        m_nPrintLine = 1;
        m_pPrinter->EndPage();
        m_pPrinter->StartPage();
        m_strMarketTypeToken = t[0];
        PrintPageHeader(message, 0);
    }
    const bool series = t[2] != "  ";
    if (series && !m_bFirstSecurityPrinted) {
        PrintLine(std::string(kWideLine, ' '));
        m_bFirstSecurityPrinted = 1;
    }
    ResetLine(kWideLine);
    PutText(1, t[1]);
    PutText(12, t[2]);
    const int ends[] = {24, 34, 44, 54, 64};
    for (int i = 0; i < 5; ++i) PutEnding(ends[i], StatCut(t[3 + static_cast<size_t>(i)]));
    PutText(66, t[8]);
    PutEnding(79, t[9]);
    PutEnding(89, t[10]);
    PutEnding(101, StatCut(t[11]));
    PutEnding(111, StatCut(t[12]));
    // The data line does not carry the asterisk, so the condition of the report line is tested
    // again on the texts: high and low of zero, and a quantity other than zero in its nine-column
    // form.
    if (series && StatCut(t[5]) == "0.00 " && StatCut(t[6]) == "0.00 " && t[9] != "        0") PutText(0, "*");
    PrintLine(m_Page.szLine);
    m_bFirstPrintedLine = 0;
    ++m_nPrintRecords;
    m_bGroupBoundary = m_nPrintRecords == m_nGroupCount[0] || m_nPrintRecords == m_nGroupCount[0] + m_nGroupCount[1];
}

void CCMReport::PrintIndexLine(const std::string& data) {
    std::vector<std::string> t = StatTokens(data);
    // The name and eight values; missing ones become empty.
    t.resize(9);
    ResetLine(kWideLine);
    PutText(1, t[0]);
    const int ends[] = {37, 47, 57, 67, 77, 87, 97, 107};
    for (int i = 0; i < 8; ++i) {
        const std::string& value = t[1 + static_cast<size_t>(i)];
        PutEnding(ends[i], i == 5 ? value : StatCut(value));
    }
    PrintLine(m_Page.szLine);
}

void CCMReport::PrintAsteriskNote(const uint8_t* message) {
    PrintAdvance(1);
    // The cast only satisfies the parameter type. The message goes on to the page header, which
    // reads the code for the title from it.
    PrintNewPageIfFull(const_cast<uint8_t*>(message), 0);
    ResetLine(kWideLine);
    PutText(0, StatText(61885));
    PrintLine(m_Page.szLine);
}

// Draws the whole report from the data file: kind 0 for statistics, otherwise indices. For
// statistics it relies on the line counts and total lines kept while the section was formatted, so
// these must not be reset before it runs. Returns 1 once the document has ended, and 0 when the
// data file or the document cannot be opened.
int CCMReport::PrintStatisticsFile(uint8_t* message, const std::string& dataFile, const std::string& printFile,
                                   int kind) {
    m_nPrintRecords = 0;
    TEXTMETRIC tm{};
    // If the metrics cannot be read they count as zero, which makes the font height below 0. An
    // aspect of 600 gives 75, an eighth of an inch.
    if (!m_pPrinter->GetTextMetrics(&tm)) tm = TEXTMETRIC{};
    LOGFONT font{};
    SetReportFont(&font, tm.tmDigitizedAspectX / 8, "Courier New");
    // The drawn pages go to the printer itself, as on the derivatives market: a printer's output
    // redirected into a file would be a document no printer takes raw, published as the report.
    (void)printFile;
    SetupPrinterPage(-7);
    m_nPrintLine = 1;
    m_nPrintPage = 0;
    CReportFile data;
    if (data.Open(dataFile, kReportModeRead) != 0) {
        ::MessageBox(nullptr, "File for MS Report cannot be opened for Printing", "Report Printing Error", MB_OK);
        return 0;
    }
    if (!m_pPrinter->StartDoc("")) {
        data.Close();
        ::MessageBox(nullptr, "Problem in starting the doc for MS Report", "Report Printing Error", MB_OK);
        return 0;
    }
    std::string text;
    data.ReadAll(text);
    data.Close();
    // Lines up to their line end; the white space after one is skipped.
    std::vector<std::string> lines;
    // Empty lines are dropped by this skipping. After a last line without a line end, at becomes
    // npos and the search ends the loop.
    for (size_t at = text.find_first_not_of(" \t\r\n\f"); at != std::string::npos;
         at = text.find_first_not_of(" \t\r\n\f", at)) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    // The first page names the first line's market type (not the one the last report ended on).
    if (kind == 0 && !lines.empty()) m_strMarketTypeToken = StatTokens(lines.front()).front();
    // Tells PrintStatisticsLine not to take the first line for a change of group, which would
    // print totals before any line.
    m_bFirstPrintedLine = 1;
    m_bGroupBoundary = 0;
    m_bFirstSecurityPrinted = 0;
    m_pPrinter->StartPage();
    ResetLine(kWideLine);
    PutText(25, StatText(61218));
    PrintLine(m_Page.szLine);
    PrintPageHeader(message, kind);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first line needs no check because the page header has just been printed.
        if (i > 0) PrintNewPageIfFull(message, kind);
        if (kind == 0) PrintStatisticsLine(lines[i], message);
        else PrintIndexLine(lines[i]);
    }
    if (kind == 0) {
        PrintAdvance(3);
        // PrintStatisticsLine prints a group's totals only when the next group begins, so the last
        // group's are printed here.
        PrintMarketTypeTotals(m_strMarketTypeToken);
        PrintAdvance(3);
        PrintLine(m_TypeTotals[1][0].strQuantity);
        PrintLine(m_TypeTotals[1][0].strValue);
        if (m_bAsteriskNote) PrintAsteriskNote(message);
    }
    PrintLine(std::string(kWideLine, ' '));
    ResetLine(kWideLine);
    PutText(20, StatText(kind == 0 ? 61883 : 61884));
    PrintLine(m_Page.szLine);
    m_pPrinter->EndPage();
    m_pPrinter->EndDoc();
    // The output file is written when the context goes.
    m_pPrinter->DeleteDC();
    return 1;
}

// Code 1836 selects the indices and every other code the statistics. The result tells whether the
// report was published, not whether it was printed.
bool CCMReport::PrintAndPublishBroadcast(uint8_t* message, int16_t code, bool whole) {
    const bool statistics = code != 1836;
    std::string& print = statistics ? m_strStatisticsPrintFile : m_strIndicesPrintFile;
    m_nReportKind = 0;
    // An incomplete section is neither printed nor published; only its print file name is cleared.
    if (!whole) {
        print.clear();
        return false;
    }
    std::error_code ec;
    // Removed first so that a file left from an earlier run is not published as this report. The
    // error code keeps a failed removal from throwing.
    std::filesystem::remove(print, ec);
    if (m_bPrintEnabled) {
        if (PrintStatisticsFile(message, m_Page.strDataFile, print, statistics ? 0 : 1) == 1) {
            // Drawn on the printer: not printed a second time raw.
            m_strSectionFile[statistics ? kSectionStatistics : kSectionIndices].clear();
            AskPrintReports(0);
        } else {
            ::MessageBox(nullptr, statistics ? "MS Report cant be printed" : "Index Report cant be printed",
                         statistics ? "Report Printing Error" : "Report Error", MB_OK | MB_ICONERROR);
        }
    }
    // The printed report is published; without one (not printed), the report itself.
    const std::string source = std::filesystem::exists(print, ec) ? print : m_Page.strReportFile;
    const bool published = CopyReportFile(ReportPath(statistics ? "TRPT0000.A04" : m_strRequestFileName), source);
    std::filesystem::remove(print, ec);
    print.clear();
    return published;
}
