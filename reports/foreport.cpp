/*
 * Turns a stream of exchange report messages into dated text reports and data files, one section
 * at a time. ProcessReportRecord takes each message: a header resets the page state, builds the
 * names and opens work files, records go to the formatter for their code, and the trailer adds
 * totals, checks the message count, publishes the files and starts printing. The steps share the
 * state behind Page(), which switches to m_CMPage while a message with market 0 is handled. The
 * header must come first, because records and trailers without an accepted header are dropped.
 */
#include "reports/foreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "ldb/rdmdb.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "reports/rrqdata.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

// Also the index of the terminator that ResetLine writes, so szLine needs room for at least 156
// characters.
constexpr int kLineWidth = 155;
constexpr int kMaxMessage = 512;

// One row ties a transaction code to the names, flags and texts of its section. The section field
// indexes the m_bSectionPresent, m_bSectionFinished, m_bSectionUnfinished and m_strSectionFile
// arrays.
struct SECTION {
    int16_t code;
    const char* extension;  // of the TRPT copy
    char digit;             // in the request file
    int section;            // index of the section report file names
    int statusBox;          // wParam of the status dialog's event; 0 none
    const char* reportKind;
    const char* dataKind;   // nullptr: no data file
    UINT noRecordsText;     // 0: none
    UINT endText;
};

// Rows are found by code, so their order is free, and the digit does not follow it: 1836 stands
// fifth but has digit '7'. The digit picks the slot in the request file, so it must stay within
// '1' to '8'.
const SECTION kSections[] = {
    {1821, "A01", '1', kSectionOpenOrders, 1, "OO", "OD", 61874, 61880},
    {1824, "A02", '2', kSectionOrderLog, 2, "OL", "LD", 61875, 61881},
    {1827, "A03", '3', kSectionTrades, 3, "TD", "TT", 61876, 61882},
    {1833, "A04", '4', kSectionStatistics, 0, "MS", "MD", 61877, 61883},
    {1836, "A05", '7', kSectionIndices, 0, "IN", nullptr, 61878, 61884},
    {1992, "A06", '5', kSectionSpreadOrderLog, 4, "SPL", "SLD", 61933, 61935},
    {1993, "A07", '6', kSectionSpreadTrades, 5, "SPT", "STT", 61934, 61936},
    {1862, "A08", '8', kSectionSpreadStatistics, 0, "SMS", "SMD", 0, 65349},
};

// Gives nullptr for a code without a row, such as 1839, so callers test the result before using
// it. The pointer leads into the static table and is not to be freed.
const SECTION* FindSection(int code) {
    for (const SECTION& s : kSections)
        if (s.code == code) return &s;
    return nullptr;
}

// These five codes are the rows with a nonzero statusBox. They get the member block and branch and
// dealer heading on each page, and print kind 1; keep this list and the table in step.
bool IsInteractive(int code) { return code == 1821 || code == 1824 || code == 1827 || code == 1992 || code == 1993; }


std::string Text(UINT id) { return CReport::LoadText(id); }

// Copies the bytes because message fields can lie at unaligned offsets, and leaves them in host
// order. Network-order fields go through ReadBE32 instead.
int32_t HostField32(const uint8_t* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}



}  // namespace

// Packs the subtotal kinds into ten slots: 0 to 7 keep their number, 10 becomes 8 and 11 becomes
// 9. OnTrailer uses the result directly as an array index, so it must pass only these kinds.
int SubtotalIndex(int kind) {
    if (kind >= 0 && kind <= 7) return kind;
    if (kind == 10) return 8;
    if (kind == 11) return 9;
    return -1;
}

CFOReport::CFOReport() : CReport(1) {
    m_nFlags[0] = 1;
    m_nFlags[1] = 0;
    m_nFlags[2] = 0;
}

CFOReport::~CFOReport() = default;

// ---- lines ----

void CFOReport::ResetLine() {
    // PutText copies no terminator, so the one set here is what ends the line, and the blanks fill
    // the gaps between columns.
    std::memset(Page().szLine, ' ', kLineWidth);
    Page().szLine[kLineWidth] = '\0';
}

// Columns count from 0, and text running past the right edge is cut: ten characters at column 150
// leave five. A column outside the line drops the whole text.
void CFOReport::PutText(int column, const std::string& text) {
    if (column < 0 || column >= kLineWidth) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(kLineWidth - column));
    std::memcpy(Page().szLine + column, text.data(), n);
}

// The end column is the one holding the last character: "123.45" ending at 69 starts at 64. Text
// too long to fit left of the end column gets a negative start, and PutText then drops all of it.
void CFOReport::PutRight(int endColumn, const std::string& text) {
    PutText(endColumn - static_cast<int>(text.size()) + 1, text);
}

// The line is counted even with no output, and the buffer is not cleared, so call ResetLine before
// composing the next one.
void CFOReport::WriteCurrentLine() {
    REPORT_PAGE_STATE& page = Page();
    if (page.output != nullptr) WriteLine(*page.output, std::string(page.szLine) + "\n");
    ++page.nLine;
}

// Writes its blanks straight to the output and leaves szLine alone, so a line already composed
// there is kept.
void CFOReport::WriteBlankLine() {
    REPORT_PAGE_STATE& page = Page();
    if (page.output != nullptr) {
        WriteLine(*page.output, std::string(kLineWidth, ' '));
        WriteLine(*page.output, "\n");
    }
    ++page.nLine;
}

// The form feed must go out before the heading, and WritePageHeader restarts the line count, so
// callers need not touch nLine.
void CFOReport::NewPage(uint8_t* message) {
    if (Page().output != nullptr) WriteLine(*Page().output, "\f");
    WritePageHeader(message);
}

// Called just before the first page's heading. WritePageHeader then sets nLine back to 1, so the
// title is not part of the page's line count.
void CFOReport::WriteExchangeTitle() {
    ResetLine();
    PutText(20, Text(61218));
    WriteCurrentLine();
}

// Builds the heading from the message's code and length, so any message of the section can serve,
// even a trailer. The lines written here push nLine above 1, which is how the record code knows
// that the section already has its heading.
void CFOReport::WritePageHeader(uint8_t* message) {
    REPORT_PAGE_STATE& page = Page();
    const int16_t code = HostField16(message, 10);
    const int16_t length = HostField16(message, 38);
    ++page.nPage;
    page.nLine = 1;
    ResetLine();
    WriteCurrentLine();
    char title[64];
    GetReportTitle(title, sizeof title, code);
    ResetLine();
    PutText(30, title);
    WriteCurrentLine();
    const std::string pageText = std::to_string(page.nPage);
    // Statistics messages of length 448 carry data rows rather than report rows, and so go without
    // the page number, date and market lines.
    const bool statistics = (code == 1833 && length != 448) || code == 1862;
    if (statistics || (code == 1836 && length != 448)) {
        ResetLine();
        PutText(50, Text(61801));
        PutText(64, pageText);
        WriteCurrentLine();
        ResetLine();
        PutText(50, Text(61802));
        PutText(64, DateText(page.lReportTime));
        WriteCurrentLine();
    }
    if (statistics) {
        ++page.nLine;
        char market[32];
        GetMarketTypeText(market, sizeof market, page.nMarketGroup == 0 ? 1 : page.nMarketGroup);
        // Cutting at seven characters would turn "SPOT MARKET" into "SPOT MA", so that one name is
        // replaced by a padded "SPOT   " of the same width.
        std::string name = std::string(market).substr(0, 7);
        if (std::string(market) == "SPOT MARKET") name = "SPOT   ";
        ResetLine();
        PutText(0, Text(61804) + name);
        WriteCurrentLine();
    }
    if (IsInteractive(code)) {
        char user[16];
        // Left-aligned in four columns with precision 0: user 12 gives "12" and two blanks, while
        // user 0 gives four blanks and no digit.
        std::snprintf(user, sizeof user, "%-*.0d", 4, m_nUserId);
        ResetLine();
        PutText(0, Text(61805));
        PutText(12, ReportText(page.strMemberId.data(), page.strMemberId.size()));
        PutText(50, Text(61801));
        PutText(64, pageText);
        WriteCurrentLine();
        ResetLine();
        PutText(0, Text(61806));
        PutText(12, ReportText(page.strMemberName.data(), page.strMemberName.size()));
        PutText(50, Text(61802));
        PutText(64, DateText(page.lReportTime));
        WriteCurrentLine();
        ResetLine();
        PutText(0, Text(61807));
        PutText(12, user);
        PutText(17, Text(page.nUserType == 4 ? 61808 : page.nUserType == 5 ? 61809 : 61810));
        WriteCurrentLine();
    }
    // Interactive reports get this separating line on each page, the others only on the first.
    if (IsInteractive(code) || page.nPage == 1) {
        ResetLine();
        WriteCurrentLine();
    }
    // Column headings: a string id, 0 for a blank line, -1 for none.
    const int none = -1;
    // The slots are written in order and those left at -1 are skipped. Code 1821, for example,
    // fills slots 0, 1, 2 and 4 and so gets three text lines and a blank one.
    int lines[5] = {none, none, none, none, none};
    switch (code) {
    case 1821: lines[0] = 61812; lines[1] = 61821; lines[2] = 61830; lines[4] = 0; break;
    case 1824: lines[0] = 61814; lines[1] = 61823; lines[2] = 61832; lines[4] = 0; break;
    case 1827: case 1993: lines[0] = 61816; lines[1] = 61825; lines[4] = 0; break;
    case 1833:
        lines[0] = length == 448 ? 0 : 61818;
        lines[1] = 61827; lines[2] = 61928; lines[4] = 61930;
        break;
    case 1862: lines[0] = 65342; lines[1] = 65343; lines[2] = 65344; lines[4] = 65345; break;
    case 1992: lines[0] = 61926; lines[1] = 61823; lines[2] = 61929; lines[3] = 61927; lines[4] = 0; break;
    // The four headings share one line at columns of their own, which the one-text-per-line table
    // cannot express, so that line is written here and only the two blank lines are left to the
    // loop.
    case 1836:
        ResetLine();
        PutText(45, Text(61920));
        PutText(55, Text(61922));
        PutText(65, Text(61923));
        PutText(75, Text(61924));
        WriteCurrentLine();
        lines[2] = 0;
        lines[4] = 0;
        break;
    default: break;
    }
    for (int id : lines) {
        if (id == none) continue;
        ResetLine();
        if (id != 0) PutText(0, Text(static_cast<UINT>(id)));
        WriteCurrentLine();
    }
    if (IsInteractive(code)) WriteBranchDealerHeading();
}

// Writes nothing for a code without a row or with text id 0, as for 1862.
void CFOReport::WriteNoRecordsLine(uint8_t* message) {
    const SECTION* section = FindSection(HostField16(message, 10));
    if (section == nullptr || section->noRecordsText == 0) return;
    REPORT_PAGE_STATE& page = Page();
    if (page.output != nullptr) WriteLine(*page.output, Text(section->noRecordsText).substr(0, 80) + "\n");
    ++page.nLine;
}

void CFOReport::WriteEndOfReportLine(uint8_t* message) {
    WriteBlankLine();
    const SECTION* section = FindSection(HostField16(message, 10));
    if (section == nullptr) return;
    // The closing text, an empty line and a form feed.
    ResetLine();
    PutText(20, Text(section->endText).substr(0, 80));
    REPORT_PAGE_STATE& page = Page();
    if (page.output != nullptr) WriteLine(*page.output, std::string(page.szLine) + "\n\n\f");
    ++page.nLine;
}

// Adds both sides into one figure with two decimals, right-aligned in ten characters: 1500.25 and
// 499.75 print as 2000.00 after three blanks.
void CFOReport::WriteGrossTotal(double bought, double sold) {
    WriteBlankLine();
    char value[32];
    std::snprintf(value, sizeof value, "%10.2f", bought + sold);
    ResetLine();
    PutText(0, Text(61879));
    PutText(60, value);
    WriteCurrentLine();
    WriteBlankLine();
}

// Scales by 100 for paise and by 1000000000 otherwise, then adds half a hundredth and cuts the
// rest off. For example, 1236000000 without paise becomes 1.236, then 1.241, and ends as 1.24.
double CFOReport::RoundToHundredths(double value, int paise) {
    const double v = paise != 0 ? value / 100.0 : value / 1000000000.0;
    return static_cast<double>(static_cast<int64_t>((v + 0.005) * 100.0)) / 100.0;
}

// userAt is the offset of the owner's id, which differs between the order and trade messages. The
// first nonzero branch id is kept for the section, and the owner is read only while the first
// record is pending.
void CFOReport::SectionPrefix(uint8_t* message, int userAt) {
    REPORT_PAGE_STATE& page = Page();
    const int16_t length = HostField16(message, 38);
    if (length >= 44 && page.nBranchId == 0) page.nBranchId = static_cast<int16_t>(ReadBE16(message + 42));
    // The dealer is the owner of the section's first entry.
    if (page.bFirstRecordPending == 1 && length >= userAt + 4)
        page.lUserId = static_cast<int32_t>(ReadBE32(message + userAt));
    // A count of 1 or less means no heading has been written yet, so this block runs for the
    // section's first record only.
    if (page.nLine <= 1) {
        if (page.output != nullptr) WriteLine(*page.output, "\n");
        ++page.nLine;
        WriteExchangeTitle();
        WritePageHeader(message);
    }
}

// SectionPrefix has to run first, since it fills in the branch and owner and writes the first
// heading. Later pages are then broken before the record is formatted.
void CFOReport::BeginSectionRecord(uint8_t* message) {
    SectionPrefix(message, 220);
    if (Page().nLine > m_nLinesPerPage) NewPage(message);
}

// ---- names ----

void CFOReport::ResetPageState(REPORT_PAGE_STATE& page, const uint8_t* header, bool convert) {
    // The whole state is replaced by a fresh one, so the output pointer is saved and put back
    // around it.
    CReportFile* keep = page.output;
    page = REPORT_PAGE_STATE{};
    page.output = keep;
    // With convert set, the numbers are read as big-endian; a forwarded copy is already in host
    // order and is read as it stands. The code at offset 10 is in host order in both cases.
    auto int32At = [&](int at) { return convert ? static_cast<int32_t>(ReadBE32(header + at)) : HostField32(header + at); };
    auto int16At = [&](int at) { return convert ? static_cast<int16_t>(ReadBE16(header + at)) : HostField16(header, at); };
    page.lReportTime = int32At(42);
    page.strMemberName = FixedText(header + 53, 25);
    page.lUserId = int32At(78);
    // SectionPrefix later overwrites lUserId with the owner of the first record. UpdateRequestFile
    // needs the id from the header, so a second copy is kept.
    page.lHeaderUserId = page.lUserId;
    page.strUserText = FixedText(header + 82, 26);
    page.strMemberId = FixedText(header + 48, 5);
    page.nUserType = int16At(46);
    page.nCode = HostField16(header, 10);
}

void CFOReport::BuildReportFileNames(const uint8_t* header) { BuildCapitalMarketFileNames(header, 1, 1); }

void CFOReport::BuildCapitalMarketFileNames(const uint8_t* header, int market, int convert) {
    REPORT_PAGE_STATE& page = Page();
    ResetPageState(page, header, convert != 0);
    const int16_t code = HostField16(header, 10);
    const int16_t length = HostField16(header, 38);
    const bool forwarded = market == 0 && code == 1833;
    // A forwarded copy writes only its data file: the object's user, published names and print
    // files stay those of its own section, which the copy may have come in the middle of.
    if (!forwarded) {
        m_nUserId = page.lUserId;
        m_strRequestFileName.clear();
    }
    const SECTION* section = FindSection(code);
    if (section == nullptr) return;
    page.cRequestDigit = section->digit;
    if (!forwarded) {
        char request[32];
        // User 42 and code 1821 give TRPT00042.A01. The trailer copies the finished report to this
        // name.
        std::snprintf(request, sizeof request, "TRPT%05d.%s", page.lUserId, section->extension);
        m_strRequestFileName = request;
        // Only sections with a status event are cleared here; OnRecord sets the present flag
        // again, and OnTrailer checks it before posting the event.
        if (section->statusBox != 0) {
            m_bSectionPresent[section->section] = 0;
            m_bSectionFinished[section->section] = 0;
        }
    }
    // Lets the notice about newly added closing prices appear once more for this section;
    // StoreUnderlyingClosePrices sets the flag after the first one.
    if (code == 1833) m_bUnderlyingNotice = 0;
    int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
    CUtility::SplitExchangeSeconds(page.lReportTime, &year, &yy, &month, &day, &h, &mi, &s, &z);
    const bool cmBhav = forwarded || (code == 1833 && length == 448);
    char stem[64];
    // Day, month and user id, with CMBHAV before the dot for bhav copies. For user 42 on 5 March
    // an ordinary section gets "050300042." and a forwarded one "05030042CMBHAV."; the user letter
    // and kind follow.
    std::snprintf(stem, sizeof stem, forwarded ? "%02d%02d%04d%s." : "%02d%02d%05d%s.", day, month, page.lUserId,
                  cmBhav ? "CMBHAV" : "");
    const std::string letter = UserTypeLetter(page.nUserType);
    page.strReportFile = ReportPath(stem + letter + section->reportKind);
    page.strDataFile = section->dataKind != nullptr ? ReportPath(stem + letter + section->dataKind)
                                                    : ReportPath(stem + letter);
    page.output = nullptr;
    if (forwarded) return;
    // Until the trailer publishes the section, the print names point at the work file, so an
    // incomplete report can still be printed. After publishing, OnTrailer replaces them with the
    // dated name.
    const std::string work = WorkFileName(page.strReportFile);
    if (code == 1833) m_strStatisticsPrintFile = work;
    if (code == 1862) m_strSpreadStatisticsPrintFile = work;
    m_strSectionFile[section->section] = work;
}

// Maps digits '1' to '8' to entries 0 to 7 of the user's RRQ file. Returns 1 only when the time
// was recorded, and OnTrailer clears the unfinished mark on that result.
int CFOReport::UpdateRequestFile() {
    const REPORT_PAGE_STATE& page = Page();
    if (page.cRequestDigit < '1' || page.cRequestDigit > '8') return 0;
    char name[32];
    std::snprintf(name, sizeof name, "TRPT%05d.RRQ", page.lHeaderUserId);
    return RecordReportTime(FORequestLayout(), ReportPath(name), page.cRequestDigit - '1', page.lReportTime) ? 1 : 0;
}

// Renames each work file over its dated name. Both files must be closed by then, since Windows may
// refuse to rename an open one. A missing work file is skipped without counting as a failure, and
// a failed rename does not stop the second file from being tried.
bool CFOReport::PublishWorkFiles() {
    const REPORT_PAGE_STATE& page = Page();
    std::error_code ec;
    bool ok = true;
    for (const std::string& dated : {page.strReportFile, page.strDataFile}) {
        const std::string work = WorkFileName(dated);
        if (dated.empty() || !fs::exists(work, ec)) continue;
        fs::rename(work, dated, ec);
        ok = ok && !ec;
    }
    return ok;
}

// ---- the record machine ----

int16_t CFOReport::ProcessReportRecord(uint8_t* message, int16_t market) {
    if (message == nullptr) return -1;
    const int16_t code = HostField16(message, 10);
    int16_t length = HostField16(message, 38);
    // The type byte is at offset 40, so 41 is the shortest length that holds it. A refused message
    // also clears the section's intact flag, so its trailer cannot find the section whole.
    if (length < 41 || length > kMaxMessage) {
        CUtility::LogApplicationError("Report message " + std::to_string(code) + " of length " +
                                      std::to_string(length) + " refused");
        const int flag = IntactFlagOfCode(code);
        if (flag >= 0) m_bIntact[flag] = 0;
        return -1;
    }
    // A forwarded capital-market statistics message is written with its own page state; the
    // object's own is current again when the call returns.
    struct PageSwap {
        CFOReport& self;
        REPORT_PAGE_STATE* before;
        // Runs on every way out of the function, so no return can leave the object pointing at the
        // capital market's page.
        ~PageSwap() { self.m_pPage = before; }
    } swap{*this, m_pPage};
    if (market == 0) m_pPage = &m_CMPage;
    // Stays 1 unless OnHeader changes it: -1 for a refused header, 0 for a file that could not be
    // created.
    int16_t result = 1;
    switch (static_cast<char>(message[40])) {
    case 'D':
    case 'Q':
        // The capital market's group markers are its own object's: here they only count.
        if (market == 0) {
            if (code == 1833 && Page().output != nullptr) ++Page().nMessages;
            break;
        }
        // Only a 'D' for 1833 statistics of another length than 448 closes a group. Other markers
        // leave without being counted in nMessages.
        if (message[40] == 'Q' || code != 1833 || length == 448 || Page().output == nullptr) break;
        ++Page().nMessages;
        WriteStatisticsTotals(message, 0, Page().dGroupTotal[1], Page().dGroupTotal[0]);
        m_bSectionBreak = 1;
        // The next group starts from zero, while the grand totals run on until the trailer.
        Page().dGroupTotal[0] = Page().dGroupTotal[1] = 0;
        NewPage(message);
        break;
    case 'H': OnHeader(message, market, code, length, &result); break;
    case 'R': OnRecord(message, market, code, length); break;
    case 'T': OnTrailer(message, market, code, length); break;
    default: break;
    }
    return result;
}

void CFOReport::OnHeader(uint8_t* message, int16_t market, int16_t code, int16_t length, int16_t* result) {
    const bool forwarded = market == 0 && code == 1833;
    // A header names files by its user id: one outside 0 to 99999 names none.
    const int32_t user = forwarded ? HostField32(message + 78) : static_cast<int32_t>(ReadBE32(message + 78));
    // A forwarded copy has files of its own: it never cuts the derivatives' section.
    if (forwarded) {
        m_CMDataFile.Close();
    } else {
        m_ReportFile.Close();
        m_DataFile.Close();
    }
    // Cleared before any check, so that after an early return below OnRecord finds no output and
    // drops the section's records.
    Page().output = nullptr;
    // 108 is the end of the last header field that ResetPageState reads: 26 bytes from offset 82.
    if (length < 108 || user < 0 || user > 99999) {
        CUtility::LogApplicationError("Report header " + std::to_string(code) + " of user " + std::to_string(user) +
                                      " refused");
        const int flag = IntactFlagOfCode(code);
        if (flag >= 0) m_bIntact[flag] = 0;
        Page().bHeaderRefused = true;
        *result = -1;
        return;
    }
    Page().bHeaderRefused = false;
    m_bLastSectionWhole = 0;  // until its trailer finds it whole
    // The statistics' break is the derivatives copy's own: a forwarded copy has none.
    if (!forwarded) {
        m_bSectionBreak = 0;
        m_nRowsBeforeBreak = 0;
    }
    Page().nLastBookType = 0;
    // An interactive report's trailer asks the interactive print question, any other the
    // broadcast one: a bhav copy after a download never answers for the next download.
    if (!forwarded) m_nPrintKind = IsInteractive(code) ? 1 : 0;
    if (forwarded) BuildCapitalMarketFileNames(message, 0, 0);
    else BuildReportFileNames(message);
    // The mark stays until the trailer has published the section and recorded its time in the
    // request file, so a section cut off midway keeps it.
    if (const SECTION* section = FindSection(code); section != nullptr && !forwarded)
        m_bSectionUnfinished[section->section] = 1;
    // The header counts itself. A header, three records and a trailer make 5, which must equal the
    // count that the trailer carries.
    Page().nMessages = 1;
    PurgeOldReports(code, Page().nUserType);
    // Ten lines are held back from what the printer offers, so 66 lines give a limit of 56.
    // Without a printer the earlier limit stands.
    if (OpenPrinter()) m_nLinesPerPage = static_cast<int16_t>(m_pPrinter->LinesPerPage() - 10);
    if (!forwarded) {
        // Writing goes to a work file, so an earlier dated report stays as it was until the
        // trailer has found this one whole.
        if (!OpenReportFile(m_ReportFile, WorkFileName(Page().strReportFile), kReportModeCreateWrite)) {
            ::MessageBox(nullptr, "Report file could not be created !", "File Creation Error", MB_OK);
            *result = 0;
            return;
        }
        Page().output = &m_ReportFile;
    }
    if (code != 1836) {
        CReportFile& data = forwarded ? m_CMDataFile : m_DataFile;
        if (!OpenReportFile(data, WorkFileName(Page().strDataFile), kReportModeCreateWrite)) {
            ::MessageBox(nullptr, "Data file could not be created !", "File Creation Error", MB_OK);
            *result = 0;
            return;
        }
        // A forwarded copy has no report file, so its data file serves as the output. OnRecord
        // requires a non-null output before it takes a record.
        if (forwarded) Page().output = &m_CMDataFile;
    }
    ResetLine();
}

void CFOReport::OnRecord(uint8_t* message, int16_t market, int16_t code, int16_t length) {
    REPORT_PAGE_STATE& page = Page();
    const bool forwarded = market == 0 && code == 1833;
    // Skipped records are not counted, so a section that lost its header cannot pass the trailer's
    // check by accident.
    if (page.bHeaderRefused || page.output == nullptr || (!forwarded && !m_ReportFile.IsOpen())) return;
    ++page.nMessages;
    // Writes title and heading before the first record; later calls find nLine above 1 and do
    // nothing.
    auto firstPage = [&] {
        if (page.nLine <= 1) {
            WriteExchangeTitle();
            WritePageHeader(message);
        }
    };
    switch (code) {
    case 1821:
        m_bSectionPresent[kSectionOpenOrders] = 1;
        BeginSectionRecord(message);
        FormatOpenOrders(message, 0);
        break;
    case 1824:
        m_bSectionPresent[kSectionOrderLog] = 1;
        BeginSectionRecord(message);
        FormatOrderLog(message, 0);
        break;
    case 1992:
        m_bSectionPresent[kSectionSpreadOrderLog] = 1;
        BeginSectionRecord(message);
        FormatSpreadOrderLog(message, 0);
        break;
    case 1827:
    case 1993:
        m_bSectionPresent[code == 1827 ? kSectionTrades : kSectionSpreadTrades] = 1;
        // In trade messages the owner's id is at offset 118, not at 220 as in the order messages.
        SectionPrefix(message, 118);  // no page check for the trades
        FormatTrades(message, 0);
        break;
    case 1833:
        // Headings and page breaks belong in the report file, which a forwarded copy does not
        // have.
        if (market == 1) {
            firstPage();
            if (page.nLine > m_nLinesPerPage) NewPage(message);
        }
        // Messages of length 448 and forwarded copies become data lines and update the stored
        // closing prices; the others are laid out as report rows.
        if (length == 448 || forwarded) {
            WriteUnderlyingStatisticsData(message);
            StoreUnderlyingClosePrices(message, length);
        } else {
            FormatMarketStatistics(message);
        }
        break;
    case 1836:
        firstPage();
        if (gApp.m_pDB != nullptr) gApp.m_pDB->InitializeRptLDB();
        break;
    // These messages bring the index values; the lines themselves are written when the 1836
    // trailer calls WriteSectorIndexTree.
    case 1839: StoreSubSectorIndex(message, length); break;
    case 1862:
        firstPage();
        if (page.nLine > m_nLinesPerPage) NewPage(message);
        FormatSpreadMarketStatistics(message);
        break;
    default: break;
    }
    page.nRecordsWritten = 1;
    // Cleared only after the formatter has run, because SectionPrefix takes the owner's id while
    // this is still 1.
    page.bFirstRecordPending = 0;
}

void CFOReport::OnTrailer(uint8_t* message, int16_t market, int16_t code, int16_t length) {
    REPORT_PAGE_STATE& page = Page();
    const bool forwarded = market == 0 && code == 1833;
    // No header taken (refused, or lost on the way): nothing of the section is published, and its
    // end must not read as whole.
    if (page.bHeaderRefused || (!forwarded && !m_ReportFile.IsOpen())) {
        m_bLastSectionWhole = 0;
        return;
    }
    ++page.nMessages;
    const SECTION* section = FindSection(code);
    const int32_t expected = static_cast<int32_t>(ReadBE32(message + 42));
    const int flag = IntactFlagOfCode(code);
    // Both tests are needed: the count finds messages that never arrived, the intact flag those
    // that arrived but were refused. Codes without a flag rest on the count alone.
    bool whole = expected == page.nMessages && (flag < 0 || m_bIntact[flag] == 1);
    const bool final = length > 46 && message[46] == 'F';
    m_bLastSectionWhole = whole ? 1 : 0;
    // The heading is normally written with the first record, so an empty section needs it here
    // before the no-records text.
    if (page.nRecordsWritten == 0) {
        if (!forwarded) {
            WritePageHeader(message);
            WriteNoRecordsLine(message);
        }
        if (m_hStatusDialog != nullptr) ::PostMessage(m_hStatusDialog, WM_REPORT_EVENT, 1, 1);
    } else {
        if (section != nullptr && section->statusBox != 0 && m_bSectionPresent[section->section] == 1) {
            if (m_hStatusDialog != nullptr)
                ::PostMessage(m_hStatusDialog, WM_REPORT_EVENT, static_cast<WPARAM>(section->statusBox), 0);
            m_bSectionFinished[section->section] = 1;
        }
        // Starts a fresh page with a form feed only; totals at the end of a section are not given
        // a new heading.
        auto pageBreak = [&] {
            if (page.nLine > m_nLinesPerPage) {
                if (page.output != nullptr) WriteLine(*page.output, "\f");
                page.nLine = 1;
            }
        };
        // Prints one pair and clears it, unless keep is set. Kinds 10 and 11 are kept because the
        // gross total below still reads them.
        auto subtotal = [&](int kind, bool keep) {
            pageBreak();
            double* pair = page.dSubtotal[SubtotalIndex(kind)];
            WriteSubtotalLine(kind, message, pair[0], pair[1]);
            if (!keep) pair[0] = pair[1] = 0;
        };
        switch (code) {
        case 1821:
        case 1827:
        case 1993:
            if (page.nUserType == 4) {
                for (int kind : {0, 1, 6, 7, 10, 11}) subtotal(kind, kind >= 10);
            } else if (page.nUserType == 5) {
                for (int kind : {2, 3, 0, 1, 4, 5, 6, 7}) subtotal(kind, false);
            }
            if (code != 1821) {
                pageBreak();
                // Slots 8 and 9 hold kinds 10 and 11; their second figures are added into the
                // gross total, and only then are both slots cleared.
                WriteGrossTotal(page.dSubtotal[8][1], page.dSubtotal[9][1]);
                for (int i : {8, 9}) page.dSubtotal[i][0] = page.dSubtotal[i][1] = 0;
            }
            break;
        case 1833:
            // The capital market's statistics leave only their data lines here.
            if (!forwarded) {
                pageBreak();
                WriteStatisticsTotals(message, 0, page.dGroupTotal[1], page.dGroupTotal[0]);
                page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
                WriteStatisticsTotals(message, 1, page.dGrandTotal[0], page.dGrandTotal[1]);
                m_nPrintKind = 0;
                WriteStatisticsNotes();
            }
            break;
        case 1862:
            pageBreak();
            WriteSpreadStatisticsTotals(message, 0, page.dGroupTotal[1]);
            page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
            WriteSpreadStatisticsTotals(message, 1, page.dGrandTotal[0]);
            page.dGrandTotal[0] = page.dGrandTotal[1] = 0;
            m_nPrintKind = 0;
            WriteStatisticsNotes();
            break;
        case 1836: WriteSectorIndexTree(message); break;
        default: break;
        }
        if (!forwarded) WriteEndOfReportLine(message);
    }
    // A file that did not reach the disk whole (a full disk) makes the section as incomplete as a
    // message missing.
    bool written = true;
    if (market == 1) written = m_ReportFile.Close();
    // Close stands to the left of the && so the data file is closed even when the report file has
    // already failed. Both must be closed before PublishWorkFiles renames them.
    if (code != 1836) written = (forwarded ? m_CMDataFile.Close() : m_DataFile.Close()) && written;
    if (whole && !written) {
        CUtility::LogApplicationError("Report " + std::to_string(code) + " not written whole: " + page.strReportFile);
        whole = false;
    }
    // Whole: over the dated files, then the published copy and the request file. Not whole: what
    // was published stays; the work files wait for the print question.
    if (whole && !PublishWorkFiles()) {
        CUtility::LogApplicationError("Report " + std::to_string(code) + " not published: " + page.strReportFile);
        whole = false;
    }
    if (whole && !forwarded) {
        // The capital market's data file is published as whole as the derivatives' own.
        if (section != nullptr) m_strSectionFile[section->section] = page.strReportFile;
        if (code == 1833) m_strStatisticsPrintFile = page.strReportFile;
        if (code == 1862) m_strSpreadStatisticsPrintFile = page.strReportFile;
    } else if (!whole && expected != page.nMessages) {
        CUtility::LogApplicationError("Report " + std::to_string(code) + " incomplete: " +
                                      std::to_string(page.nMessages) + " messages, " + std::to_string(expected) +
                                      " counted");
    }
    if (!whole && flag >= 0) m_bIntact[flag] = 0;
    m_bLastSectionWhole = whole ? 1 : 0;
    // The capital-market object asks and prints for its own copy.
    if (!forwarded) DecidePrinting(m_nPrintKind);
    // Statistics are printed and copied to their fixed published name only when byte 46 of the
    // trailer is 'F'. Other trailers take the branch below, which copies to the user's TRPT name.
    if ((code == 1833 && !forwarded && final) || (code == 1862 && final)) {
        m_nPrintKind = 0;
        // A reference to the member, so the clear() at the end empties the stored name and not a
        // copy.
        std::string& print = code == 1833 ? m_strStatisticsPrintFile : m_strSpreadStatisticsPrintFile;
        if (m_bPrintEnabled) {
            const bool printed = code == 1833 ? PrintStatisticsFile(message, page.strDataFile, print)
                                              : PrintSpreadStatisticsFile(message, page.strDataFile, print);
            // Drawn on the printer: not printed a second time as its raw text.
            if (printed) m_strSectionFile[code == 1833 ? kSectionStatistics : kSectionSpreadStatistics].clear();
            if (printed) AskPrintReports(m_nPrintKind);
            else ::MessageBox(nullptr, "MS Report cant be printed", "Report Printing Error", MB_OK | MB_ICONERROR);
        }
        if (whole && !CopyReportFile(ReportPath(code == 1833 ? "TRPT0000.A04" : "TRPT0000.A08"), print))
            whole = false;
        print.clear();
    } else if (!forwarded && whole && !m_strRequestFileName.empty()) {
        if (!CopyReportFile(ReportPath(m_strRequestFileName), page.strReportFile)) whole = false;
    }
    // m_bLastSectionWhole still holds the result from before the copying, so this is reached only
    // when the copy to the published name failed.
    if (!whole && m_bLastSectionWhole) {
        CUtility::LogApplicationError("Report " + std::to_string(code) + " not copied to its published name");
        if (flag >= 0) m_bIntact[flag] = 0;
        m_bLastSectionWhole = 0;
    }
    // The footnote is written (and printed): a later report starts without it.
    if (((code == 1833 && !forwarded) || code == 1862) && page.nRecordsWritten != 0) m_bNotTradedNote = 0;
    page.output = nullptr;
    // The request file's time says the section was published: only then.
    if (!forwarded && whole && UpdateRequestFile() != 0 && section != nullptr)
        m_bSectionUnfinished[section->section] = 0;
}

void CFOReport::WriteStatisticsNotes() {
    REPORT_PAGE_STATE& page = Page();
    // Each note takes two lines, its text and a blank one.
    auto note = [&](UINT id) {
        if (page.output != nullptr) WriteLine(*page.output, Text(id) + "\n");
        ++page.nLine;
        WriteBlankLine();
    };
    if (m_bNotTradedNote) {
        if (page.nLine + 4 > m_nLinesPerPage) {
            if (page.output != nullptr) WriteLine(*page.output, "\f");
            page.nLine = 1;
        }
        note(61886);
    }
    note(65418);
    note(65419);
}

void CFOReport::StoreSubSectorIndex(const uint8_t* message, int16_t length) {
    // The fixed part ends at 74. This also keeps the number of held entries from going negative,
    // which would break the clamp below.
    if (length < 74) return;
    const std::string industry = FixedText(message + 42, 15);
    const std::string sector = FixedText(message + 57, 15);
    // Never more entries than the message holds.
    const int held = (length - 74) / 20;
    // A message of 134 bytes holds (134 - 74) / 20 = 3 entries, so a claimed count of 5 is cut to
    // 3 and a negative one becomes 0.
    const int count = std::clamp<int>(static_cast<int16_t>(ReadBE16(message + 72)), 0, held);
    for (int i = 0; i < count; ++i) {
        // Each entry has 20 bytes: the name in the first 15 and a big-endian value at 16.
        const uint8_t* e = message + 74 + 20 * i;
        StoreSubSectorValue(industry, sector, FixedText(e, 15), static_cast<int32_t>(ReadBE32(e + 16)));
    }
}

// Takes each line of the tree as pairs of column and text. The page check follows the write, so
// the next line starts beneath a new heading.
void CFOReport::WriteSectorIndexTree(uint8_t* message) {
    ForEachSectorIndexLine([&](const std::vector<std::pair<int, std::string>>& texts) {
        ResetLine();
        for (const auto& [column, text] : texts) PutText(column, text);
        WriteCurrentLine();
        if (Page().nLine > m_nLinesPerPage) NewPage(message);
    });
}

void CFOReport::StoreUnderlyingClosePrices(const uint8_t* message, int16_t length) {
    // The capital-market object has put the message in host order; never more entries than it holds.
    if (gApp.m_pDB == nullptr || length < 44) return;
    int16_t claimed = 0;
    std::memcpy(&claimed, message + 42, 2);
    // Entries are 58 bytes long from offset 44: a message of 448 bytes holds (448 - 44) / 58 = 6
    // at most.
    const int count = std::clamp<int>(claimed, 0, (length - 44) / 58);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = message + 44 + 58 * i;
        // The closing price is the normal market's: an odd-lot or auction line of the same
        // security would overwrite it with its own.
        int16_t marketType = 0;
        std::memcpy(&marketType, e + 12, 2);
        if (marketType != 1) continue;
        // The key starts zeroed and the symbol is trimmed, so the bytes after a short symbol are
        // zero, not blanks. An equity has no expiry, strike or option type, hence -1 and "XX".
        ldb_contract_key key{};
        const std::string symbol = TrimmedRight(FixedText(e, 10));
        std::memcpy(key.cInstrumentName, "EQUITY", 6);
        std::memcpy(key.cSymbol, symbol.data(), std::min<size_t>(symbol.size(), 10));
        std::memcpy(key.cSeries, e + 10, 2);
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        std::memcpy(key.cOptionType, "XX", 2);
        ldb_security_info security{};
        if (gApp.m_pDB->ReadSecurityInfoByInstru(key, &security) != 0) continue;
        ldb_portf_key portfolio{};
        std::memcpy(portfolio.cPortfolioName, "OPTSTK", 6);
        portfolio.lToken = security.lToken;
        // Only securities listed in the OPTSTK portfolio have their closing price stored; the rest
        // are passed over.
        if (gApp.m_pDB->ReadPortFolioRecord(&portfolio, nullptr, 1) != 0) continue;
        int32_t close = 0;
        std::memcpy(&close, e + 26, 4);
        ldb_cmmarket_info record{};
        ldb_cmmarket_fields fields{};
        // An existing record has only its closing price replaced. Its fields are copied out of
        // Rest, changed and copied back, so the other values survive.
        if (gApp.m_pDB->ReadCMMktInfoByToken(&security.lToken, &record, 1) == 0) {
            std::memcpy(&fields, record.Rest, sizeof fields);
            fields.lClosingPrice = close;
            std::memcpy(record.Rest, &fields, sizeof fields);
            gApp.m_pDB->UpdateCMMktInfo(&record, 1);
            continue;
        }
        record.lToken = security.lToken;
        fields.lClosingPrice = close;
        fields.lExpiryDate = -1;
        fields.lStrikePrice = -1;
        std::memcpy(fields.cInstrumentName, "EQUITY", 6);
        std::memcpy(fields.cSymbol, key.cSymbol, sizeof key.cSymbol - 1);
        std::memcpy(fields.cSeries, key.cSeries, 2);
        std::memcpy(record.Rest, &fields, sizeof fields);
        // The notice goes out for the first record added, not for updates, and then not again
        // until the next 1833 header resets the flag.
        if (gApp.m_pDB->AddCMMktInfoRecord(&record, 1) != 0 || m_bUnderlyingNotice) continue;
        m_bUnderlyingNotice = 1;
        const std::string text = Text(61945).substr(0, 130);
        if (HWND server = gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0))
            gApp.m_Utility.PostToWindow(server, WM_MESSAGE_TEXT, 257, text.c_str(), static_cast<WORD>(text.size() + 1));
    }
}
