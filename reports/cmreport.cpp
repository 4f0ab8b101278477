/*
 * Runs each capital market report section as a state machine over messages: the length is checked,
 * then the type letter picks the header, record or trailer step. m_Page holds the state of the
 * section in progress, and each accepted header starts it afresh. Text leaves one line at a time,
 * through ResetLine, PutText at fixed columns and PutLine, whose line count decides the page
 * breaks. Records and trailers are refused until a header has been accepted and its report file
 * opened. The trailer checks the message count, closes the files, renames and copies them, and
 * updates the request file last, so that entry stands only for a published section.
 */
#include "reports/cmreport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "net/netmessages.h"
#include "net/networkprotocol.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "reports/rrqdata.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCMMaxMessage = 512;
// Byte offsets, 204 for orders and 102 for trades, at which RecordStart reads the dealer id of a
// record's first entry. Two bytes are read, so the record must be at least 206 or 104 bytes long.
constexpr int kFirstOrderDealer = 72 + 132;
constexpr int kFirstTradeDealer = 72 + 30;

// One row ties a message code to the names, flags and texts of its section. A code without a row
// cannot open a section, because OnHeader refuses it.
struct CM_SECTION {
    int16_t code;
    const char* extension;  // of the TRPT copy
    char digit;             // in the request file
    int section;
    int statusBox;          // wParam of the status dialog's event; 0 none
    const char* reportKind;
    const char* dataKind;
    UINT title;
    UINT noRecordsText;
    UINT endText;
};

// Codes 1833 and 1062 differ only in the code: they share section, file names and texts, so either
// one replaces the other's files for the same user and day.
const CM_SECTION kCMSections[] = {
    {1821, "A01", '1', kSectionOpenOrders, 1, "OO", "OD", 61835, 61874, 61880},
    {1824, "A02", '2', kSectionOrderLog, 2, "OL", "LD", 61836, 61875, 61881},
    {1827, "A03", '3', kSectionTrades, 3, "TD", "TT", 61912, 61876, 61882},
    {1833, "A04", '4', kSectionStatistics, 0, "MS", "MD", 61837, 61877, 61883},
    {1062, "A04", '4', kSectionStatistics, 0, "MS", "MD", 61837, 61877, 61883},
    {1836, "A05", '5', kSectionIndices, 0, "IN", "ID", 61838, 61878, 61884},
};

// Returns a pointer into the constant table, or null for a code without a row. Record codes such
// as 1839 have none, so callers test the result.
const CM_SECTION* FindCMSection(int code) {
    for (const CM_SECTION& s : kCMSections)
        if (s.code == code) return &s;
    return nullptr;
}

// These two groups leave out 1836, which is why the places that treat both broadcast sections
// alike test for it separately.
bool IsCMOrderOrTrade(int code) { return code == 1821 || code == 1824 || code == 1827; }
bool IsCMStatistics(int code) { return code == 1833 || code == 1062; }


std::string CMText(UINT id) { return CReport::LoadText(id); }


}  // namespace

CCMReport::CCMReport() : CReport(0) {}

CCMReport::~CCMReport() = default;

// ---- lines ----

void CCMReport::ResetLine(int width) {
    // The clamp keeps the width within 0 to 115, so the terminator fits in the 116-byte buffer.
    m_Page.nLineWidth = std::clamp(width, 0, kWideLine);
    std::memset(m_Page.szLine, ' ', static_cast<size_t>(m_Page.nLineWidth));
    m_Page.szLine[m_Page.nLineWidth] = '\0';
}

// Text starting outside the line is dropped and longer text is cut, so the terminator stays in
// place. With width 80 and column 64, a 20-character text loses its last 4 characters. Later text
// overwrites earlier text at the same columns.
void CCMReport::PutText(int column, const std::string& text) {
    if (column < 0 || column >= m_Page.nLineWidth) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(m_Page.nLineWidth - column));
    std::memcpy(m_Page.szLine + column, text.data(), n);
}

void CCMReport::PutLine() {
    if (m_Page.output != nullptr) WriteLine(*m_Page.output, std::string(m_Page.szLine) + "\n");
    // The line is counted even when no output is set, so the page arithmetic does not depend on a
    // file being open.
    ++m_Page.nLine;
}

// Writes its blanks directly and leaves the line buffer as it is. The blanks and the line end are
// two writes but count as one line.
void CCMReport::WriteBlankLine() {
    if (m_Page.output != nullptr) {
        WriteLine(*m_Page.output, std::string(kNarrowLine, ' '));
        WriteLine(*m_Page.output, "\n");
    }
    ++m_Page.nLine;
}

void CCMReport::WriteExchangeTitle() {
    ResetLine();
    PutText(20, CMText(61218));
    PutLine();
}

void CCMReport::GetReportTitle(char* out, size_t size, int code) const {
    const CM_SECTION* section = FindCMSection(code);
    // Pads the title to 31 columns; an unknown code gives 31 blanks.
    std::snprintf(out, size, "%-31s", section != nullptr ? CMText(section->title).c_str() : "");
}

void CCMReport::WriteBranchDealerLines() {
    char number[16];
    ResetLine();
    PutText(0, CMText(61833));
    // A precision of 0 prints no digits for the value 0, so an unset branch leaves three blanks
    // while branch 7 gives "7" and two blanks. The dealer number below works the same way in five
    // columns.
    std::snprintf(number, sizeof number, "%-3.0d", m_Page.nBranchId);
    PutText(12, number);
    PutLine();
    ResetLine();
    PutText(0, CMText(61834));
    std::snprintf(number, sizeof number, "%-5.0d", m_Page.nUserId);
    PutText(12, number);
    PutLine();
    WriteBlankLine();
}

void CCMReport::NewPageIfFull(uint8_t* message, int reserve) {
    if (m_nLinesPerPage >= m_Page.nLine + reserve) return;
    if (m_Page.output != nullptr) WriteLine(*m_Page.output, "\f");
    WritePageHeader(message);
}

void CCMReport::WritePageHeader(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t code = HostField16(message, 10);
    ++page.nPage;
    // The count restarts here, so anything written above the header, such as the exchange title of
    // the first page, does not count towards the page. The lines below raise it past 1, and the
    // callers' test for 1 or less then tells that the first page has been started.
    page.nLine = 1;
    WriteBlankLine();
    char title[64];
    GetReportTitle(title, sizeof title, code);
    ResetLine();
    PutText(30, title);
    PutLine();
    const std::string pageText = std::to_string(page.nPage);
    const bool broadcast = IsCMStatistics(code) || code == 1836;
    if (broadcast) {
        ResetLine();
        PutText(50, CMText(61801));
        PutText(64, pageText);
        PutLine();
        ResetLine();
        PutText(50, CMText(61802));
        PutText(64, DateText(page.lReportTime));
        PutLine();
    }
    // A 'D' or 'Q' message only sets this flag; the notice appears in the next page header and is
    // cleared here so that it prints once.
    if (m_bGapPending) {
        m_bGapPending = 0;
        WriteBlankLine();
        ResetLine();
        PutText(1, CMText(61803));
        PutLine();
        WriteBlankLine();
    }
    if (IsCMStatistics(code)) {
        // Group 0 means that no market group has been set yet and is headed as group 1. A group
        // outside 1 to 4 gets an empty name, which also keeps the index within the array.
        const int group = page.nMarketGroup == 0 ? 1 : page.nMarketGroup;
        const UINT names[] = {61800, 61919, 61016, 61917};
        const std::string name = group >= 1 && group <= 4 ? CMText(names[group - 1]).substr(0, 7) : std::string();
        ResetLine();
        PutText(1, CMText(61804) + name);
        PutLine();
        ++page.nLine;  // counted as two
    }
    if (IsCMOrderOrTrade(code)) {
        // The user who downloaded the report, whose type follows; the page's own user id moves
        // on to the dealer of each record and heads the dealer lines instead.
        char user[16];
        std::snprintf(user, sizeof user, "%-4d", m_nUserId);
        ResetLine();
        PutText(0, CMText(61805));
        PutText(12, ReportText(page.strMemberId.data(), page.strMemberId.size()));
        PutText(50, CMText(61801));
        PutText(64, pageText + ".");
        PutLine();
        ResetLine();
        PutText(0, CMText(61806));
        PutText(12, ReportText(page.strMemberName.data(), page.strMemberName.size()));
        PutText(50, CMText(61802));
        PutText(64, DateText(page.lReportTime));
        PutLine();
        ResetLine();
        PutText(0, CMText(61807));
        PutText(12, user);
        PutText(17, CMText(page.nUserType == 4 ? 61808 : page.nUserType == 5 ? 61809 : 61810));
        PutLine();
    }
    // Statistics and index pages after the first go without this blank line.
    if (IsCMOrderOrTrade(code) || page.nPage == 1) WriteBlankLine();
    UINT headings[3] = {};
    int column = 0;
    int width = kNarrowLine;
    switch (code) {
    case 1821: headings[0] = 61811; headings[1] = 61820; headings[2] = 61829; break;
    case 1824: headings[0] = 61813; headings[1] = 61822; headings[2] = 61831; break;
    case 1827: headings[0] = 61815; headings[1] = 61824; break;
    case 1833:
    case 1062: headings[0] = 61817; headings[1] = 61826; column = 1; width = kWideLine; break;
    case 1836: headings[0] = 61819; headings[1] = 61828; column = 1; width = kWideLine; break;
    default: break;
    }
    for (UINT id : headings) {
        // Unused slots stay 0 and a heading whose text is empty is skipped too; neither takes up a
        // line of the page.
        if (id == 0) continue;
        const std::string text = CMText(id);
        if (text.empty()) continue;
        ResetLine(width);
        PutText(column, text);
        PutLine();
    }
    // Brings the buffer back to 80 columns after the 115-column headings.
    ResetLine();
    WriteBlankLine();
    if (IsCMOrderOrTrade(code)) WriteBranchDealerLines();
}

void CCMReport::WriteNoRecordsLine(uint8_t* message) {
    const CM_SECTION* section = FindCMSection(HostField16(message, 10));
    if (section == nullptr) return;
    ResetLine();
    PutText(20, CMText(section->noRecordsText));
    PutLine();
}

// The blank line is written even for an unknown code; only the closing text depends on the
// section.
void CCMReport::WriteEndOfReportLine(uint8_t* message) {
    WriteBlankLine();
    const CM_SECTION* section = FindCMSection(HostField16(message, 10));
    if (section == nullptr) return;
    ResetLine();
    PutText(20, CMText(section->endText));
    PutLine();
}

// ---- names ----

void CCMReport::BuildReportFileNames(const uint8_t* header) {
    PAGE& page = m_Page;
    // The page is reset as a whole, but the output pointer belongs to the caller's handling of the
    // files and is carried across the reset.
    CReportFile* keep = page.output;
    page = PAGE{};
    page.output = keep;
    page.lReportTime = static_cast<int32_t>(ReadBE32(header + 42));
    page.nUserType = static_cast<int16_t>(ReadBE16(header + 46));
    page.strMemberId = FixedText(header + 48, 5);
    page.strMemberName = FixedText(header + 53, 25);
    // Only the user id's low 16 bits name the files.
    page.nUserId = static_cast<int16_t>(ReadBE32(header + 78) & 0xFFFF);
    // nUserId later moves on to the dealers in the records, so the request file is named from this
    // copy.
    page.nHeaderUserId = page.nUserId;
    page.nCode = HostField16(header, 10);
    m_nUserId = page.nUserId;
    m_strRequestFileName.clear();
    const CM_SECTION* section = FindCMSection(page.nCode);
    if (section == nullptr) return;
    char request[32];
    // User 1234 with open orders gives "TRPT01234.A01".
    std::snprintf(request, sizeof request, "TRPT%05d.%s", page.nUserId, section->extension);
    m_strRequestFileName = request;
    page.cRequestDigit = section->digit;
    // Only the sections with a status box have their present and finished flags cleared here.
    if (section->statusBox != 0) {
        m_bSectionPresent[section->section] = 0;
        m_bSectionFinished[section->section] = 0;
    }
    int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
    CUtility::SplitExchangeSeconds(page.lReportTime, &year, &yy, &month, &day, &h, &mi, &s, &z);
    char stem[32];
    // Day, month and user make the stem: 5 March and user 1234 give "05031234.", followed by the
    // user type letter and the two-letter kind. The year is not part of it, and a second download
    // on the same day for the same user and type takes the same names.
    std::snprintf(stem, sizeof stem, "%02d%02d%04d.", day, month, page.nUserId);
    const std::string letter = UserTypeLetter(page.nUserType);
    page.strReportFile = ReportPath(stem + letter + section->reportKind);
    page.strDataFile = ReportPath(stem + letter + section->dataKind);
    if (IsCMOrderOrTrade(page.nCode)) {
        page.strNoteFile = page.strDataFile;
        SetNoteFileExtension(page.strNoteFile, page.nCode);
    }
    if (IsCMStatistics(page.nCode)) m_strStatisticsPrintFile = ReportPath(stem + letter + "PR");
    if (page.nCode == 1836) m_strIndicesPrintFile = ReportPath(stem + letter + "PT");
    // Points at the work file until the trailer has published the section and puts the dated name
    // here.
    m_strSectionFile[section->section] = WorkFileName(page.strReportFile);
}

int CCMReport::UpdateRequestFile() {
    // The digit is 0 until a header with a known code sets it, and then nothing is recorded.
    // Digits '1' to '5' become entries 0 to 4, so the trades' '3' updates entry 2.
    if (m_Page.cRequestDigit < '1' || m_Page.cRequestDigit > '5') return 0;
    char name[32];
    std::snprintf(name, sizeof name, "TRPT%05d.RRQ", m_Page.nHeaderUserId);
    return RecordReportTime(CMRequestLayout(), ReportPath(name), m_Page.cRequestDigit - '1', m_Page.lReportTime) ? 1
                                                                                                               : 0;
}

// Renames the work files to their dated names; the trailer closes all three files first. An empty
// name (the broadcast sections have no note file) or an absent work file is passed over and is not
// a failure. A failed rename does not stop the others, but makes the result false.
bool CCMReport::PublishWorkFiles() {
    std::error_code ec;
    bool ok = true;
    for (const std::string& dated : {m_Page.strReportFile, m_Page.strDataFile, m_Page.strNoteFile}) {
        if (dated.empty()) continue;
        const std::string work = WorkFileName(dated);
        if (!fs::exists(work, ec)) continue;
        fs::rename(work, dated, ec);
        ok = ok && !ec;
    }
    return ok;
}

// ---- printing ----

void CCMReport::DecidePrinting(int kind) {
    const int k = kind == 1 ? 1 : 0;
    if (m_bDecided[k]) return;
    std::string user = "0";
    int market = 0;
    if (k == 1) {
        user = std::to_string(m_nUserId);
    } else if (gApp.CountActiveMarkets() != 0) {
        market = gApp.m_nLogonMarket == 0 ? 1 : gApp.m_nLogonMarket;
        user = std::to_string(gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId.Load());
    }
    // Set before asking, so a call made while the question is still open returns at once.
    m_bDecided[k] = 1;
    AskPrintQuestion(k, market, user, m_Selector);
}

void CCMReport::AskPrintReports(int kind) {
    DecidePrinting(kind);
    // Clearing the flag ends this round, so the next section of the kind asks again. The answer
    // itself remains in m_bPrintEnabled for the line below.
    m_bDecided[kind == 1 ? 1 : 0] = 0;
    if (m_bPrintEnabled) CReport::AskPrintReports(kind);
}

// ---- the record machine ----

int16_t CCMReport::ProcessReportRecord(uint8_t* message, int16_t /*market*/) {
    if (message == nullptr) return -1;
    const int16_t code = HostField16(message, 10);
    const int16_t length = HostField16(message, 38);
    // The type letter is byte 40, so 41 bytes is the least that can be handled. A refused message
    // also clears the intact flag of its report, which keeps the trailer from finding the section
    // whole.
    if (length < 41 || length > kCMMaxMessage) {
        CUtility::LogApplicationError("CM report message " + std::to_string(code) + " of length " +
                                      std::to_string(length) + " refused");
        const int flag = IntactFlagOfCode(code);
        if (flag >= 0) m_bIntact[flag] = 0;
        return -1;
    }
    switch (static_cast<char>(message[40])) {
    case 'H': return OnHeader(message, code, length);
    case 'D':
    case 'Q': {
        const bool d = message[40] == 'D';
        if (IsCMStatistics(code)) (d ? m_bDSeen : m_bQSeen) = 1;
        m_bGapPending = 1;
        (d ? m_bDPending : m_bQPending) = 1;
        // These markers are part of the total that the trailer checks, but they count only while a
        // section is open.
        if (m_Page.output != nullptr) ++m_Page.nMessages;
        return 1;
    }
    case 'R': return OnRecord(message, code);
    case 'T': return OnTrailer(message, code, length);
    default: return 1;
    }
}

int16_t CCMReport::OnHeader(uint8_t* message, int16_t code, int16_t length) {
    // A header may come before the previous section's trailer. That section is then abandoned: its
    // files are closed and keep their work names.
    m_ReportFile.Close();
    m_DataFile.Close();
    m_NoteFile.Close();
    m_Page.output = nullptr;
    // A header names files by its user id: one outside 0 to 99999 names none.
    const int32_t user = length >= 82 ? static_cast<int32_t>(ReadBE32(message + 78)) : -1;
    if (length < 108 || FindCMSection(code) == nullptr || user < 0 || user > 99999) {
        CUtility::LogApplicationError("CM report header " + std::to_string(code) + " of user " + std::to_string(user) +
                                      " refused");
        const int flag = IntactFlagOfCode(code);
        if (flag >= 0) m_bIntact[flag] = 0;
        // Makes the records and the trailer that follow be refused until an accepted header clears
        // it.
        m_bHeaderRefused = true;
        return -1;
    }
    m_bHeaderRefused = false;
    m_bLastSectionWhole = 0;  // until its trailer finds it whole
    std::fill(std::begin(m_nGroupCount), std::end(m_nGroupCount), int16_t{0});
    m_bDSeen = m_bQSeen = 0;
    m_bFirstSecurityLine = m_bFirstSecurityPrinted = 0;
    // Nothing of an earlier section carries over: its markers, its "*" note, its kept totals.
    m_bDPending = m_bQPending = m_bGapPending = 0;
    m_bAsteriskNote = 0;
    for (auto& table : m_TypeTotals) std::fill(std::begin(table), std::end(table), TYPE_TOTALS{});
    // A trailer asks the question of its report's kind: interactive for the orders and trades,
    // broadcast for the statistics and indices.
    m_nReportKind = IsCMOrderOrTrade(code) ? 1 : 0;
    // Has to run before the numbers are swapped below, because it reads the time, user type and
    // user id in big-endian order.
    BuildReportFileNames(message);
    // Stays 1 unless the trailer both publishes the section and updates the request file.
    if (const CM_SECTION* section = FindCMSection(code)) m_bSectionUnfinished[section->section] = 1;
    // The header's numbers in host order from here on (the derivatives object reads a forwarded
    // statistics header so).
    for (const auto& [at, size] : {std::pair{42, 4}, {46, 2}, {78, 4}}) CUtility::SwapBytes(message + at, static_cast<int16_t>(size));
    // The header counts as the first message of the section.
    m_Page.nMessages = 1;
    PurgeOldReports(code, m_Page.nUserType);
    // Sets the lines per page to the printer's line count less 10, so 72 lines would give 62.
    // Without a printer the earlier value stays in force.
    SetupPrinterPage(-10);
    LOGFONT font{};
    SetDefaultFont(&font);
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(&font);
    if (!OpenReportFile(m_ReportFile, WorkFileName(m_Page.strReportFile), kReportModeCreateWrite)) {
        ::MessageBox(nullptr, "Report file could not be created !", "File Creation Error", MB_OK);
        // The output is still null here, so the records that follow are refused, and so is the
        // trailer, as the report file is not open.
        return -1;
    }
    m_Page.output = &m_ReportFile;
    m_Page.nOutputState = 0;
    if (!OpenReportFile(m_DataFile, WorkFileName(m_Page.strDataFile), kReportModeCreateWrite) ||
        (IsCMOrderOrTrade(code) && !OpenReportFile(m_NoteFile, WorkFileName(m_Page.strNoteFile), kReportModeCreateWrite))) {
        ::MessageBox(nullptr, "Data file could not be created !", "File Creation Error", MB_OK);
        return 0;
    }
    ResetLine();
    return 1;
}

// Takes the branch and dealer from the record before the first page is started, because the page
// header prints both. The branch comes from the first record that gives one other than 0, the
// dealer only from the section's first record. Each read is skipped when the record is too short
// to hold it.
void CCMReport::RecordStart(uint8_t* message, int userAt) {
    const int16_t length = HostField16(message, 38);
    if (length >= 44 && m_Page.nBranchId == 0) m_Page.nBranchId = static_cast<int16_t>(ReadBE16(message + 42));
    if (m_Page.bFirstRecordPending == 1 && length >= userAt + 2)
        m_Page.nUserId = static_cast<int16_t>(ReadBE16(message + userAt));
    if (m_Page.nLine <= 1) {
        if (m_Page.output != nullptr) WriteLine(*m_Page.output, "\n");
        ++m_Page.nLine;
        WriteExchangeTitle();
        WritePageHeader(message);
    }
}

int16_t CCMReport::OnRecord(uint8_t* message, int16_t code) {
    if (m_bHeaderRefused || m_Page.output == nullptr || m_Page.nOutputState < 0 || !m_ReportFile.IsOpen()) return -1;
    ++m_Page.nMessages;
    switch (code) {
    case 1062:
    case 1833:
        if (m_Page.nLine <= 1) {
            WriteExchangeTitle();
            WritePageHeader(message);
        } else if (m_nLinesPerPage < m_Page.nLine) {
            if (m_Page.output != nullptr) WriteLine(*m_Page.output, "\f");
            WritePageHeader(message);
        }
        FormatMarketStatistics(message);
        break;
    case 1821:
    case 1824:
        m_bSectionPresent[code == 1821 ? kSectionOpenOrders : kSectionOrderLog] = 1;
        RecordStart(message, kFirstOrderDealer);
        if (m_nLinesPerPage < m_Page.nLine) {
            if (m_Page.output != nullptr) WriteLine(*m_Page.output, "\f");
            WritePageHeader(message);
        }
        if (code == 1821) FormatOpenOrders(message);
        else FormatOrderLog(message);
        break;
    case 1827:
        m_bSectionPresent[kSectionTrades] = 1;
        RecordStart(message, kFirstTradeDealer);
        FormatTrades(message);
        break;
    case 1836:
        if (m_Page.nLine <= 1) {
            WriteExchangeTitle();
            WritePageHeader(message);
            // Done once per section, with the first page, before the index lines and the
            // sub-sector values are handled.
            if (gApp.m_pDB != nullptr) gApp.m_pDB->InitializeRptLDB();
        }
        FormatIndices(message);
        break;
    // A header with this code would be refused, so these records arrive within a section that
    // another code opened. They start no page here.
    case 1839: FormatIndices(message); break;
    default: break;  // 1837 and 1838 store nothing
    }
    // A flag and not a count: a record that stores nothing sets it too, and the trailer then
    // writes the closing lines instead of the "no records" text.
    m_Page.nRecordsWritten = 1;
    m_Page.bFirstRecordPending = 0;
    return 1;
}

int16_t CCMReport::OnTrailer(uint8_t* message, int16_t code, int16_t length) {
    if (m_bHeaderRefused || !m_ReportFile.IsOpen()) {
        m_bLastSectionWhole = 0;  // no header taken: nothing published
        return -1;
    }
    if (m_Page.nOutputState < 0) return 1;
    ++m_Page.nMessages;
    const CM_SECTION* section = FindCMSection(code);
    // The sender's count includes the header, the 'D' and 'Q' messages and the trailer itself: a
    // header, three records and a trailer make 5. A trailer too short to hold the count gives -1,
    // which never matches.
    const int32_t expected = length >= 46 ? static_cast<int32_t>(ReadBE32(message + 42)) : -1;
    const int flag = IntactFlagOfCode(code);
    bool whole = expected == m_Page.nMessages && (flag < 0 || m_bIntact[flag] == 1);
    m_bLastSectionWhole = whole ? 1 : 0;
    if (m_Page.nRecordsWritten == 0) {
        // No record has started a page, so the header is written from the trailer message, which
        // has its code at the same offset as a record.
        WritePageHeader(message);
        WriteNoRecordsLine(message);
        if (m_hStatusDialog != nullptr) ::PostMessage(m_hStatusDialog, WM_REPORT_EVENT, 1, 1);
    } else {
        if (section != nullptr && section->statusBox != 0 && m_bSectionPresent[section->section] == 1) {
            if (m_hStatusDialog != nullptr)
                ::PostMessage(m_hStatusDialog, WM_REPORT_EVENT, static_cast<WPARAM>(section->statusBox), 0);
            m_bSectionFinished[section->section] = 1;
        }
        // The closing totals come before the end line and need the output still open, so both
        // precede the closing of the files.
        if (IsCMOrderOrTrade(code)) CloseOrderSection(message);
        else if (IsCMStatistics(code) || code == 1836) CloseStatisticsSection(message);
        WriteEndOfReportLine(message);
    }
    // A file that did not reach the disk whole (a full disk) is as incomplete as a message missing.
    bool written = m_ReportFile.Close();
    // Close stands first in each condition so that it runs even after an earlier failure; the
    // other way round, the remaining files would stay open.
    written = m_DataFile.Close() && written;
    written = m_NoteFile.Close() && written;
    if (whole && !written) {
        CUtility::LogApplicationError("CM report " + std::to_string(code) + " not written whole: " +
                                      m_Page.strReportFile);
        whole = false;
    }
    DecidePrinting(m_nReportKind);
    if (whole && !PublishWorkFiles()) {
        CUtility::LogApplicationError("CM report " + std::to_string(code) + " not published: " + m_Page.strReportFile);
        whole = false;
    }
    // From here on printing reads the dated file. Otherwise the section keeps its work name, and
    // only a wrong count is logged, since failures to write or publish have been logged above.
    if (whole) {
        if (section != nullptr) m_strSectionFile[section->section] = m_Page.strReportFile;
    } else if (expected != m_Page.nMessages) {
        CUtility::LogApplicationError("CM report " + std::to_string(code) + " incomplete: " +
                                      std::to_string(m_Page.nMessages) + " messages, " + std::to_string(expected) +
                                      " counted");
    }
    if (IsCMStatistics(code) || code == 1836) {
        // Called even when the section is not whole, since it also does the end-of-section work.
        // Clearing the decision afterwards makes the next broadcast section ask again, while an
        // interactive decision lasts until AskPrintReports.
        if (!PrintAndPublishBroadcast(message, code, whole)) whole = false;
        m_bDecided[0] = 0;
    } else if (whole && !m_strRequestFileName.empty()) {
        if (!CopyReportFile(ReportPath(m_strRequestFileName), m_Page.strReportFile)) whole = false;
        // The reprint copy that the capital market's printing reads.
        const fs::path dated(m_Page.strReportFile);
        const std::string reprint = ReprintCopyName(dated.filename().string(), section->extension);
        // The copy is skipped when the reprint name equals the dated one, as the file would be
        // copied onto itself.
        if (whole && reprint != dated.filename().string() &&
            !CopyReportFile((dated.parent_path() / reprint).string(), m_Page.strReportFile))
            whole = false;
    }
    if (!whole && flag >= 0) m_bIntact[flag] = 0;
    // Set again because writing, publishing or copying may have failed since the count was
    // checked.
    m_bLastSectionWhole = whole ? 1 : 0;
    // Without an output, further records are refused until the next header.
    m_Page.output = nullptr;
    m_Page.nOutputState = 0;
    m_Font.DeleteObject();
    // The request file's time says the section was published: only then.
    if (whole && UpdateRequestFile() != 0 && section != nullptr) m_bSectionUnfinished[section->section] = 0;
    return 1;
}
