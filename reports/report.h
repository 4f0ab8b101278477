// CReport: the base of the two market report objects. It keeps what both markets share (file
// names, the three output files, flags per section, print settings, the report-intact flags the
// report window sets) and the operations their record machines and formatters use: the reports
// folder, opening files with their messages, writing lines, titles and the short texts of a
// report line, amounts, purging old report files and printing finished ones.
//
// Every report, data, note and print file is written with CR LF line ends, as the exchange's own
// terminal wrote them; request files and replay.sto are binary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

class COTPrintHelper;
class CPrintSelector;

// An output or input file of the reports. Writes go through unchanged; a report line's "\n"
// becomes "\r\n" in CReport::WriteLine. While open for writing it holds an exclusive advisory
// lock, so another writer of the same file (a second terminal, a reprint) sees it in use.
class CReportFile {
public:
    CReportFile() = default;
    ~CReportFile() { Close(); }
    CReportFile(const CReportFile&) = delete;
    CReportFile& operator=(const CReportFile&) = delete;

    bool IsOpen() const { return m_fp != nullptr; }
    // 0 on success, else the file error's cause (see kFileCause...).
    int Open(const std::string& path, int mode);
    // A file written is flushed and synced first. False when anything written since the open
    // did not reach the disk (a write, the flush, the sync or the close failed).
    bool Close();
    // A failed write is remembered until the file is opened again.
    bool Write(const void* data, size_t length);
    // What was written is in the file (not only in the stream's buffer).
    bool Flush();
    // The whole file from its start; false when it cannot be read.
    bool ReadAll(std::string& out);
    const std::string& Path() const { return m_strPath; }

private:
    std::FILE* m_fp = nullptr;
    std::string m_strPath;
    bool m_bWriting = false;
    bool m_bFailed = false;
};

// File open modes of the reports: 0 and 3 create (truncate) for reading, 1 read, 2 write,
// 4 create (truncate) for writing. The create modes first make the parent's parent and the parent.
enum : int { kReportModeCreateRead = 0, kReportModeRead = 1, kReportModeWrite = 2, kReportModeCreateRead3 = 3,
             kReportModeCreateWrite = 4 };
// The file error causes named in the messages.
enum : int { kFileCauseGeneric = 1, kFileCauseNotFound = 2, kFileCauseBadPath = 3, kFileCauseTooManyOpen = 4,
             kFileCauseAccessDenied = 5, kFileCauseSharingViolation = 11, kFileCauseDiskFull = 13 };

// Creates the path's parent's parent and then its parent; false on an error other than "exists".
bool CreateReportFolders(const std::string& path);

// Host text for a report or data line: bytes below 0x20, DEL and NUL become blanks, so that no
// text forges or cuts a line or page. Commas stay.
std::string ReportText(const char* text, size_t width);

// A data line: each field at its position, cut by the "," that follows; the line feed at `end`.
std::string FixedDataLine(const std::vector<std::pair<int, std::string>>& fields, const std::vector<int>& commas,
                          int end);
// The text without its trailing blanks and NULs.
std::string TrimmedRight(std::string text);
// The local database's sector index tree as report lines, in order: each industry (name at 8, its
// four values at 40, 50, 60 and 70), its sectors (name at 15, value at 70) and their sub-sectors
// (name at 20, value at 70). line() gets one line's texts by column.
void ForEachSectorIndexLine(const std::function<void(const std::vector<std::pair<int, std::string>>&)>& line);
// One sub-sector value into the local database, the names cut of trailing blanks; false when the
// database refuses it.
bool StoreSubSectorValue(const std::string& industry, const std::string& sector, const std::string& sub,
                         int32_t value);

// The sections of a market report object, in the order of its section report file names.
enum : int { kSectionOpenOrders = 0, kSectionOrderLog = 1, kSectionTrades = 2, kSectionStatistics = 3,
             kSectionIndices = 4, kSectionSpreadOrderLog = 5, kSectionSpreadTrades = 6,
             kSectionSpreadStatistics = 7, kSectionCount = 8 };
// The report-intact flags, in their order: open orders, trades, order log, spread order log,
// spread trades.
enum : int { kIntactOpenOrders = 0, kIntactTrades = 1, kIntactOrderLog = 2, kIntactSpreadOrderLog = 3,
             kIntactSpreadTrades = 4, kIntactCount = 5 };
// The intact flag of a report code; -1 for a code without one.
int IntactFlagOfCode(int code);

class CReport {
public:
    explicit CReport(int16_t market);
    virtual ~CReport();
    CReport(const CReport&) = delete;
    CReport& operator=(const CReport&) = delete;

    // Mode flags: 1 caching, 2 download in progress, 0 a third kept for the market objects.
    int GetFlag(int index) const;
    void SetFlag(int index, int value);
    virtual void BuildReportFileNames(const uint8_t* /*header*/) {}
    // The default printer; with an output, into that file (a terminal path mapped into the
    // run-time folder; false when it maps nowhere).
    bool OpenPrinter(const char* port = nullptr);
    // -1 reports a record the object refused.
    virtual int16_t ProcessReportRecord(uint8_t* /*record*/, int16_t /*market*/) { return 1; }
    // Prints the finished sections of a kind: 0 broadcast, 1 interactive.
    virtual void AskPrintReports(int kind);
    // The print question of a kind for a user of a market: the stored IntRptPrint (1) or
    // BstRptPrint (0) decides; with none stored the selector asks, and "Save" stores the answer.
    void AskPrintQuestion(int kind, int market, const std::string& user, CPrintSelector& selector);
    virtual void PrintAsteriskNote(const uint8_t* /*message*/) {}
    virtual void WriteExchangeTitle() {}
    virtual void GetReportTitle(char* out, size_t size, int code) const;

    // ---- short texts of a report line ----
    // A string of the resources by number ("" when there is none).
    static std::string LoadText(UINT id);
    // "DD MMM YYYY" of exchange seconds.
    static std::string DateText(int32_t time);
    void GetMarketTypeText(char* out, size_t size, int type) const;
    static void GetSideText(char* out, size_t size, int side);
    static int AddAndSubtract(int a, int b, int c) { return a + b - c; }
    void FormatAmount(int32_t paise, char* out, size_t size) const;
    void FormatAmount64(int64_t paise, char* out, size_t size) const;
    static void GetClientTypeText(char* out, size_t size, int type);
    static void GetOrderActionText(char* out, size_t size, int code);
    static void GetTradeActionText(char* out, size_t size, int code);
    static void GetBookTypeName(char* out, size_t size, int type, int market);
    static void GetBookTypeCode(char* out, size_t size, int type);
    static void TrimTrailingBlanks(int length, char* text);
    // A fixed-width text of a message up to its first NUL.
    static std::string FixedText(const uint8_t* at, size_t width);
    // The user-type letter of the report file names: "C" corporate manager (4), "B" branch
    // manager (5), "D" dealer (0), none for another.
    static const char* UserTypeLetter(int userType);
    static std::string BuildZeroPadFormat(int width) { return "%0" + std::to_string(width) + "d"; }
    // The text after the last "." becomes NOD, NLD or NTT for 1821, 1824, 1827.
    static void SetNoteFileExtension(std::string& name, int code);

    // ---- files ----
    // Opens with the folders made and the "File Error" messages; mode 4 closes the file first.
    static bool OpenReportFile(CReportFile& file, const std::string& path, int mode);
    // The line with each "\n" written as "\r\n"; false when the file is not open or the write fails.
    static bool WriteLine(CReportFile& file, const std::string& text);
    static bool WriteBytes(CReportFile& file, const void* data, size_t length);
    // A plain copy (no reports are stored compressed), written beside the destination, synced
    // and renamed over it: the destination is the old file or the whole new one.
    static bool CopyReportFile(const std::string& destination, const std::string& source);
    // The market's reports folder as the terminal names it ("C:\ZortCOData-KWL\COReports\").
    std::string GetReportFolder() const;
    // A file of that folder on this machine.
    std::string ReportPath(const std::string& name) const;

    // ---- purge and printing ----
    void PurgeOldReports(int code, int userType);
    // With at least 8 report files of the extension, deletes the one of the oldest date; 1.
    int PurgeOldestReportFile(const std::string& extension);
    // Print copy (".pr" + section + 1), reprint copy ("Trpt" + user + ".A0n") and raw printing.
    void PrintReportFile(const std::string& fileName, int section);
    // The reprint copy's name of a report file name: the four characters 8 places before the
    // extension become "Trpt", the extension the section's ("A01" ...); the name itself when it
    // is too short.
    static std::string ReprintCopyName(const std::string& name, const char* extension);

    int16_t m_nMarket;
    int32_t m_nUserId = 0;
    int m_nFlags[3] = {1, 0, 0};
    // Present and finished, by section: open orders, order log, trades; spread order log and
    // spread trades on the derivatives object.
    int m_bSectionPresent[kSectionCount] = {};
    int m_bSectionFinished[kSectionCount] = {};
    std::string m_strSectionFile[kSectionCount];
    std::string m_strStatisticsPrintFile;
    std::string m_strIndicesPrintFile;
    std::string m_strSpreadStatisticsPrintFile;
    CReportFile m_ReportFile;
    CReportFile m_DataFile;
    CReportFile m_NoteFile;
    int16_t m_nLinesPerPage = 60;
    std::unique_ptr<COTPrintHelper> m_pPrinter;
    int m_bPrintEnabled = 1;
    int m_nSaveChoice = 0;
    // The status dialog the report objects tell of each finished report; set by the report window.
    HWND m_hStatusDialog = nullptr;
    int m_bIntact[kIntactCount] = {1, 1, 1, 1, 1};
    // The last section closed arrived whole (its trailer's count, its intact flag).
    int m_bLastSectionWhole = 1;
    // The print question of a kind (0 broadcast, 1 interactive) is answered for the sections
    // still to come; the interactive one lasts one download.
    int m_bDecided[2] = {};
    // Sections begun and not published whole since the download started: a header without its
    // trailer, a trailer that found them short, a file that could not be written or published.
    int m_bSectionUnfinished[kSectionCount] = {};

    // A download starts or ends: no print choice of an earlier one holds, no section is pending.
    void ResetDownloadState();
    // The interactive sections of this download that did not arrive whole, by their names
    // ("Open Orders", ...), the intact flags included; empty when all did.
    std::vector<std::string> UnfinishedInteractiveSections() const;
};
