// CCMReport: the report object of the capital market (market 0), the derivatives object's twin.
// Its sections are the open orders (A01), the order log (A02), the trades (A03), the market
// statistics (A04, the bhav copy) and the market indices (A05). The record machine names and
// creates a section's report, data and note files at its header, hands each data record to the
// section's formatter, and at the trailer writes the closing lines, closes the files, publishes
// the report under its "TRPT" name and records the section in the user's request file.
//
// As on the derivatives side a section is written to work files ("<dated name>.part") and takes
// its dated names, the TRPT copy and the request file entry only when it arrived whole.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"
#include "printing/printselector.h"
#include "reports/report.h"

class CCMReport : public CReport {
public:
    // Report lines: 80 columns for the orders, trades and page headers, 115 for the statistics
    // and indices.
    static constexpr int kNarrowLine = 80;
    static constexpr int kWideLine = 115;

    struct PAGE {
        CReportFile* output = nullptr;
        int32_t nOutputState = 0;
        int16_t nPage = 0;
        int16_t nLine = 0;
        int32_t nRecordsWritten = 0;
        double dTotal[28] = {};
        int32_t lReportTime = 0;
        std::string strMemberId;
        std::string strMemberName;
        int16_t nBranchId = 0;
        std::string strBranchName;
        int16_t nUserId = 0;  // the dealer of the lines being written
        int16_t nHeaderUserId = 0;  // whose download it is: names the request file
        std::string strLastAccount;
        int16_t nUserType = 0;
        std::string strLastSymbol;
        std::string strLastSeries;
        int16_t nLastMarketType = 0;
        int16_t nMarketGroup = 0;
        double dGroupTotal[2] = {};  // quantity, value in thousands of rupees
        double dGrandTotal[2] = {};
        int32_t bFirstRecordPending = 1;
        char szLine[kWideLine + 1] = {};
        int nLineWidth = kNarrowLine;
        std::string strReportFile;  // dated names
        std::string strDataFile;
        std::string strNoteFile;
        char cRequestDigit = 0;
        int16_t nCode = 0;
        int32_t nMessages = 0;  // messages of the section so far, header included
    };

    CCMReport();
    ~CCMReport() override;

    // 1 handled; 0 a data or note file not created; -1 a report file not created or a record
    // refused (no open report).
    int16_t ProcessReportRecord(uint8_t* message, int16_t market) override;
    void BuildReportFileNames(const uint8_t* header) override;
    void WriteExchangeTitle() override;
    void GetReportTitle(char* out, size_t size, int code) const override;

    // ---- lines and pages ----
    PAGE& Page() { return m_Page; }
    const PAGE& Page() const { return m_Page; }
    // The line cleared to blanks of a width.
    void ResetLine(int width = kNarrowLine);
    // Text copied from a column, cut at the line's end.
    void PutText(int column, const std::string& text);
    void PutLine();
    void WriteBlankLine();
    void WritePageHeader(uint8_t* message);
    void NewPageIfFull(uint8_t* message, int reserve);
    void WriteBranchDealerLines();
    void WriteEndOfReportLine(uint8_t* message);
    void WriteNoRecordsLine(uint8_t* message);

    // ---- the sections' formatters and closings (the order, trade and statistics sections) ----
    void FormatOpenOrders(uint8_t* message);
    // "AON", "SL" and "MF" of the terms flags joined by "," (at most 13 characters).
    static std::string FormatOrderTerms(int flags);
    void FormatOrderLog(uint8_t* message);
    void FormatTrades(uint8_t* message);
    // The closing totals of the open orders and trades (the gross total of the trades).
    void CloseOrderSection(uint8_t* message);
    // Totals line of a kind (0 symbol buy ... 7 branch sell, 10 total buy, 11 total sell).
    void WriteTotalsLine(int index, double quantity, double value);
    void WriteGrossTotal(double bought, double sold);
    // Entries of a record that its length holds, at most its count (logged when it claims more).
    static int EntryCount(const uint8_t* message, size_t entrySize);
    // Entries of a record at entriesAt that its length holds, at most its count at countAt and
    // at most `most` (logged when it claims more).
    static int EntryCount(const uint8_t* message, size_t countAt, size_t entriesAt, size_t entrySize, int most);

    // ---- the statistics and index sections ----
    // Text right-aligned so that its last character is at column end - 1.
    void PutEnding(int end, const std::string& text);
    // One statistics record (1833, 1062): the entries' numbers are converted in place (the
    // derivatives object reads the message after this one, in host order) and each gives a report
    // line and a data line, with the market-type breaks and totals.
    void FormatMarketStatistics(uint8_t* message);
    // which 0: the current market group's totals; 1: the grand totals. Kept for the printing.
    void WriteMarketTypeTotals(uint8_t* message, int which, double quantity, double value);
    // The closings of the statistics (totals, the "*" note) and of the indices (the sector tree).
    void CloseStatisticsSection(uint8_t* message);
    // 1836's index lines; 1839's sub-sector values into the local database.
    void FormatIndices(uint8_t* message);
    void WriteIndexLine(const uint8_t* entry);
    int StoreSubSectorIndex(uint8_t* message);
    void WriteSectorIndexTree(uint8_t* message);

    // ---- drawn printing of the statistics and indices ----
    // Opens the default printer (into the output file when given) with its line count plus the
    // margin as the lines per page; 0 when it cannot be opened (nothing changes then).
    int SetupPrinterPage(int margin, const std::string& output = std::string());
    // The report font: the default font record, or that with a height and a face.
    void SetDefaultFont(LOGFONT* font) const;
    void SetReportFont(LOGFONT* font, int height, const char* face);
    // Draws the data file of the statistics (kind 0) or indices (1) on the default printer
    // itself. 1 printed, 0 failed (its box shown).
    int PrintStatisticsFile(uint8_t* message, const std::string& dataFile, const std::string& printFile, int kind);
    void PrintAsteriskNote(const uint8_t* message) override;
    const CFont& ReportFont() const { return m_Font; }

    // The market-type totals kept for the printed report: tables 1 to 3 (before the first 'D',
    // after it, after 'Q'), entries by market type (entry 0 of table 2: the grand totals).
    struct TYPE_TOTALS {
        int32_t nType = 0;
        std::string strQuantity;
        std::string strValue;
    };
    TYPE_TOTALS m_TypeTotals[3][5];

    // ---- printing ----
    // Whether the finished sections of a kind (0 broadcast, 1 interactive) print: the user's
    // stored choice, else the print selector's answer (kept when "Save" was checked). Asked once
    // until the sections of that kind are printed.
    void DecidePrinting(int kind);
    // The decision, then the base's printing of the finished sections when printing is enabled.
    void AskPrintReports(int kind) override;

    // Compared up to the first blank of each.
    bool DiffersFromMember(const std::string& text) const;
    std::string MarketText(int type) const;

    // ---- names and the request file ----
    int UpdateRequestFile();
    const std::string& RequestFileName() const { return m_strRequestFileName; }
    static std::string WorkFileName(const std::string& dated) { return dated + ".part"; }

    // 0 broadcast, 1 interactive: the print question a trailer asks.
    int m_nReportKind = 0;
    int m_bGapPending = 0;
    int m_bDSeen = 0;
    int m_bQSeen = 0;
    int m_bDPending = 0;
    int m_bQPending = 0;
    int16_t m_nGroupCount[3] = {};
    std::string m_strMarketTypeToken = "NORMAL ";
    int m_bFirstSecurityLine = 0;     // written to the report file
    int m_bFirstSecurityPrinted = 0;  // printed
    int m_bAsteriskNote = 0;
    int m_bGroupBoundary = 0;
    int m_nPrintRecords = 0;
    int m_bFirstPrintedLine = 0;
    // The printed page: origin, line step, characters per line, lines per page, line and page.
    int m_nPrintX = 0;
    int m_nPrintLineHeight = 0;
    int m_nPrintCharsPerLine = 0;
    int m_nPrintLinesPerPage = 0;
    int m_nPrintLine = 0;
    int m_nPrintPage = 0;

private:
    int16_t OnHeader(uint8_t* message, int16_t code, int16_t length);
    int16_t OnRecord(uint8_t* message, int16_t code);
    int16_t OnTrailer(uint8_t* message, int16_t code, int16_t length);
    void RecordStart(uint8_t* message, int userAt);
    double* Pair(int kind) { return m_Page.dTotal + 2 * kind; }
    bool PairHasQuantity(int buyKind) { return Pair(buyKind)[0] != 0 || Pair(buyKind + 1)[0] != 0; }
    // The pair buyKind, buyKind + 1 printed and cleared.
    void PrintPair(int buyKind);
    void Accumulate(bool buy, double quantity, double value);
    void WriteMarketLine(int type);
    // The symbol line (the symbol cut at its first blank, a blank, the series), kept as the last.
    void WriteSymbolLine(const std::string& symbol, const std::string& series);
    // The market line at the first entry, and after a change of market type or symbol (a blank
    // line before it on a change of type; after it when blankAfterChange).
    void MarketBreak(uint8_t* message, int16_t type, bool symbolChanged, bool blankAfterChange);
    bool PublishWorkFiles();
    // The broadcast sections' end at their trailer: printed when enabled, published, removed.
    // False when the section was not published.
    bool PrintAndPublishBroadcast(uint8_t* message, int16_t code, bool whole);
    // ---- printing a line ----
    void PrintLine(const std::string& text);
    void PrintAdvance(int lines);
    void PrintNewPageIfFull(uint8_t* message, int kind);
    void PrintPageHeader(uint8_t* message, int kind);
    void PrintStatisticsLine(const std::string& data, uint8_t* message);
    void PrintIndexLine(const std::string& data);
    void PrintMarketTypeTotals(const std::string& token);
    CReportFile m_PrintFile;
    CFont m_Font;

    CPrintSelector m_Selector;
    PAGE m_Page;
    std::string m_strRequestFileName;
    bool m_bHeaderRefused = false;
};
